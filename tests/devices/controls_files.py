#!/usr/bin/env python3
"""Decodes a controls file (.con) or a calibration file (.clb) from their
written layout alone, and prints one field per line for the tests to
compare: "controls_files.py con FILE" or "controls_files.py clb FILE"."""
import struct
import sys


def decode_controls(data):
    magic, version = data[:6], struct.unpack(">H", data[6:8])[0]
    assert magic == b"QVNCON", magic
    at = 8
    out = [f"version {version}"]
    if version >= 1:
        (turn,) = struct.unpack_from("<f", data, at)
        at += 4
        out.append(f"wheel_turn {turn:g}")
    pedal, clutch, handbrake = struct.unpack_from("<iii", data, at)
    at += 12
    mouse_h, mouse_v, _, _ = struct.unpack_from("<BBBB", data, at)
    at += 4
    dead, ff_device, ff_shift, ff_on = struct.unpack_from("<iiii", data, at)
    at += 16
    out += [f"pedal_mode {pedal}", f"clutch_on_button {clutch}", f"handbrake_on_button {handbrake}",
            f"mouse {mouse_h * 0.1 + 1:g} {mouse_v * 0.1 + 1:g}", f"remove_dead_zones {dead}",
            f"ff_device {ff_device}", f"ff_shift_device {ff_shift}", f"force_feedback {ff_on}"]
    (count,) = struct.unpack_from("<i", data, at)
    at += 4
    for i in range(count):
        button, key = struct.unpack_from("<hh", data, at)
        at += 4
        out.append(f"control {i} {button} {key}")
    (count,) = struct.unpack_from("<i", data, at)
    at += 4
    for i in range(count):
        axis, option = struct.unpack_from("<hh", data, at)
        at += 4
        out.append(f"axis {i} {axis} {option}")
    assert at == len(data), (at, len(data))
    return out


def decode_calibration(data):
    assert data[:6] == b"ZKCALI", data[:6]
    out = [f"version {struct.unpack('>H', data[6:8])[0]}"]
    (lock,) = struct.unpack_from("<i", data, 8)
    out.append(f"lock {lock}")
    for i in range(64):
        low, high = struct.unpack_from("<hh", data, 12 + i * 4)
        out.append(f"range {i} {low} {high}")
    assert len(data) == 12 + 64 * 4, len(data)
    return out


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    print("\n".join(decode_controls(data) if kind == "con" else decode_calibration(data)))
