#!/usr/bin/env bash
# Builds the command line and the scheduler's tests with ThreadSanitizer in
# build-tsan/ and runs them: the scheduler's tests and a whole run of the demo
# task with several diameters on two threads, for each method.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh unit-tests
# -O1 -g1: line numbers for the reports, a fifth of the compile time of -O2 -g.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" \
  -DMILLPLAN_SANITIZE=thread \
  -DMILLPLAN_BUILD_GUI=OFF -DMILLPLAN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target millplan engine_test
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build-tsan/tests/engine_test --gtest_brief=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for method in band radial; do
  build-tsan/bin/millplan init "$work/$method.db"
  build-tsan/bin/millplan import "$work/$method.db" demo/demo_task.json >/dev/null
  build-tsan/bin/millplan run "$method" "$work/$method.db" 1 --d-start 200 --d-fin 300 --threads 2 >/dev/null
done
echo "ThreadSanitizer: the scheduler's tests and both demo runs are clean"
