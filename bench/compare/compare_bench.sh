#!/usr/bin/env bash
# The comparison against the four runs it replaces: `millplan compare` on a
# task, and the four `millplan run`s of the same variants one after another,
# each on its own copy of the database, timed with /usr/bin/time. Rounds
# alternate the two sides so that a change in the machine's load hits both.
#
#   bash bench/compare/compare_bench.sh [TASK.json] [ROUNDS] [THREADS]
#
# Defaults: bench/tasks/large_task.json, 1 round, the logical processors.
set -euo pipefail
cd "$(dirname "$0")/../.."
task=${1:-bench/tasks/large_task.json}
rounds=${2:-1}
threads=${3:-$(nproc)}
bin=build/bin/millplan
[ -x "$bin" ] || { echo "build millplan first: cmake --build build --target millplan" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" init "$work/base.db"
"$bin" import "$work/base.db" "$task" > /dev/null

# Runs a command under /usr/bin/time; appends "wall cpu peak_kb" to $work/times.
timed() {
  /usr/bin/time -f "%e %U %S %M" -o "$work/one" "$@" > /dev/null
  read -r wall user sys peak < "$work/one"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v m="$peak" \
    'BEGIN {printf "%s %.2f %s\n", w, u + s, m}' >> "$work/times"
}

sum_runs() { awk '{w += $1; c += $2; if ($3 > m) m = $3} END {printf "%.2f %.2f %d", w, c, m}' "$1"; }

row() { awk -v r="$1" -v s="$2" -v w="$3" -v c="$4" -v m="$5" \
          'BEGIN {printf "%-6s %-30s %9.2f %9.2f %9.1f\n", r, s, w, c, m / 1024}'; }

printf "%-6s %-30s %9s %9s %9s\n" round side "wall s" "cpu s" "peak MB"
for round in $(seq 1 "$rounds"); do
  : > "$work/times"
  for variant in "band --no-lafet" "band --lafet" "radial --no-board-center" \
                 "radial --board-center"; do
    set -- $variant
    cp "$work/base.db" "$work/run.db"
    timed "$bin" run "$1" "$work/run.db" 1 "$2" --threads "$threads"
  done
  read -r runs_wall runs_cpu runs_peak <<< "$(sum_runs "$work/times")"
  : > "$work/times"
  timed "$bin" compare "$work/base.db" 1 --out "$work/compare" --threads "$threads"
  read -r cmp_wall cmp_cpu cmp_peak < "$work/times"
  row "$round" "four runs, one after another" "$runs_wall" "$runs_cpu" "$runs_peak"
  row "$round" "compare" "$cmp_wall" "$cmp_cpu" "$cmp_peak"
  awk -v r="$round" -v a="$cmp_wall" -v b="$runs_wall" -v c="$cmp_cpu" -v d="$runs_cpu" \
    'BEGIN {printf "%-6s %-30s %9.3f %9.3f\n", r, "ratio compare / four runs", a / b, c / d}' 
done
