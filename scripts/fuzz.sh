#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs them side by side, each for
# a bounded time from its committed corpus. New inputs go to build-fuzz/corpus/; an input that
# fails stops the script and is kept in build-fuzz/artifacts/: copy it into
# fuzz/corpus/<target>/ once its cause is fixed, so that the replay test keeps it.
#
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET]      (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
bash scripts/install-deps.sh tests

bash scripts/configure.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" \
  -DMILLPLAN_SANITIZE=address,undefined \
  -DMILLPLAN_BUILD_FUZZERS=ON -DMILLPLAN_BUILD_GUI=OFF -DMILLPLAN_BUILD_TESTS=OFF \
  -DMILLPLAN_BUILD_BENCHMARKS=OFF
targets=(task_file_fuzzer task_database_fuzzer plan_inputs_fuzzer saw_settings_fuzzer
         harvest_files_fuzzer scan_file_fuzzer)
cmake --build build-fuzz --target "${targets[@]}" -j"$(nproc)"

mkdir -p build-fuzz/artifacts
# The targets run side by side (on 2 cores they share them); each one's output is
# shown once all have ended.
pids=()
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  # -timeout: one input running longer than 10 s counts as a hang.
  build-fuzz/bin/$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
    "build-fuzz/corpus/$target" "fuzz/corpus/$target" >"build-fuzz/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  echo "== $target, $seconds s"
  grep -v "^#[0-9]" "build-fuzz/$target.log" || true
  if [ "$status" -ne 0 ]; then
    echo "$target found a failing input: see build-fuzz/artifacts/" >&2
    failed=1
  fi
done
exit "$failed"
