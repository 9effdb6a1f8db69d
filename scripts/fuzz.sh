#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs each for a bounded time
# from its committed corpus. New inputs go to build-fuzz/corpus/; an input that
# fails stops the script and is kept in build-fuzz/artifacts/: copy it into
# fuzz/corpus/<target>/ once its cause is fixed, so that the replay test keeps it.
#
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET]      (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
bash scripts/install-deps.sh tests

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMILLPLAN_SANITIZE=address,undefined \
  -DMILLPLAN_BUILD_FUZZERS=ON -DMILLPLAN_BUILD_GUI=OFF -DMILLPLAN_BUILD_TESTS=OFF \
  -DMILLPLAN_BUILD_BENCHMARKS=OFF >/dev/null
targets=(task_file_fuzzer task_database_fuzzer plan_inputs_fuzzer)
cmake --build build-fuzz --target "${targets[@]}" -j"$(nproc)"

mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "== $target, $seconds s"
  # -timeout: one input running longer than 10 s counts as a hang.
  build-fuzz/bin/$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
    "build-fuzz/corpus/$target" "fuzz/corpus/$target" 2>&1 | grep -v "^#[0-9]" || {
      echo "$target found a failing input: see build-fuzz/artifacts/" >&2
      exit 1
    }
done
