#!/usr/bin/env bash
# Fuzzes the single-player replay reader: builds the fuzz target with clang
# in build-fuzz, seeds it with small replays written here (control,
# checksum, packet and chat records, a wrap of the step counter) and, when
# one is given, a replay recorded by the headless race, then runs it for a
# number of executions (a million by default). What it finds is kept in
# fuzz/corpus-spr_replay_fuzz (not in the repository) and crash-* files.
#   fuzz/run_spr_replay.sh [executions, default 1000000] [recorded.spr]
# (QV_FUZZ_BUILD names another build folder.)
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_common.sh"
runs="${1:-1000000}"

fuzz_build spr_replay_fuzz

mkdir -p "$work/seed"
python3 - "$work/seed" <<'PY'
import struct, sys
seed = sys.argv[1]
def replay(players, records):
    head = bytearray(1168 + players * (12 + 260))
    head[0:6] = b"QVNSPR"
    head[6:8] = bytes([0, 251])
    head[8] = 13
    head[131] = players
    return bytes(head) + bytes([0, 0, 1, 0]) + records
def rec(step, type_, byte, body=b""):
    return struct.pack("<HBB", step & 0xFFFF, type_, byte) + body
def controls(step, slot, words):
    body = b"".join(struct.pack("<BBH", len(words) if i == 0 else 0, w, v) for i, (w, v) in enumerate(words))
    return rec(step, 254, slot, body)
seeds = {
    "drive": replay(2, rec(0, 252, 0, b"\1\2\3\4") + controls(0, 0, [(1, 65535), (0, 30000)])
                 + controls(3, 1, [(2, 100)]) + rec(3, 250, 5, b"\1\0hi\0") + rec(4, 251, 4, b"\x46\1\2\0")
                 + rec(256, 252, 0, b"\0\0\0\0") + rec(300, 255, 0)),
    "wrap": replay(1, controls(65535, 0, [(1, 1)]) + rec(0, 252, 0, b"\0\0\0\0") + controls(5, 0, [(1, 2)])
                + rec(9, 255, 0)),
}
for name, data in seeds.items():
    open(f"{seed}/{name}", "wb").write(data)
PY
if [ -n "${2:-}" ]; then cp "$2" "$work/seed/recorded"; fi

fuzz_run spr_replay_fuzz "$work/seed" 1048576 -runs="$runs"
