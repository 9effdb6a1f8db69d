#!/usr/bin/env bash
# Configures and builds into build/ (programs in build/bin).
#
#   bash scripts/build.sh            # everything: programs, tests, benchmarks
#   bash scripts/build.sh programs   # only bandplan, spokeplan, millplan and its manual page
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = programs ]; then
  bash scripts/install-deps.sh programs
  cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DMILLPLAN_BUILD_TESTS=OFF -DMILLPLAN_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build build -j"$(nproc)" --target bandplan spokeplan millplan millplan_manual
else
  bash scripts/install-deps.sh tests
  cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DMILLPLAN_BUILD_TESTS=ON -DMILLPLAN_BUILD_BENCHMARKS=ON >/dev/null
  cmake --build build -j"$(nproc)"
fi
