#!/usr/bin/env bash
# How near the AI drives to what its car can do: each car races alone over
# 3 laps of each tarmac configuration with the program's AI driver, and its
# best lap is printed beside a point-mass lap of the same car on the same
# route (bench/ai_lap_estimate.py: the route as the headless race writes
# it, the car's own road-test figures). The ratio best / estimate closes
# each line; the median, the quartiles and the worst close the table.
# Built and run optimised.
#   bench/ai_lap_bench.sh
# The environment may choose a subset and the load:
#   QV_LAP_CONFIGS   "site:configuration" pairs (default: every tarmac one)
#   QV_LAP_CARS      short codes separated by spaces (default: all 20)
#   QV_LAP_JOBS      races run side by side (default: the machine's cores)
#   QV_ROAD_TEST     a road-test table kept from an earlier run (default:
#                    the vehicle tests' road test is run for one)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
qv_build "$here/build" Release OFF headless_race mkdata vehicle_tests
game="$here/build/ai-lap-game"
qv_make_data "$here/build" "$game"
program="$here/build/bin/headless_race"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

configs="${QV_LAP_CONFIGS:-0:1 0:2 0:3 1:1 1:2 1:3 1:4 1:5 1:6 2:1 2:2 2:3 2:6 4:1 4:2 4:3 5:1 6:1 6:2 6:3 6:4 6:5 6:6 6:7}"
cars="${QV_LAP_CARS:-WQG VOG VOT JB4 HLO SN4 SN6 YAS DY1 ZEB QP5 GEX WQR DYR GQ8 HLU VOQ QPZ NQ1 KTA}"

table="${QV_ROAD_TEST:-$work/road_test.txt}"
if [ ! -s "$table" ]; then
  tests="$(find "$here/build" -name vehicle_tests -type f -perm -u+x | head -n 1)"
  (cd "$(dirname "$tests")" && "$tests" --gtest_filter='RoadTestDriveTest.EveryCarDrivesLikeItsKind') >"$table" || true
fi
grep -q '^NQ1 ' "$table" || { echo "no road-test table in $table" >&2; exit 2; }

# The route of every configuration, once.
for pair in $configs; do
  site="${pair%%:*}" config="${pair##*:}"
  folder="$work/route-$site-$config"
  cp -r "$game" "$folder"
  "$program" "$folder" 100 1 1 300 "$site" "$config" --ai --cars JB4 --trace-every 0 \
    --route "$work/route-$site-$config.txt" >/dev/null 2>&1 || true
  rm -rf "$folder"
done

# One car alone on one configuration: "site config car best knowledge".
run_lap() {
  local site="$1" config="$2" car="$3"
  [ -s "$work/route-$site-$config.txt" ] || return 0
  local folder="$work/$site-$config-$car"
  cp -r "$game" "$folder"
  local laps
  laps="$("$program" "$folder" 100 1 3 900 "$site" "$config" --ai --cars "$car" --trace-every 0 2>&1 |
    awk '/^figures car/ { print $7, $10 }')"
  rm -rf "$folder"
  echo "$site $config $car ${laps:-0 0}"
}
# Every car's point-mass lap on one configuration: "site config car estimate".
estimate_laps() {
  local site="$1" config="$2"
  [ -s "$work/route-$site-$config.txt" ] || return 0
  python3 "$here/bench/ai_lap_estimate.py" "$work/route-$site-$config.txt" "$table" $cars |
    awk -v s="$site" -v c="$config" '{ print s, c, $1, $2 }'
}
export -f run_lap estimate_laps
export program game work table here cars

started=$SECONDS
jobs="${QV_LAP_JOBS:-$(qv_jobs)}"
for pair in $configs; do for car in $cars; do echo "${pair%%:*} ${pair##*:} $car"; done; done |
  xargs -P "$jobs" -n 3 bash -c 'run_lap "$@"' run_lap >"$work/best.txt"
for pair in $configs; do echo "${pair%%:*} ${pair##*:}"; done |
  xargs -P "$jobs" -n 2 bash -c 'estimate_laps "$@"' estimate_laps >"$work/estimate.txt"
results="$(awk 'NR == FNR { e[$1 " " $2 " " $3] = $4; next }
    { k = $1 " " $2 " " $3; est = e[k] + 0
      printf "site %d config %d %s best %7.2f s knowledge %7.2f s estimate %7.2f s ratio %.3f\n", $1, $2, $3, $4, $5, est,
             (est > 0 && $4 > 0) ? $4 / est : 0 }' "$work/estimate.txt" "$work/best.txt" | sort -k2,2n -k4,4n -k5,5)"
echo "$results"
echo "$results" | awk '$NF > 0 { print $NF }' | sort -n | awk -v seconds=$(( SECONDS - started )) '
  { r[NR] = $1 }
  END {
    if (NR == 0) { print "no laps"; exit 1 }
    printf "%d laps in %d s: ratio median %.3f, quartiles %.3f to %.3f, worst %.3f\n",
           NR, seconds, r[int((NR + 1) / 2)], r[int((NR + 3) / 4)], r[int((3 * NR + 3) / 4)], r[NR]
  }'
