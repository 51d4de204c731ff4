#!/usr/bin/env bash
# The AI race table: on every racing configuration of every site, two races
# of 20 of the program's AI drivers over 3 laps, one in mixed cars of one
# class (the classes taken in turn) and one in twenty different cars. Each
# race must see every car finish, no car stand for 10 s or more and no more
# than 2 % of the distance driven outside the road's outer limits; the
# contacts between cars are reported. Built and run optimised.
#   scripts/ai_race_table.sh [more headless_race options, e.g. --skill 2]
# The environment may choose a subset and the load:
#   QV_RACE_SITES    sites to race, e.g. "4 6" (default: 0 to 6)
#   QV_RACE_CONFIGS  configurations of each site, e.g. "1 4" (default: 1 to 7)
#   QV_RACE_KINDS    "class", "mixed" or both (default: both)
#   QV_RACE_JOBS     races run side by side (default: the machine's cores)
# Exit code 0 when every race passed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
qv_build "$here/build" Release OFF headless_race mkdata
game="$here/build/ai-race-game"
qv_make_data "$here/build" "$game"
program="$here/build/bin/headless_race"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The classes of cars raced together, by short code.
classes=("WQG,VOG,VOT,JB4,HLO,SN4,SN6,DY1,ZEB,QP5" "WQR,DYR,HLU,VOQ,QPZ" "GEX,GQ8,KTA,NQ1")
every_car="WQG,VOG,VOT,JB4,HLO,SN4,SN6,YAS,DY1,ZEB,QP5,GEX,WQR,DYR,GQ8,HLU,VOQ,QPZ,NQ1,KTA"

# One race in its own copy of the data folder; prints its table line.
run_race() {
  local site="$1" config="$2" kind="$3" cars="$4"
  local folder="$work/$site-$config-$kind"
  cp -r "$game" "$folder"
  local out rc=0
  # A configuration the site lacks, or one without a racing route (exit
  # code 3), is no race: its message stays out of the table.
  out="$("$program" "$folder" 100 20 3 900 "$site" "$config" --ai --cars "$cars" $extra 2>&1)" || rc=$?
  rm -rf "$folder"
  [ "$rc" -eq 3 ] && return 0
  local line
  line="$(grep '^figures finishers' <<<"$out" || echo "figures finishers 0 of 20 stuck 0 s car -1 outside 0 % of 0 m contacts 0")"
  awk -v site="$site" -v config="$config" -v kind="$kind" -v rc="$rc" '{
      finishers = $3; stuck = $7; car = $10; outside = $12; metres = $15; contacts = $18
      ok = (rc == 0 && finishers == 20 && stuck < 10 && outside < 2) ? "pass" : "FAIL"
      printf "site %d config %d %-6s finishers %2d/20 stuck %6.2f s (car %2d) outside %6.3f %% contacts %4d  %s\n",
             site, config, kind, finishers, stuck, car, outside, contacts, ok
    }' <<<"$line"
}

started=$SECONDS
races=()
kinds=" ${QV_RACE_KINDS:-class mixed} "
for site in ${QV_RACE_SITES:-0 1 2 3 4 5 6}; do
  for config in ${QV_RACE_CONFIGS:-1 2 3 4 5 6 7}; do
    if [[ "$kinds" == *" class "* ]]; then
      races+=("$site" "$config" class "${classes[$(( (site + config) % ${#classes[@]} ))]}")
    fi
    if [[ "$kinds" == *" mixed "* ]]; then
      races+=("$site" "$config" mixed "$every_car")
    fi
  done
done
[ ${#races[@]} -gt 0 ] || { echo "no race chosen (QV_RACE_SITES, QV_RACE_CONFIGS, QV_RACE_KINDS)" >&2; exit 2; }
extra="$*"
export -f run_race
export program game work extra
results="$(printf '%s\n' "${races[@]}" | xargs -P "${QV_RACE_JOBS:-$(qv_jobs)}" -n 4 bash -c 'run_race "$@"' run_race |
  sort -k2,2n -k4,4n -k5,5)"
echo "$results"
echo "$(grep -c . <<<"$results") races in $(( SECONDS - started )) s"
! grep -q FAIL <<<"$results"
