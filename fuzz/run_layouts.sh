#!/usr/bin/env bash
# Fuzzes the layout reader: builds the fuzz target with clang in build-fuzz,
# makes a game folder with the data builder (the target reads its layouts
# onto the autocross site of it), seeds it with the builder's layouts and
# the lessons' ones, and runs it a fixed number of executions. What it finds
# is kept in fuzz/corpus-layout_fuzz (not in the repository) and crash-*
# files.
#   fuzz/run_layouts.sh [executions, default 1000000] [mkdata binary]
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_common.sh"
runs="${1:-1000000}"
mkdata="${2:-$here/build/bin/mkdata}"

fuzz_build layout_fuzz

"$mkdata" "$work/game" >/dev/null
mkdir -p "$work/seed"
cp "$work"/game/data/layout/*.lyt "$work"/game/data/training/*.lyt "$work/seed/"

QV_FUZZ_GAME="$work/game" fuzz_run layout_fuzz "$work/seed" 8192 -runs="$runs"
