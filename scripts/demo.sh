#!/usr/bin/env bash
# Builds millplan (without the window, so Qt is not needed), then runs the main job,
# the same search bandplan and spokeplan run, on the bundled demo task with both
# methods, each in its own millstock.db under out/demo/, draws the results and
# plans the demo yard's logs for the demo order from the band-saw options, also
# within the band saw's hours: three shifts that bind, and one that cannot fill it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh millplan
bin=build/bin
for method in band radial; do
  dir=out/demo/$method
  rm -rf "$dir" && mkdir -p "$dir"
  "$bin/millplan" init "$dir/millstock.db"
  task=$("$bin/millplan" import "$dir/millstock.db" demo/demo_task.json)
  echo "== $method method, task $task"
  "$bin/millplan" run "$method" "$dir/millstock.db" "$task"
done
for method in band radial; do
  dir=out/demo/$method
  "$bin/millplan" check "$method" "$dir/millstock.db" 1
  index=$("$bin/millplan" render "$method" "$dir/millstock.db" 1 --out "$dir/report")
  echo "$method drawings: $index"
done
# Both methods in all four variants side by side, without touching the runs' rows.
"$bin/millplan" compare out/demo/band/millstock.db 1 --out out/demo/compare | tail -n 1
echo "== plan of the band-saw options for demo/demo_logs.csv and demo/demo_order.csv"
"$bin/millplan" plan out/demo/band/millstock.db 1 --logs demo/demo_logs.csv \
  --order demo/demo_order.csv --out out/demo/band/report
echo "== what each line of the demo order costs, with priced logs and the profit objective,"
echo "== and what taking demo/demo_new_order.csv too would do"
"$bin/millplan" plan out/demo/band/millstock.db 1 --logs demo/demo_logs_priced.csv \
  --order demo/demo_order.csv --objective profit --costing --what-if demo/demo_new_order.csv \
  --out out/demo/band/report
echo "== the same plan within three 8 h shifts of the band saw: fewer logs, faster options"
"$bin/millplan" plan out/demo/band/millstock.db 1 --logs demo/demo_logs.csv \
  --order demo/demo_order.csv --method band --shift-hours 8 --shifts 3 --out out/demo/band/report
echo "== within one shift the order cannot be filled: exit 3 with the hours that would fill it;"
echo "== the solver held to 3 s, so the plan shows how far from proven it is"
status=0
"$bin/millplan" plan out/demo/band/millstock.db 1 --logs demo/demo_logs.csv \
  --order demo/demo_order.csv --method band --shift-hours 8 --time-limit 3 || status=$?
if [ "$status" -ne 3 ]; then
  echo "expected exit code 3, got $status" >&2
  exit 1
fi
