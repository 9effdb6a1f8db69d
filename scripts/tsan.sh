#!/usr/bin/env bash
# Builds the run engine's tests with ThreadSanitizer in build-tsan/ and runs
# them: the scheduler's tests and whole runs of the demo task (diameters
# 200-300) with the real optimisers and the `moving` writer on two workers, for
# each method, which must write what one worker writes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh unit-tests
# -O1 -g1: line numbers for the reports, at less compile time than -O2 -g.
bash scripts/configure.sh build-tsan -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" -DMILLPLAN_SANITIZE=thread \
  -DMILLPLAN_BUILD_GUI=OFF -DMILLPLAN_BUILD_BENCHMARKS=OFF
cmake --build build-tsan -j"$(nproc)" --target engine_test
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build-tsan/tests/engine_test --gtest_brief=1
echo "ThreadSanitizer: the run engine's tests, whole runs on two workers among them, are clean"
