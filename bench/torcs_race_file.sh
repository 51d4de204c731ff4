# Race manager files of Debian's torcs package, the open-source racing
# simulator our benchmarks are held against; sourced by the scripts that
# run it (bench/compare_headless_race.sh, bench/torcs_race_view.sh), so
# that both race the same field on the same track from the same grid.
#
#   torcs_race_file console CARS LAPS   a race run by `torcs -r FILE`, without
#                                       a window, its results written at the end
#   torcs_race_file quick CARS LAPS     the Quick Race of the menus, drawn
#
# prints the file. The field: robots that all drive cars of the TRB1 class
# (Debian's package lacks some cars, and a driver without its car is
# silently left off the grid), teams interleaved; a race of N cars takes
# the first N. The track: Forza, a road course of 5.784 km.
TorcsField=(berniw:3 inferno:3 lliaw:3 olethros:2 bt:2 damned:6
            berniw:4 inferno:4 lliaw:4 olethros:3 bt:3 damned:7
            berniw:5 inferno:5 lliaw:5 olethros:4 bt:4 damned:8
            berniw:6 inferno:6 lliaw:6 olethros:5 bt:5 tita:3
            berniw:7 inferno:7 lliaw:7 olethros:6 bt:6 tita:4
            berniw:8 inferno:8)

torcs_race_file() {
  local kind="$1" cars="$2" laps="$3"
  local title race display restart dtd image=""
  if [ "$kind" = quick ]; then
    # The menus' own race: its file sits in config/raceman and names the
    # steps of its set-up screens.
    title="Quick Race"; race="Quick Race"; display=normal; restart=yes; dtd=../params.dtd
    image='    <attstr name="menu image" val="data/img/splash-qr.png"/>'
  else
    title="Bench Race"; race="Race"; display="results only"; restart=no; dtd=params.dtd
  fi
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE params SYSTEM "$dtd">
<params name="$title" type="param" mode="mw">
  <section name="Header">
    <attstr name="name" val="$title"/>
    <attstr name="description" val="$title"/>
    <attnum name="priority" val="10"/>
${image:+$image
}  </section>
  <section name="Tracks">
    <attnum name="maximum number" val="1"/>
    <section name="1">
      <attstr name="name" val="forza"/>
      <attstr name="category" val="road"/>
    </section>
  </section>
  <section name="Races">
    <section name="1">
      <attstr name="name" val="$race"/>
    </section>
  </section>
  <section name="$race">
    <attnum name="distance" val="0"/>
    <attnum name="laps" val="$laps"/>
    <attstr name="type" val="race"/>
    <attstr name="starting order" val="drivers list"/>
    <attstr name="restart" val="$restart"/>
    <attstr name="display mode" val="$display"/>
    <section name="Starting Grid">
      <attnum name="rows" val="2"/>
      <attnum name="distance to start" val="25"/>
      <attnum name="distance between columns" val="20"/>
      <attnum name="offset within a column" val="10"/>
      <attnum name="initial speed" val="0"/>
      <attnum name="initial height" val="0.2"/>
    </section>
  </section>
  <section name="Drivers">
    <attnum name="maximum number" val="40"/>
    <attnum name="focused idx" val="${TorcsField[0]##*:}"/>
    <attstr name="focused module" val="${TorcsField[0]%%:*}"/>
EOF
  local i
  for ((i = 0; i < cars; i++)); do
    printf '    <section name="%d">\n      <attnum name="idx" val="%s"/>\n      <attstr name="module" val="%s"/>\n    </section>\n' \
      $((i + 1)) "${TorcsField[$i]##*:}" "${TorcsField[$i]%%:*}"
  done
  echo '  </section>'
  if [ "$kind" = quick ]; then
    cat <<EOF
  <section name="Configuration">
    <section name="1"><attstr name="type" val="track select"/></section>
    <section name="2"><attstr name="type" val="drivers select"/></section>
    <section name="3">
      <attstr name="type" val="race config"/>
      <attstr name="race" val="$race"/>
      <section name="Options">
        <section name="1"><attstr name="type" val="race length"/></section>
        <section name="2"><attstr name="type" val="display mode"/></section>
      </section>
    </section>
    <attnum name="current configuration" val="4"/>
  </section>
EOF
  fi
  echo '</params>'
}
