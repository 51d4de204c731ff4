#!/usr/bin/env python3
"""Decodes layout files with struct, independently of the game's reader.

A layout file is an 8-byte header (the six letters "QVNLYT" and the version,
high byte first), a signed 16-bit little-endian record count, a lap count
byte, a flags byte (bit 0: current scale) and then 8-byte records: x and y
(signed 16-bit, 1/16 m), z (signed byte, 1/4 m), flags, kind and heading.
Kind 255 is a circle; flags bit 7 on kind 0 makes a route marker, whose
flags bits 0-1 are its type (0 finish line, 1-3 checkpoint) and bits 2-5 its
half-width in metres (0: the start position).

Usage: layout_reference.py [--course] FILE_OR_FOLDER...
Prints, per file, a line "<name> <count> <laps> <flags>" and one line per
record "x y z flags kind heading". With --course each file must also hold a
course that times laps: one start position, a finish line and checkpoints
1 to n without a gap. Exits with 1 on the first file that breaks the format
or the course rule."""
import os
import struct
import sys

HEADER = struct.Struct(">6sH")
BODY_HEAD = struct.Struct("<hBB")
RECORD = struct.Struct("<hhbBBB")
MARKER, CIRCLE = 0, 255


def decode(path):
    data = open(path, "rb").read()
    if len(data) < HEADER.size + BODY_HEAD.size:
        raise ValueError("shorter than the header")
    magic, version = HEADER.unpack_from(data, 0)
    if magic != b"QVNLYT":
        raise ValueError("magic %r" % magic)
    if not 246 <= version <= 251:
        raise ValueError("version %d" % version)
    count, laps, flags = BODY_HEAD.unpack_from(data, HEADER.size)
    if count < 0 or len(data) != HEADER.size + BODY_HEAD.size + RECORD.size * count:
        raise ValueError("count %d for %d bytes" % (count, len(data)))
    if not flags & 1:
        raise ValueError("flags %d without the current scale" % flags)
    if not 1 <= laps <= 190:
        raise ValueError("lap count %d" % laps)
    first = HEADER.size + BODY_HEAD.size
    records = [RECORD.unpack_from(data, first + RECORD.size * i) for i in range(count)]
    return laps, flags, records


def check_course(records):
    starts, gates = 0, set()
    for _x, _y, _z, flags, kind, _heading in records:
        if kind != MARKER or not flags & 0x80:
            continue
        half_width, gate = flags >> 2 & 0x0F, flags & 0x03
        if half_width == 0:
            starts += 1
        elif gate in gates:
            raise ValueError("gate %d twice" % gate)
        else:
            gates.add(gate)
    if starts != 1:
        raise ValueError("%d start positions" % starts)
    if 0 not in gates:
        raise ValueError("no finish line")
    checkpoints = sorted(gates - {0})
    if not checkpoints or checkpoints != list(range(1, len(checkpoints) + 1)):
        raise ValueError("checkpoints %s" % checkpoints)


def main(arguments):
    course = "--course" in arguments
    paths = []
    for argument in (a for a in arguments if a != "--course"):
        if os.path.isdir(argument):
            paths += sorted(os.path.join(argument, n) for n in os.listdir(argument) if n.endswith(".lyt"))
        else:
            paths.append(argument)
    if not paths:
        print("no layout files")
        return 1
    for path in paths:
        try:
            laps, flags, records = decode(path)
            if course:
                check_course(records)
        except (ValueError, struct.error) as fault:
            print("%s: %s" % (path, fault))
            return 1
        print("%s %d %d %d" % (os.path.basename(path)[:-4], len(records), laps, flags))
        for record in records:
            print("%d %d %d %d %d %d" % record)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
