#!/usr/bin/env python3
"""The silhouette of a car computed independently of the game: the body
model is decoded from its model file with struct (points, triangles and
their mirrored twins), the triangles of one level of detail and the wheels
(solid cylinders) are placed by the car's position, seen through a look-at
camera and filled with numpy; the picture the game drew (a BMP read with
Pillow) is compared with it, car or not car, pixel by pixel.

Each line of the manifest (argument 1) is
  picture model level carX carY carZ eyeX eyeY eyeZ fovTangent background
  wheelCount [centreX centreY centreZ radius halfWidth]...
(background as six hex digits rrggbb; wheel places in the car's axes).
Prints one line per picture: the share of pixels that agree, in the box
round both silhouettes, leaving out the pixels within two of the
computed silhouette's edge; and the pixel counts of the computed and the
drawn silhouette."""
import struct
import sys

import numpy as np
from PIL import Image

TWIN_BIT = 0x8000
INDEX_MASK = 0x3FFF
SYMMETRIC = 0x01
NO_GROUP_WORDS = 0x40


def skip_model(data, at, version, with_part_names):
    """The offset after one record and its sub-models."""
    flags, _kind, _side, levels, groups = struct.unpack_from("<HBBHH", data, at + 16)
    at += 24 + 4 * levels
    points, triangles, subs, _ = struct.unpack_from("<HHHH", data, at)
    at += 8 + 8 + 12
    rows, columns = struct.unpack_from("<HH", data, at)
    at += 4 + 16 * rows * columns
    at += 16 * points + 12 * triangles
    if not flags & NO_GROUP_WORDS:
        at += 4 * groups
    for size in (20, 24, 44):
        (count,) = struct.unpack_from("<i", data, at)
        at += 4 + size * count
    if with_part_names and version >= 249:
        at += 256
    for _ in range(subs):
        at = skip_model(data, at, version, False)
    return at


BODIES = {}


def read_body(path, level):
    if (path, level) not in BODIES:
        BODIES[(path, level)] = decode_body(path, level)
    return BODIES[(path, level)]


def decode_body(path, level):
    """The top record's triangles of the level as an (n, 3, 3) array in
    metres, mirrored twins and symmetric copies included."""
    data = open(path, "rb").read()
    if data[:6] != b"ZKEOBJ":
        sys.exit("not a model file: " + path)
    at = 8
    _flags, _kind, _side, levels, _groups = struct.unpack_from("<HBBHH", data, at + 16)
    at += 24 + 4 * levels
    points, triangles, _subs, _ = struct.unpack_from("<HHHH", data, at)
    at += 8 + 8 + 12
    rows, columns = struct.unpack_from("<HH", data, at)
    at += 4 + 16 * rows * columns
    positions = np.zeros((points, 3))
    for i in range(points):
        x, y, z = struct.unpack_from("<iii", data, at + 16 * i + 4)
        positions[i] = (x / 65536.0, y / 65536.0, z / 65536.0)
    at += 16 * points
    out = []
    for i in range(triangles):
        flags, _part, _column, _smooth, tri_level, _group, a, b, c = struct.unpack_from(
            "<BBBBbBHHH", data, at + 12 * i)
        if tri_level != level:
            continue
        corners = []
        for ref in (a, b, c):
            p = positions[ref & INDEX_MASK].copy()
            if ref & TWIN_BIT:
                p[0] = -p[0]
            corners.append(p)
        out.append(corners)
        if flags & SYMMETRIC:
            out.append([np.array([-p[0], p[1], p[2]]) for p in corners])
    return np.array(out).reshape(-1, 3, 3)


def cylinder(centre, radius, half_width, sides=32):
    """A solid wheel about the x axis as triangles."""
    angles = np.linspace(0, 2 * np.pi, sides, endpoint=False)
    ring = np.stack([np.zeros(sides), radius * np.cos(angles), radius * np.sin(angles)], axis=1)
    left = ring + np.array([-half_width, 0, 0]) + centre
    right = ring + np.array([half_width, 0, 0]) + centre
    tris = []
    for i in range(sides):
        j = (i + 1) % sides
        tris += [[left[i], left[j], right[j]], [left[i], right[j], right[i]],
                 [left[i], left[j], left.mean(axis=0)], [right[i], right[j], right.mean(axis=0)]]
    return np.array(tris)


def project(points, eye, target, fov_tangent, width, height):
    """Pixel x, y and depth of world points for a camera at eye looking at
    target with world up z; the view is fov_tangent wide at unit depth."""
    forward = target - eye
    forward /= np.linalg.norm(forward)
    right = np.cross(forward, [0.0, 0.0, 1.0])
    right /= np.linalg.norm(right)
    up = np.cross(right, forward)
    rel = points - eye
    qx, qy, qz = rel @ right, rel @ up, rel @ forward
    half = qz * fov_tangent / 2
    x = qx / half
    y = -qy / half * (width / height)
    return (x + 1) / 2 * width, (y + 1) / 2 * height, qz


def fill(triangles, eye, target, fov_tangent, width, height):
    mask = np.zeros((height, width), dtype=bool)
    flat = triangles.reshape(-1, 3)
    px, py, depth = project(flat, eye, target, fov_tangent, width, height)
    px, py, depth = px.reshape(-1, 3), py.reshape(-1, 3), depth.reshape(-1, 3)
    for k in range(len(triangles)):
        if (depth[k] <= 0.01).any():
            continue
        xs, ys = px[k], py[k]
        x0, x1 = max(int(np.floor(xs.min())), 0), min(int(np.ceil(xs.max())), width - 1)
        y0, y1 = max(int(np.floor(ys.min())), 0), min(int(np.ceil(ys.max())), height - 1)
        if x0 > x1 or y0 > y1:
            continue
        gx = np.arange(x0, x1 + 1)[None, :] + 0.5
        gy = np.arange(y0, y1 + 1)[:, None] + 0.5
        area = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (ys[1] - ys[0]) * (xs[2] - xs[0])
        if area == 0:
            continue
        e = []
        for i in range(3):
            j = (i + 1) % 3
            e.append((xs[j] - xs[i]) * (gy - ys[i]) - (ys[j] - ys[i]) * (gx - xs[i]))
        inside = (e[0] >= 0) & (e[1] >= 0) & (e[2] >= 0) if area > 0 else (e[0] <= 0) & (e[1] <= 0) & (e[2] <= 0)
        mask[y0:y1 + 1, x0:x1 + 1] |= inside
    return mask


def near_edge(mask, reach):
    """Pixels within reach of a pixel whose neighbour differs."""
    edge = np.zeros_like(mask)
    edge[:, 1:] |= mask[:, 1:] != mask[:, :-1]
    edge[:, :-1] |= mask[:, 1:] != mask[:, :-1]
    edge[1:, :] |= mask[1:, :] != mask[:-1, :]
    edge[:-1, :] |= mask[1:, :] != mask[:-1, :]
    grown = edge.copy()
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            grown |= np.roll(np.roll(edge, dy, axis=0), dx, axis=1)
    return grown


def compare(line):
    f = line.split()
    picture, model, level = f[0], f[1], int(f[2])
    car = np.array([float(v) for v in f[3:6]])
    eye = np.array([float(v) for v in f[6:9]])
    fov_tangent = float(f[9])
    background = tuple(int(f[10][i:i + 2], 16) for i in (0, 2, 4))
    wheels = int(f[11])
    image = np.asarray(Image.open(picture).convert("RGB"))
    height, width = image.shape[:2]
    drawn = (image != np.array(background, dtype=np.uint8)).any(axis=2)
    triangles = [read_body(model, level)]
    for w in range(wheels):
        v = [float(x) for x in f[12 + 5 * w:17 + 5 * w]]
        triangles.append(cylinder(np.array(v[:3]), v[3], v[4]))
    world = np.concatenate(triangles) + car
    computed = fill(world, eye, car, fov_tangent, width, height)
    both = drawn | computed
    if not both.any():
        return 0.0, 0, 0
    ys, xs = np.nonzero(both)
    y0, y1 = max(ys.min() - 4, 0), min(ys.max() + 5, height)
    x0, x1 = max(xs.min() - 4, 0), min(xs.max() + 5, width)
    drawn, computed = drawn[y0:y1, x0:x1], computed[y0:y1, x0:x1]
    counted = ~near_edge(computed, 2)
    agree = (drawn == computed) & counted
    return agree.sum() / max(counted.sum(), 1), int(computed.sum()), int(drawn.sum())


for entry in open(sys.argv[1]).read().splitlines():
    if entry.strip():
        print("%.4f %d %d" % compare(entry))
