#!/usr/bin/env bash
# Frames per second of the world drawn at 1024x768 on Mesa's software
# OpenGL in a private Xvfb: each site's first configuration from its first
# grid place (the sky, the world meshes, own drawables, trees, figures and
# flags and the alpha order of a race view, with no cars), 200 frames
# each, on all the machine's cores and on two (taskset; Mesa's renderer
# runs as many threads as it is given cores), each beside the race view of
# an outside reference with 20 cars (bench/torcs_race_view.sh, when the
# Debian package "torcs" is installed).
#   bench/world_draw_fps.sh [frames (default: 200)] [two cores (default: 0-1)]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
source "$here/bench/bench_display.sh"
frames="${1:-200}"
two="${2:-0-1}"

qv_install xvfb xdotool torcs
qv_build "$here/build" Release OFF world_view mkdata
game="$here/build/world-draw-game"
qv_make_data "$here/build" "$game"

qv_bench_display
out="$(mktemp -d)"
cores="$(nproc)"
for set in "0-$(( cores - 1 ))" "$two"; do
    threads=$(taskset -c "$set" nproc)
    echo "cores $set ($threads)"
    for site in 0 1 2 3 4 5 6; do
        LP_NUM_THREADS=$threads taskset -c "$set" "$here/build/bin/world_view" "$game" "$site" "$out" 1024 768 --frames "$frames"
    done
    LP_NUM_THREADS=$threads taskset -c "$set" "$here/bench/torcs_race_view.sh" 30 20
done
rm -rf "$out"
