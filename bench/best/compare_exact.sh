#!/usr/bin/env bash
# Holds two builds' `best_stages_bench --exact` lines against each other:
# every diameter's best and bound must be the same to the last digit, and
# the new best never lower; then per list the layered search's CPU seconds,
# whole and at the worst diameter, for both and their ratio.
#
#   bash bench/best/compare_exact.sh OLD.txt NEW.txt
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 OLD.txt NEW.txt" >&2; exit 2; }
join -j1 <(awk '{print $1"@"$2, $3, $4, $5, $6, $7}' "$1" | sort) \
         <(awk '{print $1"@"$2, $3, $4, $5, $6, $7}' "$2" | sort) |
  awk '
    {
      split($1, key, "@"); name = key[1]
      n[name]++; old[name] += $6; new[name] += $11
      if ($6 > old_worst[name]) old_worst[name] = $6
      if ($11 > new_worst[name]) new_worst[name] = $11
      if ($3 != $8) { bound_moved++; print "bound moved: " $0 }
      if ($7 < $2) { best_fell++; print "best fell: " $0 }
      else if ($7 != $2) { best_rose++; print "best rose: " $0 }
      if ($4 != $9 || $5 != $10) pairs_moved++
      total++
    }
    END {
      printf "%d diameters: bounds moved %d, best fell %d, rose %d, pairs searched or closed changed %d\n",
             total, bound_moved, best_fell, best_rose, pairs_moved
      printf "%-22s %5s %10s %8s %10s %8s %7s\n", "list", "diams", "old CPU s", "worst", "new CPU s", "worst", "ratio"
      for (name in n) {
        printf "%-22s %5d %10.2f %8.2f %10.2f %8.2f %6.2fx\n", name, n[name], old[name],
               old_worst[name], new[name], new_worst[name], (new[name] > 0 ? old[name] / new[name] : 0)
      }
      exit (bound_moved > 0 || best_fell > 0)
    }'
