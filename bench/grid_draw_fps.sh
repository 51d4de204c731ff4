#!/usr/bin/env bash
# Frames per second of a starting grid of 20 AI cars drawn at 1024x768 on
# Mesa's software OpenGL in a private Xvfb, on every site's first
# configuration: the follow view of a car in the middle of the grid while
# the cars stand there for the start lights (the first 15 s of game time,
# frames of 20 ms), with each frame's simulation, drawing and wait for the
# picture reported apart; on all the machine's cores and on two (taskset;
# Mesa's renderer runs as many threads as it is given cores). Each core set
# ends with the race view of an outside reference with 20 cars
# (bench/torcs_race_view.sh, when the Debian package "torcs" is installed).
#   bench/grid_draw_fps.sh [two cores (default: 0-1)]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
source "$here/bench/bench_display.sh"
two="${1:-0-1}"

qv_install xvfb xdotool torcs
qv_build "$here/build" Release OFF race_view mkdata
game="$here/build/grid-draw-game"
qv_make_data "$here/build" "$game"

qv_bench_display
cores="$(nproc)"
for set in "0-$(( cores - 1 ))" "$two"; do
    threads=$(taskset -c "$set" nproc)
    echo "cores $set ($threads)"
    for site in 0 1 2 3 4 5 6; do
        echo "site $site"
        # view 0 (follow), 20 ms frames, 15 s on the grid, 20 cars, no shadows
        LP_NUM_THREADS=$threads taskset -c "$set" "$here/build/bin/race_view" "$game" 1024 768 0 20 15 20 0 "$site" 1 |
            grep "^view"
    done
    LP_NUM_THREADS=$threads taskset -c "$set" "$here/bench/torcs_race_view.sh" 30 20
done
