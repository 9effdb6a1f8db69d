#!/usr/bin/env bash
# Builds everything and runs every test, stage by stage: the test set of packages,
# the build in build/, the ThreadSanitizer pass of the run scheduler, the fuzz
# targets for 30 s each, then the whole suite. Each stage prints its name when it
# starts and its time when it ends, and the last line sums them up, so that a
# slow run shows where its time went.
set -euo pipefail
cd "$(dirname "$0")/.."

summary=()
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "==== stage $name"
  "$@"
  local took=$((SECONDS - start))
  echo "==== stage $name: $((took / 60)) min $((took % 60)) s"
  summary+=("$name $took s")
}

run_suite() {
  (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
}

stage install bash scripts/install-deps.sh tests
stage build bash scripts/build.sh
stage sanitizers bash scripts/tsan.sh
stage fuzz bash scripts/fuzz.sh 30
stage tests run_suite
printf -v times '%s, ' "${summary[@]}"
echo "==== all stages passed in $((SECONDS / 60)) min $((SECONDS % 60)) s: ${times%, }"
