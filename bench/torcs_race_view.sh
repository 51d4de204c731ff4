#!/usr/bin/env bash
# Frames per second of an outside reference, the open racing simulator
# TORCS (Debian package "torcs"), drawing its race view with 20 robot cars
# at 1024x768 on Mesa's software OpenGL, on the X display given: it starts
# a graphical Quick Race by clicking through the menus (the program starts
# no graphical race from its command line), waits for the pack to get
# going and reads Mesa's own frame counter for the given seconds.
#   DISPLAY=:N bench/torcs_race_view.sh [seconds (default: 30)] [cars (default: 20)]
# Run it under taskset to give it fewer cores. Prints one line.
set -euo pipefail
seconds="${1:-30}"
cars="${2:-20}"
lib=/usr/lib/x86_64-linux-gnu/torcs
data=/usr/share/games/torcs
if [ ! -x "$lib/torcs-bin" ]; then
    echo "torcs : not installed (apt-get install torcs)"
    exit 0
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
local="$home/.torcs"
mkdir -p "$local"
(cd "$data" && bash "$lib/setup_linux.sh" "$local" >/dev/null 2>&1)
sed -i 's/<attnum name="x" val="640"\/>/<attnum name="x" val="1024"\/>/; s/<attnum name="y" val="480"\/>/<attnum name="y" val="768"\/>/' \
    "$local/config/screen.xml"
sed -i 's/<attstr name="state" val="openal"\/>/<attstr name="state" val="disabled"\/>/; s/<attstr name="enable" val="enabled"\/>/<attstr name="enable" val="disabled"\/>/' \
    "$local/config/sound.xml"

# The Quick Race: the first cars of the robots' field on one road track.
source "$(dirname "${BASH_SOURCE[0]}")/torcs_race_file.sh"
torcs_race_file quick "$cars" 5 > "$local/config/raceman/quickrace.xml"

hud="$home/hud"
mkdir -p "$hud"
cd "$data"
HOME="$home" GALLIUM_HUD=fps GALLIUM_HUD_DUMP_DIR="$hud" LD_LIBRARY_PATH="$lib/lib" \
    timeout $(( seconds + 60 )) "$lib/torcs-bin" -l "$local" -L "$lib" -D "$data" >"$home/torcs.out" 2>&1 &
runner=$!
# The splash screen, then "Race", "Quick Race" and "New Race", which sit
# one above the other at the same place of the 1024x768 window.
sleep 5
xdotool mousemove 512 384 click 1
for _ in 1 2 3; do
    sleep 2
    xdotool mousemove 512 142 click 1
done
sleep 30
before=$(wc -l < "$hud/fps" 2>/dev/null || echo 0)
sleep "$seconds"
after=$(wc -l < "$hud/fps" 2>/dev/null || echo 0)
child=$(pgrep -P "$runner" || true)
[ -n "$child" ] && kill $child || true
wait "$runner" 2>/dev/null || true
python3 - "$hud/fps" "$before" "$after" "$cars" <<'PY'
import statistics, sys
path, first, last, cars = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
try:
    values = sorted(float(v) for v in open(path).read().split()[first:last])
except OSError:
    values = []
if not values:
    print("torcs race view : no frames counted")
else:
    print("torcs race view %s cars fps median %.1f mean %.1f min %.1f max %.1f (%d samples)" % (
        cars, statistics.median(values), statistics.mean(values), values[0], values[-1], len(values)))
PY
