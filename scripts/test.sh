#!/usr/bin/env bash
# Builds everything and runs every test: the ThreadSanitizer pass of the run
# scheduler first, the fuzz targets for 30 s each, then the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/tsan.sh
bash scripts/fuzz.sh 30
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
