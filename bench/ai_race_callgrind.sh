#!/bin/sh
# Instructions per car step of the headless race of AI drivers, counted by
# callgrind (a figure that does not depend on the machine's speed or load):
# everything the race costs once the lights are out (the cars' physics, the
# AI drivers, contacts between cars, the race's own bookkeeping), beside the
# car step alone that bench/car_step_callgrind.sh counts.
#
#   bench/ai_race_callgrind.sh [build folder] [cars ...]
#       (default: build, 1 and 20 cars)
#
# Each count is a steady state: the same race run for a long and a short
# time after the lights go out, the difference of their instructions
# divided by the difference of their car steps, so that loading the site,
# the grid and the exit count for nothing. QV_AI_RACE_SECONDS gives the
# game seconds of the two races after the green light (default "10 40").
# The game folder is the data builder's, copied to a scratch folder.
set -e
build=${1:-build}
[ $# -gt 0 ] && shift
fields=${*:-1 20}
program="$build/bin/headless_race"
[ -x "$program" ] || { echo "headless_race not built in $build" >&2; exit 1; }
game=${QV_GAME:-game}
[ -f "$game/data/.built" ] || { echo "no data builder's folder at $game (QV_GAME)" >&2; exit 1; }
seconds=${QV_AI_RACE_SECONDS:-10 40}
cars_codes=WQG,VOG,VOT,JB4,HLO,SN4,SN6,DY1,ZEB,QP5
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cp -a "$game" "$out/game"

# One race of N AI drivers given up after S game seconds; prints
# "instructions steps green-step".
race() {
    valgrind --tool=callgrind --callgrind-out-file="$out/race" \
        "$program" "$out/game" 16 "$1" 50 "$2" --ai --cars "$cars_codes" --trace-every 0 > "$out/text" 2> /dev/null || true
    instructions=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/race" | head -n 1)
    steps=$(sed -n 's/^race steps \([0-9]*\).*/\1/p' "$out/text")
    green=$(sed -n 's/^green step \([0-9]*\).*/\1/p' "$out/text")
    [ -n "$instructions" ] && [ -n "$steps" ] && [ -n "$green" ] || { echo "the race of $1 cars did not run" >&2; exit 1; }
    echo "$instructions $steps $green"
}

for cars in $fields; do
    # The lights go out at the same step whatever the race's length: a
    # race run without callgrind shows which.
    "$program" "$out/game" 16 "$cars" 50 60 --ai --cars "$cars_codes" --trace-every 0 > "$out/text" 2> /dev/null || true
    green=$(sed -n 's/^green step \([0-9]*\).*/\1/p' "$out/text")
    [ "${green:-0}" -gt 0 ] || { echo "the lights did not go out in the first minute" >&2; exit 1; }
    green=$(( (green + 99) / 100 ))
    set -- $seconds
    short=$(race "$cars" $((green + $1)))
    long=$(race "$cars" $((green + $2)))
    echo "$short $long" | awk -v cars="$cars" '{
        steps = ($5 - $2) * cars
        printf "%d AI car(s): %.0f instructions over %d car steps after the green light: %.0f per car step\n",
               cars, $4 - $1, steps, ($4 - $1) / steps }'
done
