#!/usr/bin/env bash
# How much traffic costs the AI's cars: on each configuration the 20 cars
# race together with the program's AI drivers (the grid in the AI race
# table's mixed order, so the fastest cars start at the back), and each car
# also races alone. Each car's best lap in the field is printed beside its
# best lap alone and their ratio, with the share of grip its AI driver
# counts on at the race's end (below 1 when worn tyres or damage from a
# contact cut its speed profile); a line per configuration counts the cars
# more than 15 % slower in the field than alone, with the field's contacts,
# and the last lines sum them and the contacts over the races of three
# laps or more, per site over all draws, per draw and over all, with how
# many of them had their grip cut by a tenth or more (a slow car that was
# damaged rather than held up) and how many are of the faster half of the
# field on their configuration (by their laps alone: the fast cars, which
# have the slow ones to pass).
# A field's race is chaotic: a start reaction one step later can move a
# fast car's best lap by a fifth. Each field therefore races in several
# draws (the world's random seed, which sets the AI drivers' reactions to
# the start lights), and the sums are given per draw and over all draws.
# Built and run optimised.
#   bench/ai_traffic_bench.sh
# The environment may choose a subset and the load:
#   QV_TRAFFIC_CONFIGS  "site:configuration" pairs (default: 0:1 1:3 4:1)
#   QV_TRAFFIC_LAPS     laps of every race (default: 3)
#   QV_TRAFFIC_SEEDS    the draws' seeds, 0 to 65535 (default: 11037 1 2;
#                       11037 is the headless race's own)
#   QV_TRAFFIC_JOBS     races run side by side (default: 2)
#   QV_TRAFFIC_ALONE    a file of the laps alone ("alone site config car
#                       best" lines, as this script prints them) kept from
#                       an earlier run: the cars are not raced alone again
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
qv_build "$here/build" Release OFF headless_race mkdata
game="$here/build/ai-traffic-game"
qv_make_data "$here/build" "$game"
program="$here/build/bin/headless_race"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

configs="${QV_TRAFFIC_CONFIGS:-0:1 1:3 4:1}"
laps="${QV_TRAFFIC_LAPS:-3}"
seeds="${QV_TRAFFIC_SEEDS:-11037 1 2}"
field="WQG,VOG,VOT,JB4,HLO,SN4,SN6,YAS,DY1,ZEB,QP5,GEX,WQR,DYR,GQ8,HLU,VOQ,QPZ,NQ1,KTA"

# One race in its own copy of the data folder: "kind site config car best
# seed grip" per car, and for the field "laps site config n" (the laps raced:
# one on a route that is no loop) and "contacts site config n seed".
run_race() {
  local kind="$1" site="$2" config="$3" cars="$4" seed="$5"
  local folder="$work/$kind-$site-$config-$cars-$seed"
  cp -r "$game" "$folder"
  local count
  count="$(tr ',' '\n' <<<"$cars" | grep -c .)"
  "$program" "$folder" 100 "$count" "$laps" 1800 "$site" "$config" --ai --cars "$cars" --trace-every 0 \
    --seed "$seed" 2>&1 |
    awk -v k="$kind" -v s="$site" -v c="$config" -v d="$seed" '
      /^figures car/ { print k, s, c, $4, $7, d, $NF }
      /^Results, / && k == "field" && match($0, /, [0-9]+ laps?:/) {
        print "laps", s, c, substr($0, RSTART + 2, RLENGTH - 2) + 0 }
      /^figures finishers/ && k == "field" { print "contacts", s, c, $18, d }' || true
  rm -rf "$folder"
}
export -f run_race
export program game work laps

started=$SECONDS
{
  for pair in $configs; do
    for seed in $seeds; do echo "field ${pair%%:*} ${pair##*:} $field $seed"; done
    [ -n "${QV_TRAFFIC_ALONE:-}" ] && continue
    for car in ${field//,/ }; do echo "alone ${pair%%:*} ${pair##*:} $car ${seeds%% *}"; done
  done
} | xargs -P "${QV_TRAFFIC_JOBS:-2}" -n 5 bash -c 'run_race "$@"' run_race >"$work/laps.txt"
[ -z "${QV_TRAFFIC_ALONE:-}" ] || grep '^alone ' "$QV_TRAFFIC_ALONE" >>"$work/laps.txt"

grep '^alone ' "$work/laps.txt" | cut -d' ' -f1-5 | sort -k2,2n -k3,3n -k4,4
awk -v seeds="$seeds" '
  $1 == "alone" { alone[$2 " " $3 " " $4] = $5; next }
  $1 == "field" { k = $2 " " $3 " " $4 " " $6; best[k] = $5; grip[k] = $7; order[++n] = k; next }
  $1 == "contacts" { contacts[$2 " " $3 " " $5] = $4 }
  $1 == "laps" { laps[$2 " " $3] = $4 }
  END {
    # The faster half on a configuration: the cars with fewer than half
    # of the cars raced alone there faster than them alone.
    for (x in alone) {
      split(x, q, " "); config = q[1] " " q[2]; entered[config]++
      for (y in alone) {
        split(y, r, " ")
        if (r[1] " " r[2] == config && alone[y] < alone[x]) ahead[x]++
      }
    }
    for (i = 1; i <= n; i++) {
      k = order[i]; split(k, p, " "); a = alone[p[1] " " p[2] " " p[3]] + 0; b = best[k] + 0
      ratio = (a > 0 && b > 0) ? b / a : 0
      c = p[1] " " p[2] " " p[4]; cars[c]++
      fast = ahead[p[1] " " p[2] " " p[3]] + 0 < entered[p[1] " " p[2]] / 2
      if (ratio > 1.15 || b <= 0) { slow[c]++; if (grip[k] < 0.9) cut[c]++; if (fast) slowFast[c]++ }
      printf "site %d config %d %s draw %d field %7.2f s alone %7.2f s ratio %.3f grip %.2f%s\n", p[1], p[2], p[3],
             p[4], b, a, ratio, grip[k], (ratio > 1.15 || b <= 0) ? "  slower" : ""
    }
    # Only races of three laps or more count: a race of one lap from a
    # standing start leaves no lap to get past anyone on.
    for (c in cars) {
      split(c, p, " ")
      l = laps[p[1] " " p[2]]
      counted = l >= 3
      note = counted ? "" : sprintf(" (a race of %d lap%s: not counted)", l, l == 1 ? "" : "s")
      printf "site %d config %d draw %d: %d of %d cars more than 15 %% slower than alone, contacts %d%s\n", p[1],
             p[2], p[3], slow[c] + 0, cars[c], contacts[c] + 0, note
      if (counted) {
        drawSlow[p[3]] += slow[c]; drawCut[p[3]] += cut[c]; drawCars[p[3]] += cars[c]
        drawFast[p[3]] += slowFast[c]; drawContacts[p[3]] += contacts[c]
        siteSlow[p[1]] += slow[c]; siteCut[p[1]] += cut[c]; siteCars[p[1]] += cars[c]
        siteFast[p[1]] += slowFast[c]; siteContacts[p[1]] += contacts[c]
      }
    }
    # The sums per site over all draws: the slow laps of the faster half
    # lie mostly on a few sites (the narrow road of the autocross area).
    sites = 0
    for (x in siteCars) list[++sites] = x + 0
    for (i = 2; i <= sites; i++)
      for (j = i; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    for (i = 1; i <= sites; i++) {
      x = list[i]
      printf "site %d, in races of 3 laps or more, over all draws: %d of %d cars more than 15 %% slower than alone " \
             "(%d with their grip cut by a tenth or more, %d of the faster half), contacts %d\n", x, siteSlow[x],
             siteCars[x], siteCut[x], siteFast[x], siteContacts[x]
    }
    draws = split(seeds, seed, " ")
    for (i = 1; i <= draws; i++) {
      d = seed[i]
      printf "draw %d, in races of 3 laps or more: %d of %d cars more than 15 %% slower than alone (%d with their grip " \
             "cut by a tenth or more, %d of the faster half), contacts %d\n", d, drawSlow[d], drawCars[d], drawCut[d],
             drawFast[d], drawContacts[d]
      total += drawSlow[d]; totalCut += drawCut[d]; totalFast += drawFast[d]; field += drawCars[d]
      totalContacts += drawContacts[d]
    }
    printf "in races of 3 laps or more, over %d draws: %d of %d cars more than 15 %% slower than alone (%d with their " \
           "grip cut by a tenth or more, %d of the faster half), contacts %d\n", draws, total, field, totalCut,
           totalFast, totalContacts
  }' "$work/laps.txt"
echo "races in $(( SECONDS - started )) s"
