#!/usr/bin/env bash
# Our headless race of AI drivers beside the headless robot race of
# Debian's torcs package (`torcs -r <race file>`), an open-source racing
# simulator used as a yardstick: car-seconds simulated per CPU second, for
# 1 and 20 cars by default. Both sides are counted alike:
# - car-seconds from the green light: the cars in the race times the game
#   time from the lights going out to the race's end (theirs: the last
#   car's time over the line, from their results file, which times from the
#   green light; ours: the race's steps less the step the lights went out);
# - the steady state: a long race less a short one, in car-seconds and in
#   CPU seconds, so that neither start-up, the grid nor the exit counts;
# - the same game time: our races run as long after the green light as
#   theirs of as many cars (their races are the same in every run);
# - CPU seconds as user + system time of the one process, every race
#   pinned to the same core, ours and theirs in turn, round after round.
# Theirs race Forza in TRB1 cars over 1 lap and 20 laps with one car, 1 lap
# and 10 laps with more; each run starts from a fresh local folder, since
# some robots learn. Our side is the program's AI drivers, the driver that
# compares with their robots (the headless race's own robots are a
# pure-pursuit harness, not a racing driver, and are not compared).
# The table gives for each field the median of the rounds and their spread
# (lowest and highest), the ratio ours / theirs as the median of each
# round's ratio (a machine whose speed drifts during the series moves both
# sides of a round alike), and our instructions per car-second, counted by
# bench/ai_race_callgrind.sh (skipped with QV_COMPARE_CALLGRIND=0). Their
# races slow down more than ours on a busy machine: run it on a quiet one;
# the load average is printed before and after.
#   bench/compare_headless_race.sh [core (default: the last)] [rounds (default: 5)]
#   QV_COMPARE_CARS="1 20" chooses the fields (1 to 32 cars).
# Installs torcs with apt-get when it is missing (as root, or through sudo)
# and builds our headless race program optimised.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/setup.sh"
source "$here/bench/torcs_race_file.sh"
core="${1:-$(( $(nproc) - 1 ))}"
rounds="${2:-5}"
fields="${QV_COMPARE_CARS:-1 20}"

qv_install torcs time valgrind
qv_build "$here/build" Release OFF headless_race mkdata
game="$here/build/race-compare-game"
qv_make_data "$here/build" "$game"
program="$here/build/bin/headless_race"
torcs_lib=/usr/lib/x86_64-linux-gnu/torcs
torcs_data=/usr/share/games/torcs
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ai_cars="WQG,VOG,VOT,JB4,HLO,SN4,SN6,DY1,ZEB,QP5"

# Their local folder as the wrapper first makes it, copied before each run.
mkdir -p "$work/configs" "$work/home"
cp "$torcs_data/config/params.dtd" "$work/configs/"
HOME="$work/home" /usr/games/torcs -h >/dev/null
mv "$work/home/.torcs" "$work/local-template"

# The laps of their long race of N cars.
long_laps() { [ "$1" -eq 1 ] && echo 20 || echo 10; }

# The CPU seconds (user + system) that /usr/bin/time wrote to $work/time
# (on its last line, after any note of the exit status).
cpu_seconds() { tail -n 1 "$work/time" | awk '{ print $1 + $2 }'; }

# One of their races of N cars over LAPS laps; prints
# "theirs N LAPS car-seconds game-seconds CPU-seconds", the game seconds
# from the green light to the last car over the line.
run_theirs() {
  local n="$1" laps="$2" name="race-$1-$2"
  rm -rf "$work/home/.torcs"
  cp -a "$work/local-template" "$work/home/.torcs"
  (cd "$torcs_data" && HOME="$work/home" LD_LIBRARY_PATH="$torcs_lib/lib" \
     taskset -c "$core" /usr/bin/time -f '%U %S' -o "$work/time" \
     "$torcs_lib/torcs-bin" -l "$work/home/.torcs" -L "$torcs_lib" -D "$torcs_data" -r "$work/configs/$name.xml" \
     >"$work/theirs.out" 2>&1)
  local results
  results="$(ls -t "$work/home/.torcs/results/$name/"*.xml 2>/dev/null | head -1)"
  [ -n "$results" ] || { echo "their $n-car race wrote no results" >&2; exit 1; }
  # The ranked cars and the last one's time over the line.
  awk -v n="$n" -v laps="$laps" -v cpu="$(cpu_seconds)" '
      /<section name="Rank">/ { rank = 1 } /<section name="Standings">/ { rank = 0 }
      rank && /<attnum name="time"/ { match($0, /val="[^"]*"/); t = substr($0, RSTART + 5, RLENGTH - 6) + 0
                                      cars++; if (t > end) end = t }
      END { if (cars != n) printf "their %d-car race ranked %d cars\n", n, cars > "/dev/stderr"
            printf "theirs %d %d %.2f %.2f %.3f\n", n, laps, cars * end, end, cpu }' "$results"
}

# The step at which our lights go out with N cars (the same in every race
# of those cars, whatever its length).
our_green_step() {
  { "$program" "$game" 16 "$1" 50 60 --ai --cars "$ai_cars" --trace-every 0 || true; } |
    sed -n 's/^green step \([0-9]*\)$/\1/p'
}

# One of our races of N AI drivers, given up SECONDS of game time after the
# green light (which comes at step GREEN); prints
# "ours N LAPS car-seconds game-seconds CPU-seconds" (LAPS: their race's).
run_ours() {
  local n="$1" laps="$2" seconds="$3" green="$4"
  local most=$(( (green + 99) / 100 + seconds ))
  rm -rf "$work/game"
  cp -a "$game" "$work/game"
  local rc=0
  taskset -c "$core" /usr/bin/time -f '%U %S' -o "$work/time" \
    "$program" "$work/game" 16 "$n" 50 "$most" --ai --cars "$ai_cars" --trace-every 0 >"$work/ours.out" || rc=$?
  # 1: the race was given up at its length before every car finished.
  [ "$rc" -le 1 ] || { echo "our race of $n cars failed ($rc)" >&2; exit 1; }
  awk -v n="$n" -v laps="$laps" -v cpu="$(cpu_seconds)" '
      /^race steps / { steps = $3 } /^green step / { green = $3 }
      END { printf "ours %d %d %.2f %.2f %.3f\n", n, laps, n * (steps - green) * 0.01, (steps - green) * 0.01, cpu }' \
    "$work/ours.out"
}

declare -A green length
for n in $fields; do
  torcs_race_file console "$n" 1 > "$work/configs/race-$n-1.xml"
  torcs_race_file console "$n" "$(long_laps "$n")" > "$work/configs/race-$n-$(long_laps "$n").xml"
  green[$n]="$(our_green_step "$n")"
  [ -n "${green[$n]}" ] || { echo "our race of $n cars showed no green light" >&2; exit 1; }
done
echo "core $core, $rounds rounds; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; round++)); do
  for n in $fields; do
    for laps in 1 "$(long_laps "$n")"; do
      # Theirs first in the first round, which gives the game time ours
      # runs for; after that the two take turns at going first.
      if [ -z "${length[$n-$laps]:-}" ] || (( round % 2 )); then
        line="$(run_theirs "$n" "$laps")"; echo "$round $line"
        length[$n-$laps]="$(echo "$line" | awk '{ printf "%d", $5 + 0.999 }')"
        echo "$round $(run_ours "$n" "$laps" "${length[$n-$laps]}" "${green[$n]}")"
      else
        echo "$round $(run_ours "$n" "$laps" "${length[$n-$laps]}" "${green[$n]}")"
        echo "$round $(run_theirs "$n" "$laps")"
      fi
    done
  done
done | tee "$work/runs" | while read -r r side n laps carSeconds gameSeconds cpu; do
  # Each run shown as it ends (awk reading a pipe may wait for a block of lines first).
  printf "round %d %-6s %2d cars %2d laps %9.1f car-s over %7.1f s %7.2f CPU s\n" \
    "$r" "$side" "$n" "$laps" "$carSeconds" "$gameSeconds" "$cpu"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A instructions
if [ "${QV_COMPARE_CALLGRIND:-1}" != 0 ]; then
  while read -r cars _ _ _ _ _ _ _ _ _ _ per _; do
    instructions[$cars]="$per"
  done < <(QV_GAME="$game" "$here/bench/ai_race_callgrind.sh" "$here/build" $fields | sed 's/ AI car(s)://')
fi
for n in $fields; do echo "instructions $n ${instructions[$n]:-0}"; done >> "$work/runs"

awk '
  function sort(v, c,    i, j, t) { for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t } }
  function median(v, c) { sort(v, c); return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2 }
  $1 == "instructions" { per[$2] = $3 * 100; next }
  # Per round, side and field: the short race (1 lap) and the long one.
  { key = $1 " " $2 " " $3; if ($4 == 1) { shortCs[key] = $5; shortCpu[key] = $7 } else { longCs[key] = $5; longCpu[key] = $7 }
    if ($1 > rounds) rounds = $1; cars[$3] = 1 }
  END {
    print "steady state, car-seconds from the green light per CPU second: median (lowest..highest) of " rounds " rounds"
    printf "%-5s %-24s %-24s %-22s %s\n", "cars", "ours (AI drivers)", "theirs (robots)", "ours / theirs", "our instructions per car-s"
    for (n in cars) {
      c = 0
      for (r = 1; r <= rounds; r++) {
        o = r " ours " n; t = r " theirs " n
        if (!(o in longCs) || !(t in longCs) || !(o in shortCs) || !(t in shortCs)) continue
        c++
        ours[c] = (longCs[o] - shortCs[o]) / (longCpu[o] - shortCpu[o])
        theirs[c] = (longCs[t] - shortCs[t]) / (longCpu[t] - shortCpu[t])
        ratio[c] = ours[c] / theirs[c]
      }
      if (c == 0) continue
      mo = median(ours, c); mt = median(theirs, c); mr = median(ratio, c)
      printf "%-5d %6.0f (%4.0f..%4.0f)      %6.0f (%4.0f..%4.0f)      %5.2f (%4.2f..%4.2f)      %s\n", n,
             mo, ours[1], ours[c], mt, theirs[1], theirs[c], mr, ratio[1], ratio[c], per[n] ? sprintf("%.1f M", per[n] / 1e6) : "not counted"
    }
  }' "$work/runs"
