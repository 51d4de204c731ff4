#!/usr/bin/env bash
# Fuzzes the immediate packets on a host with two guests and a race of three
# cars: builds the fuzz target with clang in build-fuzz, seeds it with a few
# sessions written here (joins offline and online, chat lines, a vote, a
# track request, skin and reset requests, frames processed) and runs it for
# a number of executions (a million by default). What it finds is kept in
# fuzz/corpus-immediate_packets_fuzz (not in the repository) and crash-*
# files.
#   fuzz/run_immediate_packets.sh [executions, default 1000000]
# (QV_FUZZ_BUILD names another build folder.)
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_common.sh"
runs="${1:-1000000}"

fuzz_build immediate_packets_fuzz

mkdir -p "$work/seed"
python3 - "$work/seed" <<'PY'
import sys
seed = sys.argv[1]
# A chunk: [what][connection][length][bytes]; what 0 a packet on the link of
# a connection, 1 the host's own packet, 2 frames processed, 3 online (odd
# connection byte) or offline.
def chunk(what, connection, data):
    return bytes([what, connection, len(data)]) + data
def join(name):
    body = bytearray(68)
    body[0] = 3
    body[4:4 + len(name)] = name
    body[52:58] = b"HELMET"
    return bytes(body)
def chat(text):
    size = (4 + len(text) + 1 + 3) // 4 * 4
    return bytes([1, size, 0, 0]) + text + bytes(size - 4 - len(text))
track = bytes([10, 2, 0, 0]) + b"Hollowmere" + bytes(22)
skin = bytes([65, 0, 0, 0]) + b"XFG\0" + b"BLUE" + bytes(12)
reset = bytes([80, 2, 0, 1]) + bytes(20)
sessions = {
    "offline_joins": chunk(3, 0, b"") + chunk(1, 0, join(b"Driver")) + chunk(1, 0, join(b"Robot 1"))
                     + chunk(2, 0, b"") + chunk(1, 0, join(b"Driver")) + chunk(2, 0, b""),
    "online": chunk(0, 1, join(b"Guest")) + chunk(0, 1, chat(b"hello")) + chunk(0, 2, chat(b"/kick x"))
              + chunk(0, 1, track) + chunk(2, 0, b""),
    "vote": chunk(0, 1, bytes([21, 1, 12, 0])) + chunk(0, 2, bytes([21, 1, 12, 0])) + chunk(0, 1, bytes([21, 2, 0, 0]))
            + chunk(0, 0, bytes([83, 11, 1, 3])),
    "requests": chunk(0, 1, skin) + chunk(0, 2, reset) + chunk(0, 1, bytes([41, 0, 0, 0])) + chunk(0, 1, bytes([25, 0, 0, 0]))
                + chunk(0, 2, bytes([68, 2, 1, 9])) + chunk(2, 0, b""),
}
for name, data in sessions.items():
    open(f"{seed}/{name}", "wb").write(data)
PY

fuzz_run immediate_packets_fuzz "$work/seed" 4096 -runs="$runs"
