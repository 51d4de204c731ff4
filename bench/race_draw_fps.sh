#!/usr/bin/env bash
# Frames per second of a race of 20 AI cars drawn at 1024x768 on Mesa's
# software OpenGL in a private Xvfb, from the in-car ("driver"), the
# follow ("fol") and the track-camera ("cam") views, with each frame's
# simulation, drawing and wait for the picture reported apart; on all the
# machine's cores and on two (taskset; Mesa's renderer runs as many threads
# as it is given cores). Each run is 40 s of game time in frames of 20 ms:
# the cars stand on the grid for the lights' 18 s, then race. Each core
# set ends with the race view of an outside reference with 20 cars
# (bench/torcs_race_view.sh, when the Debian package "torcs" is installed).
#   bench/race_draw_fps.sh [game seconds (default: 40)] [frame ms (default: 20)]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
source "$here/bench/bench_display.sh"
seconds="${1:-40}"
frame="${2:-20}"

qv_install xvfb xdotool torcs
qv_build "$here/build" Release OFF race_view mkdata
game="$here/build/race-draw-game"
qv_make_data "$here/build" "$game"

qv_bench_display
cores="$(nproc)"
for set in "0-$(( cores - 1 ))" "0-1"; do
    threads=$(taskset -c "$set" nproc)
    echo "cores $set ($threads)"
    # 3 driver, 0 fol, 2 cam
    for view in 3 0 2; do
        LP_NUM_THREADS=$threads taskset -c "$set" "$here/build/bin/race_view" "$game" 1024 768 "$view" "$frame" "$seconds" 20 | grep "^view"
    done
    LP_NUM_THREADS=$threads taskset -c "$set" "$here/bench/torcs_race_view.sh" 30 20
done
