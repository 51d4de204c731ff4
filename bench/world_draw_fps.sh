#!/usr/bin/env bash
# Frames per second of the world drawn at 1024x768 on Mesa's software
# OpenGL in a private Xvfb: each site's first configuration from its first
# grid place (the world meshes, own drawables and alpha order of a race
# view, with no cars), 200 frames each, on all the machine's cores and on
# two (taskset; Mesa's renderer runs as many threads as it is given cores).
#   bench/world_draw_fps.sh [frames (default: 200)]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
source "$here/bench/bench_display.sh"
frames="${1:-200}"

qv_install xvfb
qv_build "$here/build" Release OFF world_view mkdata
game="$here/build/world-draw-game"
qv_make_data "$here/build" "$game"

qv_bench_display
out="$(mktemp -d)"
cores="$(nproc)"
for set in "0-$(( cores - 1 ))" "0-1"; do
    echo "cores $set"
    for site in 0 1 2 3 4 5 6; do
        taskset -c "$set" "$here/build/bin/world_view" "$game" "$site" "$out" 1024 768 --frames "$frames"
    done
done
rm -rf "$out"
