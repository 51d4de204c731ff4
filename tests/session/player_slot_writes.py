#!/usr/bin/env python3
"""Compiles small files that reach a race's player slots through the
session's door, as the multiplayer layer does: each read must compile, and
each write from outside the session must be refused by the compiler (the
slots are handed out as const views; the session's functions change them).

Usage: player_slot_writes.py COMPILER SOURCE_DIR
Prints one line per case that went the wrong way; exits 1 when there is one.
"""
import os
import re
import subprocess
import sys
import tempfile

HEAD = '#include "session/services.h"\n#include <cstring>\nvoid Outside(Race& race) {\n'
TAIL = "\n}\n"

# What other subsystems may do with a slot.
READS = {
    "a field": "int n = race.players[0].descriptor.flags; (void)n;",
    "the car behind the slot": "CarObject* car = race.players[0].car; (void)car;",
    "a slot found by id": "const RacePlayer* slot = FindPlayerById(race, 1); (void)slot;",
    "through the session's functions": 'PlayerSlotRename(race, 0, "Name", nullptr); PlayerSlotSwap(race, 0, 1);',
}

# Writes from outside: each must not compile.
WRITES = {
    "a descriptor field": "race.players[0].descriptor.flags = 1;",
    "a name by copy": 'std::strcpy(race.players[0].descriptor.name, "x");',
    "the car block": "race.players[0].carBlock.setup.rearWing = 9;",
    "the car pointer": "race.players[0].car = nullptr;",
    "a whole slot": "race.players[0] = RacePlayer{};",
    "a slot through a mutable reference": "RacePlayer& slot = race.players[0]; (void)slot;",
    "a slot found by id": "FindPlayerById(race, 1)->descriptor.figure = 2;",
    "the local player": "FindLocalPlayer(race)->descriptor.type = PlayerRemote;",
    "a slot found by name": "FindPlayerByName(race, \"x\")->state = 0;",
}


def check(compiler, source_dir):
    """Compiles every case in one file, one case per line, and answers the
    faults: a read whose line has an error, a write whose line has none."""
    cases = [("reading", what, body) for what, body in READS.items()] + \
            [("writing", what, body) for what, body in WRITES.items()]
    first_line = HEAD.count("\n") + 1
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write(HEAD + "\n".join("{ " + body + " }" for _, _, body in cases) + TAIL)
        path = f.name
    try:
        result = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", "-I", os.path.join(source_dir, "src"), path],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    finally:
        os.unlink(path)
    refused = set()
    for line in result.stdout.splitlines():
        match = re.match(re.escape(path) + r":(\d+):\d+: error:", line)
        if match:
            refused.add(int(match.group(1)) - first_line)
    faults = []
    for index, (kind, what, body) in enumerate(cases):
        if kind == "reading" and index in refused:
            faults.append(f"reading {what} does not compile: {body}")
        if kind == "writing" and index not in refused:
            faults.append(f"writing {what} from outside the session compiles: {body}")
    if any(index < 0 or index >= len(cases) for index in refused):
        faults.append("the session's door itself does not compile:\n" + result.stdout)
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    faults = check(argv[1], argv[2])
    for fault in faults:
        print(fault)
    print(f"player slot writes: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
