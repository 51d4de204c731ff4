#!/usr/bin/env python3
"""Checks the world viewer's road pictures against the road projected here
with numpy alone: for every view listed in views.txt (name, configuration,
eye, forward direction, width, height, width factor) the road's quads of
its configuration (<configuration>_road.txt, four corners in metres) are
projected with the view's camera and perspective, clipped at the near
plane and rasterised at pixel centres. Outside a 2-pixel border around
the reference road's edges, the picture's drawn (non-black) pixels must
agree with the reference on at least 95 % of the pixels, and above the
projected horizon nothing but the road may be drawn (the sky stays the
background there); from a grid place the road fills a tenth of the
picture at least. Prints one line per view; exits 1 when a view fails."""
import struct
import sys

import numpy as np

NEAR_SCALE = 0.25
BORDER = 2
AGREEMENT = 0.95


def read_bmp(path):
    with open(path, 'rb') as f:
        data = f.read()
    offset, = struct.unpack_from('<I', data, 10)
    width, height, _, bits = struct.unpack_from('<iiHH', data, 18)
    step = (width * bits // 8 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        at = offset + y * step
        row = np.frombuffer(data[at:at + width * bits // 8], dtype=np.uint8).reshape(width, bits // 8)
        rows.append(row[:, :3])
    image = np.stack(rows)
    if height > 0:
        image = image[::-1]
    return image


def camera(eye, forward):
    f = np.array(forward, float)
    b = -f / np.linalg.norm(f)
    g = np.hypot(b[0], b[1])
    right = np.array([-b[1], b[0], 0.0]) / g
    up = np.array([-b[0] * b[2], -b[1] * b[2], g * g]) / g
    return np.array(eye, float), right, up, -b


def project(points, cam, factor, width, height):
    eye, right, up, fwd = cam
    rel = points - eye
    x, y, z = rel @ right, rel @ up, rel @ fwd
    return x, y, z


def clip_near(poly, near):
    out = []
    n = len(poly)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        ina, inb = a[2] >= near, b[2] >= near
        if ina:
            out.append(a)
        if ina != inb:
            t = (near - a[2]) / (b[2] - a[2])
            out.append(a + t * (b - a))
    return out


def rasterise(quads, cam, factor, width, height):
    mask = np.zeros((height, width), bool)
    near = NEAR_SCALE / factor
    aspect = width / height
    px = np.arange(width) + 0.5
    py = np.arange(height) + 0.5
    for quad in quads:
        x, y, z = project(quad, cam, factor, width, height)
        poly = clip_near([np.array(v) for v in zip(x, y, z)], near)
        if len(poly) < 3:
            continue
        sx = np.array([(p[0] / (p[2] * factor / 2) + 1) * width / 2 for p in poly])
        sy = np.array([(-p[1] / (p[2] * factor / 2) * aspect + 1) * height / 2 for p in poly])
        x0, x1 = max(int(np.floor(sx.min())), 0), min(int(np.ceil(sx.max())), width)
        y0, y1 = max(int(np.floor(sy.min())), 0), min(int(np.ceil(sy.max())), height)
        if x0 >= x1 or y0 >= y1:
            continue
        gx, gy = np.meshgrid(px[x0:x1], py[y0:y1])
        inside_pos = np.ones(gx.shape, bool)
        inside_neg = np.ones(gx.shape, bool)
        n = len(sx)
        for i in range(n):
            ax, ay, bx, by = sx[i], sy[i], sx[(i + 1) % n], sy[(i + 1) % n]
            side = (bx - ax) * (gy - ay) - (by - ay) * (gx - ax)
            inside_pos &= side >= 0
            inside_neg &= side <= 0
        mask[y0:y1, x0:x1] |= inside_pos | inside_neg
    return mask


def near_edge(mask):
    """Pixels within BORDER pixels of a change in the mask."""
    edge = np.zeros_like(mask)
    for dy in range(-BORDER, BORDER + 1):
        for dx in range(-BORDER, BORDER + 1):
            shifted = np.roll(np.roll(mask, dy, 0), dx, 1)
            edge |= shifted != mask
    edge[:BORDER, :] = edge[-BORDER:, :] = True
    edge[:, :BORDER] = edge[:, -BORDER:] = True
    return edge


def horizon_rows(cam, factor, width, height):
    """Per column, the row of the horizon (points far away on level ground)."""
    eye, right, up, fwd = cam
    aspect = width / height
    rows = np.full(width, -1.0)
    for column in range(width):
        sx = (column + 0.5) / width * 2 - 1
        # The level direction seen in this column: right * sx * factor / 2 + forward, made level.
        d = fwd + right * sx * factor / 2
        d = np.array([d[0], d[1], 0.0])
        if np.linalg.norm(d) == 0:
            continue
        x, y, z = d @ right, d @ up, d @ fwd
        if z <= 0:
            continue
        rows[column] = (-y / (z * factor / 2) * aspect + 1) * height / 2
    return rows


def main(folder):
    views = [line.split() for line in open(folder + '/views.txt') if line.strip()]
    roads = {}
    failed = 0
    for v in views:
        name, config = v[0], v[1]
        eye = [float(t) for t in v[2:5]]
        forward = [float(t) for t in v[5:8]]
        width, height, factor = int(v[8]), int(v[9]), float(v[10])
        if config not in roads:
            values = np.loadtxt(folder + '/' + config + '_road.txt', ndmin=2)
            roads[config] = values.reshape(-1, 4, 3)
        picture = read_bmp(folder + '/' + name + '.bmp')
        drawn = picture.max(axis=2) > 8
        cam = camera(eye, forward)
        reference = rasterise(roads[config], cam, factor, width, height)
        counted = ~near_edge(reference)
        agree = (drawn == reference)[counted].mean() if counted.any() else 1.0
        rows = horizon_rows(cam, factor, width, height)
        above = np.zeros_like(drawn)
        for column in range(width):
            limit = int(np.floor(rows[column])) - BORDER
            if limit > 0:
                above[:limit, column] = True
        sky_fault = (drawn & above & ~reference & counted).mean() if above.any() else 0.0
        ok = agree >= AGREEMENT and sky_fault <= 1 - AGREEMENT
        # From its grid place a car sees its road.
        if name.endswith('_grid') and reference.mean() < 0.1:
            ok = False
        failed += not ok
        print('%s reference %.3f drawn %.3f agreement %.4f above-horizon drawn %.4f %s' %
              (name, reference.mean(), drawn.mean(), agree, sky_fault, 'ok' if ok else 'FAILED'))
    return 1 if failed or not views else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
