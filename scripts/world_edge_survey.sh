#!/usr/bin/env bash
# Whether the cars stay on the world: ten races of 20 of the program's AI
# drivers over 5 laps that together cover every site, in mixed cars and in
# fields of road, GT and formula cars. Per race its figures line of
# roll-overs, lost cars and falls, and how often a car's centre came more
# than 1 m off the ground; then a line per lost car, per roll-over and per
# time off the surface, with its place on the route. Built and run optimised.
#   scripts/world_edge_survey.sh
# The environment may choose the load and the races:
#   QV_EDGE_JOBS    races run side by side (default: 2)
#   QV_EDGE_RACES   "site:configuration:field" triples, field one of mixed,
#                   road, gt, formula (default: the ten below)
#   QV_EDGE_LAPS    laps of every race (default: 5)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
qv_build "$here/build" Release OFF headless_race mkdata
game="$here/build/world-edge-game"
qv_make_data "$here/build" "$game"
program="$here/build/bin/headless_race"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

races="${QV_EDGE_RACES:-0:3:mixed 1:6:road 1:3:formula 2:6:gt 2:4:road 3:1:mixed 4:1:gt 5:1:formula 6:3:mixed 6:7:formula}"
laps="${QV_EDGE_LAPS:-5}"

field_cars() {
  case "$1" in
    mixed) echo "WQG,VOG,VOT,JB4,HLO,SN4,SN6,YAS,DY1,ZEB,QP5,GEX,WQR,DYR,GQ8,HLU,VOQ,QPZ,NQ1,KTA" ;;
    road) echo "WQG,VOG,VOT,JB4,HLO,SN4,SN6,DY1,ZEB,QP5" ;;
    gt) echo "WQR,DYR,HLU,VOQ,QPZ" ;;
    formula) echo "GEX,GQ8,KTA,NQ1" ;;
    *) echo "unknown field $1" >&2; return 1 ;;
  esac
}

# One race in its own copy of the data folder: its figures, each line led
# by the race's site, configuration and field.
run_race() {
  local site config field
  IFS=: read -r site config field <<<"$1"
  local folder="$work/$site-$config-$field"
  cp -r "$game" "$folder"
  "$program" "$folder" 100 20 "$laps" 1800 "$site" "$config" --ai --cars "$(field_cars "$field")" --trace-every 0 2>&1 |
    awk -v r="$site:$config:$field" '/^figures (roll-overs|off the surface|world)/ { print r, $0 }' || true
  rm -rf "$folder"
}
export -f run_race field_cars
export program game work laps

for race in $races; do echo "$race"; done |
  xargs -P "${QV_EDGE_JOBS:-2}" -I{} bash -c 'run_race "$@"' _ {} >"$work/figures"
sort -t: -k1,1n -k2,2n -s "$work/figures"
# The ten races together.
awk '$3 == "roll-overs" { rolls += $4; lost += $6; if ($11 > deepest) deepest = $11 }
     $3 == "off" { off += $6; if ($8 > farthest) farthest = $8 }
     END { printf "all races: roll-overs %d lost %d deepest below the road %.1f m off the surface %d farthest %.1f m\n",
                  rolls, lost, deepest, off, farthest }' "$work/figures"
