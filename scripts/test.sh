#!/usr/bin/env bash
# Builds everything and runs every test, stage by stage: the packages, the
# ThreadSanitizer pass of the run scheduler, the build in build/, the fuzz targets
# for 30 s each, then the whole suite. Each stage prints its name when it starts
# and its time and CPU time when it ends, and the last line sums them up, so that
# a slow run shows where its time went.
#
# Installing the packages is mostly dpkg waiting on the disk, so, as root, the
# packages only the later stages need (Qt, chromium, clang, ...) install in the
# background while the sanitizer stage compiles: on a fresh machine that hides a
# minute and a half.
set -euo pipefail
cd "$(dirname "$0")/.."

summary=()
cpu_file=$(mktemp)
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

# The rest of the packages install in the background; their output is shown when
# they are waited for. A failing stage still waits for them: dpkg is not left
# half done behind the script.
install_log=$(mktemp)
install_pid=
trap '[ -z "$install_pid" ] || wait "$install_pid" || true; rm -f "$cpu_file" "$install_log"' EXIT
install_rest_in_background() {
  install_started=$SECONDS
  bash scripts/install-deps.sh tests >"$install_log" 2>&1 &
  install_pid=$!
}
wait_for_install() {
  local status=0
  wait "$install_pid" || status=$?
  install_pid=
  cat "$install_log"
  # Its CPU time counts in the stage during which it ended, mostly `sanitizers`.
  echo "(beside the sanitizer stage: the install took $((SECONDS - install_started)) s)"
  return "$status"
}

stage install bash scripts/install-deps.sh unit-tests
if [ "$(id -u)" -eq 0 ]; then
  install_rest_in_background
  stage sanitizers bash scripts/tsan.sh
  stage install-rest wait_for_install
else
  # apt-get needs root: the first missing package stops here with the command to run.
  stage install-rest bash scripts/install-deps.sh tests
  stage sanitizers bash scripts/tsan.sh
fi
stage build bash scripts/build.sh
stage fuzz bash scripts/fuzz.sh 30
stage tests run_suite
printf -v stages '%s, ' "${summary[@]}"
echo "==== all stages passed in $((SECONDS / 60)) min $((SECONDS % 60)) s: ${stages%, }"
