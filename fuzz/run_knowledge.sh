#!/usr/bin/env bash
# Fuzzes the AI knowledge file reader: builds the fuzz target with clang in
# build-fuzz, seeds it with a few files laid out here (a line of keys round
# the ring, a file without keys) and runs it for a number of executions (a
# million by default). What it finds is kept in
# fuzz/corpus-knowledge_file_fuzz (not in the repository) and crash-* files.
#   fuzz/run_knowledge.sh [executions, default 1000000]
# (QV_FUZZ_BUILD names another build folder.)
source "$(dirname "${BASH_SOURCE[0]}")/fuzz_common.sh"
runs="${1:-1000000}"

fuzz_build knowledge_file_fuzz

mkdir -p "$work/seed"
python3 - "$work/seed" <<'PY'
import struct, sys
seed = sys.argv[1]
def knowledge(keys, lap=40.0, fuel=2.5, speed=45.0, tank=50.0):
    head = b"QVNKNW" + struct.pack(">H", 5)
    body = struct.pack("<BBHHHffffhh", 12, 3, 0, 40000, 0, fuel, speed, lap, tank, 64, len(keys))
    for i, (start, end, angle, offset) in enumerate(keys):
        body += struct.pack("<hhbbhiiff", i, 0, 10, -10, 0, start, end, angle, offset)
    return head + body
files = {
    "ring": knowledge([(0, 16, 0.05, 2.0), (16, 32, -0.05, -2.0), (32, 48, 0.0, 1.0), (48, 0, 0.0, 0.0)]),
    "centre": knowledge([]),
    "unknown": knowledge([(0, 32, 0.0, 0.0), (32, 0, 0.0, 0.0)], lap=0.0, fuel=0.0, speed=0.0, tank=0.0),
}
for name, data in files.items():
    open(f"{seed}/{name}", "wb").write(data)
PY

fuzz_run knowledge_file_fuzz "$work/seed" 1024 -runs="$runs"
