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

# The Quick Race: the first cars of the robots' teams on one road track.
robots=(berniw:3 inferno:3 lliaw:3 olethros:2 bt:2 damned:6 berniw:4 inferno:4 lliaw:4 olethros:3
        bt:3 damned:7 berniw:5 inferno:5 lliaw:5 olethros:4 bt:4 damned:8 berniw:6 inferno:6)
{
    cat <<'HEAD'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE params SYSTEM "../params.dtd">
<params name="Quick Race" type="param" mode="mw">
  <section name="Header">
    <attstr name="name" val="Quick Race"/>
    <attstr name="description" val="Quick Race"/>
    <attnum name="priority" val="10"/>
    <attstr name="menu image" val="data/img/splash-qr.png"/>
  </section>
  <section name="Tracks">
    <attnum name="maximum number" val="1"/>
    <section name="1"><attstr name="name" val="forza"/><attstr name="category" val="road"/></section>
  </section>
  <section name="Races"><section name="1"><attstr name="name" val="Quick Race"/></section></section>
  <section name="Quick Race">
    <attnum name="distance" val="0"/>
    <attstr name="type" val="race"/>
    <attstr name="starting order" val="drivers list"/>
    <attstr name="restart" val="yes"/>
    <attstr name="display mode" val="normal"/>
    <section name="Starting Grid">
      <attnum name="rows" val="2"/>
      <attnum name="distance to start" val="25"/>
      <attnum name="distance between columns" val="20"/>
      <attnum name="offset within a column" val="10"/>
      <attnum name="initial speed" val="0"/>
      <attnum name="initial height" val="0.2"/>
    </section>
    <attnum name="laps" val="5"/>
  </section>
  <section name="Drivers">
    <attnum name="maximum number" val="40"/>
    <attstr name="focused module" val="berniw"/>
    <attnum name="focused idx" val="3"/>
HEAD
    for ((i = 0; i < cars; i++)); do
        printf '    <section name="%d"><attnum name="idx" val="%s"/><attstr name="module" val="%s"/></section>\n' \
            $((i + 1)) "${robots[$i]##*:}" "${robots[$i]%%:*}"
    done
    cat <<'TAIL'
  </section>
  <section name="Configuration">
    <section name="1"><attstr name="type" val="track select"/></section>
    <section name="2"><attstr name="type" val="drivers select"/></section>
    <section name="3">
      <attstr name="type" val="race config"/>
      <attstr name="race" val="Quick Race"/>
      <section name="Options">
        <section name="1"><attstr name="type" val="race length"/></section>
        <section name="2"><attstr name="type" val="display mode"/></section>
      </section>
    </section>
    <attnum name="current configuration" val="4"/>
  </section>
</params>
TAIL
} > "$local/config/raceman/quickrace.xml"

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
