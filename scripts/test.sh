#!/usr/bin/env bash
# Builds everything and runs every test: the ThreadSanitizer pass of the run
# scheduler first, then the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/tsan.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
