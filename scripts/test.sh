#!/usr/bin/env bash
# Builds everything and runs every test, stage by stage: the test set of packages,
# the build in build/, the ThreadSanitizer pass of the run scheduler, the fuzz
# targets for 30 s each, then the whole suite. Each stage prints its name when it
# starts and its time and CPU time when it ends, and the last line sums them up,
# so that a slow run shows where its time went.
set -euo pipefail
cd "$(dirname "$0")/.."

summary=()
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
# Sets cpu to the CPU seconds (user and system) of every child process ended so
# far; `times` runs in this shell, not in a subshell, to see them.
children_cpu() {
  times >"$cpu_file"
  cpu=$(awk 'function s(t) { split(t, a, /[ms]/); return a[1] * 60 + a[2] }
             NR == 2 { printf "%.0f", s($1) + s($2) }' "$cpu_file")
}
# Runs one stage and prints its name, then its time and CPU time: on a machine
# shared with other work the CPU time is the stage's own share.
stage() {
  local name=$1 start=$SECONDS cpu
  shift
  echo "==== stage $name"
  children_cpu
  local cpu_start=$cpu
  "$@"
  children_cpu
  local took=$((SECONDS - start)) used=$((cpu - cpu_start))
  echo "==== stage $name: $((took / 60)) min $((took % 60)) s, CPU $used s"
  summary+=("$name $took s (CPU $used s)")
}

run_suite() {
  (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
}

stage install bash scripts/install-deps.sh tests
stage build bash scripts/build.sh
stage sanitizers bash scripts/tsan.sh
stage fuzz bash scripts/fuzz.sh 30
stage tests run_suite
printf -v stages '%s, ' "${summary[@]}"
echo "==== all stages passed in $((SECONDS / 60)) min $((SECONDS % 60)) s: ${stages%, }"
