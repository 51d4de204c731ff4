#!/usr/bin/env bash
# Fuzzes the world's light and texture readers (world texture lists, light
# schemes, the light file and what the program works out of them) for a
# number of executions: builds the target with clang in build-fuzz, seeds
# it with the small generated circuit written with its light file, and
# keeps what it finds in fuzz/corpus-world_light_fuzz (not in the
# repository) and crash-* files.
#   fuzz/run_world_light.sh [executions, default 1000000]
# (QV_FUZZ_BUILD names another build folder.)
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_common.sh"
runs="${1:-1000000}"

fuzz_build world_light_fuzz world_seed

# The input is the world file's length (4 bytes, little-endian), the world
# file, then the light file.
"$build/bin/world_seed" "$work/stadium" light >/dev/null
mkdir -p "$work/seed"
/usr/bin/python3 - "$work" <<'PY'
import glob, struct, sys
work = sys.argv[1]
world = open(glob.glob(work + "/stadium/data/wld/*.wld")[0], "rb").read()
light = open(glob.glob(work + "/stadium/data/wld/*.lgh")[0], "rb").read()
open(work + "/seed/whole", "wb").write(struct.pack("<I", len(world)) + world + light)
PY
fuzz_run world_light_fuzz "$work/seed" 200000 -runs="$runs"
