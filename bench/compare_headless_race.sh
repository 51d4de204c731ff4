#!/usr/bin/env bash
# Our headless race beside the headless robot race of Debian's torcs
# package (`torcs -r <race file>`), an open-source racing simulator used as
# a yardstick: car-seconds simulated per CPU second for 1, 20 and 32 cars,
# and for our race of 20 AI drivers against their 20 robots. Every race runs
# pinned to the same core, ours and theirs taken in turn, round after round;
# the table gives the median of the rounds and the ratio ours / theirs. The
# ratio is the median of each round's ratio of a race of ours to theirs of
# as many cars run beside it (our robot race just before theirs, our 20 AI
# drivers just after their 20 robots): a machine whose speed drifts during
# the series moves both races of a pair alike, where it would move two
# separate medians apart.
#   bench/compare_headless_race.sh [core (default: the last)] [rounds (default: 3)]
# Installs torcs with apt-get when it is missing (as root, or through sudo)
# and builds our headless race program optimised. Both sides count
# car-seconds as the cars on the grid times the simulated length of the
# race (theirs: to the last car's finish, from the results file; ours: the
# steps run), and CPU seconds as user + system time of the one process.
# Theirs races Forza in TRB1 cars: 20 laps with one car, 10 with more;
# each run starts from a fresh local folder, since some robots learn.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
core="${1:-$(( $(nproc) - 1 ))}"
rounds="${2:-3}"

qv_install torcs time
qv_build "$here/build" Release OFF headless_race mkdata
game="$here/build/race-compare-game"
qv_make_data "$here/build" "$game"
program="$here/build/bin/headless_race"
torcs_lib=/usr/lib/x86_64-linux-gnu/torcs
torcs_data=/usr/share/games/torcs
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Game seconds of our races: long enough that loading the site weighs
# nothing, as in theirs.
one_car_seconds=1800
field_seconds=600
ai_cars="WQG,VOG,VOT,JB4,HLO,SN4,SN6,DY1,ZEB,QP5"

# Their local folder as the wrapper first makes it, copied before each run.
mkdir -p "$work/configs" "$work/home"
cp "$torcs_data/config/params.dtd" "$work/configs/"
HOME="$work/home" /usr/games/torcs -h >/dev/null
mv "$work/home/.torcs" "$work/local-template"

# Their race file for N cars over LAPS laps of Forza: the first N of a
# field of 32 robots that all drive cars of the TRB1 class (Debian's
# package lacks some cars, and a driver without its car is silently left
# off the grid).
write_their_race() {
  local n="$1" laps="$2"
  local field=(berniw:3 inferno:3 lliaw:3 olethros:2 bt:2 damned:6
               berniw:4 inferno:4 lliaw:4 olethros:3 bt:3 damned:7
               berniw:5 inferno:5 lliaw:5 olethros:4 bt:4 damned:8
               berniw:6 inferno:6 lliaw:6 olethros:5 bt:5 tita:3
               berniw:7 inferno:7 lliaw:7 olethros:6 bt:6 tita:4
               berniw:8 inferno:8)
  {
    cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE params SYSTEM "params.dtd">
<params name="Bench Race" type="param" mode="mw">
  <section name="Header">
    <attstr name="name" val="Bench Race"/>
    <attstr name="description" val="Headless benchmark race"/>
    <attnum name="priority" val="10"/>
  </section>
  <section name="Tracks">
    <attnum name="maximum number" val="1"/>
    <section name="1">
      <attstr name="name" val="forza"/>
      <attstr name="category" val="road"/>
    </section>
  </section>
  <section name="Races">
    <section name="1">
      <attstr name="name" val="Race"/>
    </section>
  </section>
  <section name="Race">
    <attnum name="distance" val="0"/>
    <attnum name="laps" val="$laps"/>
    <attstr name="type" val="race"/>
    <attstr name="starting order" val="drivers list"/>
    <attstr name="restart" val="no"/>
    <attstr name="display mode" val="results only"/>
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
    <attnum name="focused idx" val="0"/>
    <attstr name="focused module" val="${field[0]%%:*}"/>
EOF
    for ((i = 0; i < n; i++)); do
      printf '    <section name="%d">\n      <attnum name="idx" val="%s"/>\n      <attstr name="module" val="%s"/>\n    </section>\n' \
        $((i + 1)) "${field[$i]##*:}" "${field[$i]%%:*}"
    done
    printf '  </section>\n</params>\n'
  } > "$work/configs/race-$n.xml"
}

# The CPU seconds (user + system) that /usr/bin/time wrote to $work/time
# (on its last line, after any note of the exit status).
cpu_seconds() { tail -n 1 "$work/time" | awk '{ print $1 + $2 }'; }

# One of their races; prints "theirs N car-seconds CPU-seconds".
run_theirs() {
  local n="$1"
  rm -rf "$work/home/.torcs"
  cp -a "$work/local-template" "$work/home/.torcs"
  (cd "$torcs_data" && HOME="$work/home" LD_LIBRARY_PATH="$torcs_lib/lib" \
     taskset -c "$core" /usr/bin/time -f '%U %S' -o "$work/time" \
     "$torcs_lib/torcs-bin" -l "$work/home/.torcs" -L "$torcs_lib" -D "$torcs_data" -r "$work/configs/race-$n.xml" \
     >"$work/theirs.out" 2>&1)
  local results
  results="$(ls -t "$work/home/.torcs/results/race-$n/"*.xml 2>/dev/null | head -1)"
  [ -n "$results" ] || { echo "their $n-car race wrote no results" >&2; exit 1; }
  # The ranked cars and the last one's time over the line.
  awk -v n="$n" -v cpu="$(cpu_seconds)" '
      /<section name="Rank">/ { rank = 1 } /<section name="Standings">/ { rank = 0 }
      rank && /<attnum name="time"/ { match($0, /val="[^"]*"/); t = substr($0, RSTART + 5, RLENGTH - 6) + 0
                                      cars++; if (t > end) end = t }
      END { if (cars != n) printf "their %d-car race ranked %d cars\n", n, cars > "/dev/stderr"
            printf "theirs %d %.1f %.3f\n", n, cars * end, cpu }' "$results"
}

# One of our races (KIND robot or ai); prints "KIND N car-seconds CPU-seconds".
run_ours() {
  local kind="$1" n="$2" seconds="$3"
  local options=(--trace-every 0)
  [ "$kind" = robot ] || options+=(--ai --cars "$ai_cars")
  rm -rf "$work/game"
  cp -a "$game" "$work/game"
  local rc=0
  taskset -c "$core" /usr/bin/time -f '%U %S' -o "$work/time" \
    "$program" "$work/game" 16 "$n" 50 "$seconds" "${options[@]}" >"$work/ours.out" || rc=$?
  # 1: the race was given up at its length before every car finished.
  [ "$rc" -le 1 ] || { echo "our $kind race of $n cars failed ($rc)" >&2; exit 1; }
  awk -v kind="$kind" -v n="$n" -v cpu="$(cpu_seconds)" '
      /^race steps / { steps = $3 }
      END { printf "%s %d %.1f %.3f\n", kind, n, n * steps * 0.01, cpu }' "$work/ours.out"
}

for n in 1 20 32; do
  write_their_race "$n" "$([ "$n" -eq 1 ] && echo 20 || echo 10)"
done
echo "core $core, $rounds rounds; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; round++)); do
  for n in 1 20 32; do
    run_ours robot "$n" "$([ "$n" -eq 1 ] && echo $one_car_seconds || echo $field_seconds)"
    run_theirs "$n"
    [ "$n" -ne 20 ] || run_ours ai 20 "$field_seconds"
  done
done | tee "$work/runs" | awk '{ printf "%-6s %2d cars %9.1f car-s %7.2f CPU s %7.1f car-s per CPU s\n", $1, $2, $3, $4, $3 / $4; fflush() }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

awk '
  function median(key,    i, j, v, c) {
    c = count[key]
    for (i = 1; i <= c; i++) v[i] = rate[key, i]
    for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
  }
  { key = $1 " " $2; rate[key, ++count[key]] = $3 / $4 }
  # Each race of ours with their race of as many cars beside it: a robot
  # race with the one after it, the AI race with the one before it.
  function pair(kind, n, ours, theirs) { rate["ratio " kind " " n, ++count["ratio " kind " " n]] = ours / theirs }
  $1 == "robot" { waiting[$2] = $3 / $4 }
  $1 == "theirs" { last[$2] = $3 / $4; if ($2 in waiting) pair("robot", $2, waiting[$2], last[$2]); delete waiting[$2] }
  $1 == "ai" { pair("ai", $2, $3 / $4, last[$2]) }
  END {
    print "cars    ours car-s/CPU-s  theirs car-s/CPU-s  ours/theirs"
    split("robot 1,robot 20,robot 32,ai 20", rows, ",")
    for (r = 1; r <= 4; r++) {
      split(rows[r], f, " ")
      printf "%-7s %17.0f %19.0f %12.2f\n", f[2] (f[1] == "ai" ? " AI" : ""), median(rows[r]),
             median("theirs " f[2]), median("ratio " rows[r])
    }
  }' "$work/runs"
