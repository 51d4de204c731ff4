#!/usr/bin/env python3
"""A point-mass lap of a car round a racing route, from outside the program.

The route is the headless race's --route file: per node the centre, the
direction, the road's edges and the ground's height at both edges. The car
is its road-test table line (the vehicle tests' road test prints it): mass
and power, 0-100 and 0-200 km/h, top speed, the stop from 100 km/h with the
brake help, the steady cornering limit on circles of 50 m and 150 m and the
cornering drag: on those circles the road test measures how much more the
tyres pull along their rolling directions than they push the car along its
travel (their side forces' share against the travel at their slip angles),
and prints it over the side force at the cornering limit, fitted as growing
with the share of the limit in use (a table without it reads as no drag).

The lap:
- the line: a minimum-curvature line inside the road's edges, less the
  car's half width and a margin, found by relaxing the second differences of
  the line's points node by node;
- the cornering limit: the grip of the two circles, rising with speed as
  downforce makes it (linear in the speed squared between them and beyond),
  on a banked road by the slope law a = g (G + t) / (1 - mu t), t the bank's
  slope into the bend and mu the grip without downforce;
- braking: the stop from 100 km/h's deceleration, rising with the grip;
- driving: the engine's power at the wheels over the speed against the drag
  that holds the car at its top speed, within a traction limit fitted to
  its 0-100 km/h time, less the cornering drag in bends: the tyres' side
  force times the drag figure times the share of their grip it uses;
- the grade: the slope's share of the weight along the line;
- braking and driving share the grip with cornering on a friction circle.
A flying lap on a closed route; a standing one on an open route.

  ai_lap_estimate.py ROUTE ROADTEST_TABLE CODE...  prints "CODE seconds" per car
"""
import math
import re
import sys

G = 9.81
HALF_WIDTH = 1.0  # m of the car either side of the line
MARGIN = 0.3      # m kept from the road's edge


def read_route(name):
    with open(name) as f:
        head = f.readline().split()
        closed = int(head[3]) == 1
        nodes = [tuple(float(v) for v in line.split()) for line in f if line.strip()]
    return nodes, closed


def read_car(table, code):
    """The road test's figures of the car: its line starts with its code."""
    with open(table) as f:
        for line in f:
            if not line.startswith(code + " "):
                continue
            cells = line.replace("|", " | ").split("|")
            head = cells[0].split()
            value = lambda cell: float(re.match(r"\s*(-?[0-9.]+)", cell).group(1))
            fig = {
                "mass": float(head[1]), "power": float(head[2]) * 1000,
                "to100": value(cells[1]), "to200": value(cells[2]), "top": value(cells[4]) / 3.6,
                "brake100": value(cells[5]), "skid50": value(cells[7]), "skid150": value(cells[8]),
                "drag": max(0.0, value(cells[10])) if len(cells) > 10 else 0.0,
            }
            return fig
    raise SystemExit(f"no road-test line for {code} in {table}")


def racing_line(nodes, closed):
    """Lateral offsets (right positive) of a minimum-curvature line."""
    n = len(nodes)
    cx = [p[0] for p in nodes]
    cy = [p[1] for p in nodes]
    # Right of the direction: (dir.y, -dir.x).
    nx = [p[4] for p in nodes]
    ny = [-p[3] for p in nodes]
    low = [p[5] + HALF_WIDTH + MARGIN for p in nodes]
    high = [p[6] - HALF_WIDTH - MARGIN for p in nodes]
    a = [0.0 if lo <= 0 <= hi else (lo + hi) / 2 for lo, hi in zip(low, high)]
    px = [cx[i] + a[i] * nx[i] for i in range(n)]
    py = [cy[i] + a[i] * ny[i] for i in range(n)]
    idx = (lambda i: i % n) if closed else (lambda i: min(max(i, 0), n - 1))
    first, last = (0, n) if closed else (2, n - 2)
    for sweep in range(3000):
        moved = 0.0
        for i in range(first, last):
            im2, im1, ip1, ip2 = idx(i - 2), idx(i - 1), idx(i + 1), idx(i + 2)
            # The point that makes the three second differences it enters
            # smallest, then its offset on its own cross line, over-relaxed.
            tx = (4 * (px[im1] + px[ip1]) - (px[im2] + px[ip2])) / 6
            ty = (4 * (py[im1] + py[ip1]) - (py[im2] + py[ip2])) / 6
            want = (tx - cx[i]) * nx[i] + (ty - cy[i]) * ny[i]
            new = a[i] + 1.7 * (want - a[i])
            new = min(max(new, low[i]), high[i]) if low[i] <= high[i] else (low[i] + high[i]) / 2
            moved = max(moved, abs(new - a[i]))
            a[i] = new
            px[i] = cx[i] + new * nx[i]
            py[i] = cy[i] + new * ny[i]
        if moved < 0.0005:
            break
    return a, px, py


def lap_time(nodes, closed, line, car):
    n = len(nodes)
    a, px, py = line
    nxt = lambda i: (i + 1) % n
    prv = lambda i: (i - 1) % n
    seg = [math.hypot(px[nxt(i)] - px[i], py[nxt(i)] - py[i]) for i in range(n)]
    curv, bank, grade = [0.0] * n, [0.0] * n, [0.0] * n
    for i in range(n):
        if not closed and (i == 0 or i == n - 1):
            continue
        ax, ay, bx, by, cx, cy = px[prv(i)], py[prv(i)], px[i], py[i], px[nxt(i)], py[nxt(i)]
        cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
        la, lb, lc = math.hypot(bx - ax, by - ay), math.hypot(cx - bx, cy - by), math.hypot(cx - ax, cy - ay)
        curv[i] = 2 * cross / (la * lb * lc) if la * lb * lc > 0 else 0.0  # left positive
        p = nodes[i]
        width = p[6] - p[5]
        # The left edge higher leans the road into a right-hand bend.
        slope = (p[7] - p[8]) / width if width > 0 else 0.0
        bank[i] = -slope if curv[i] > 0 else slope
        rise = nodes[nxt(i)][2] - nodes[prv(i)][2]
        run = seg[i] + seg[prv(i)]
        grade[i] = rise / run if run > 0 else 0.0
    v50 = math.sqrt(car["skid50"] * G * 50)
    v150 = math.sqrt(car["skid150"] * G * 150)
    rise = (car["skid150"] - car["skid50"]) / (v150 ** 2 - v50 ** 2) if v150 > v50 else 0.0
    mu = min(car["skid50"], car["skid150"])

    def grip(v):  # g, level road
        return max(mu, car["skid50"] + rise * (v * v - v50 * v50))

    def lateral_limit(i, v):  # m/s^2
        t = bank[i]
        return G * (grip(v) + t) / max(0.2, 1 - mu * t)

    v100 = 100 / 3.6
    brake0 = v100 ** 2 / (2 * car["brake100"])

    def brake(v):
        return brake0 * grip(v) / grip(v100)

    # The engine: power at the wheels p (W/kg) and drag c (1/m) with
    # p / top = c top^2, and a traction limit fitted to 0-100 km/h; p from
    # 100-200 km/h when the car reaches 200, else the power less 15 %.
    top = car["top"]

    def accel(v, p, traction):
        return min(traction, p / max(v, 1.0)) - p / top ** 3 * v * v

    def time_to(v_end, p, traction, v0=0.0):
        t, v, dt = 0.0, v0, 0.01
        while v < v_end:
            acc = accel(v, p, traction)
            if acc <= 0.01:
                return 1e9
            v += acc * dt
            t += dt
        return t

    def fit(lo, hi, f, target, rising):
        for _ in range(40):
            mid = (lo + hi) / 2
            if (f(mid) > target) == rising:
                hi = mid
            else:
                lo = mid
        return (lo + hi) / 2

    p = car["power"] * 0.85 / car["mass"]
    if car["to200"] > 0 and car["to100"] > 0:
        interval = car["to200"] - car["to100"]
        p = fit(10, 2000, lambda q: -time_to(200 / 3.6, q, 1e9, v100), -interval, True)
    traction = fit(1, 40, lambda q: -time_to(v100, p, q), -car["to100"], True) if car["to100"] > 0 else G

    vmax = [top] * n
    for i in range(n):
        k = abs(curv[i])
        if k < 1e-6:
            continue
        v = math.sqrt(lateral_limit(i, 0) / k)
        for _ in range(30):
            v = min(top, math.sqrt(lateral_limit(i, v) / k))
        vmax[i] = v
    if not closed:
        vmax[0] = 0.0

    def cornering_drag(i, v):  # m/s^2 against the travel
        need = v * v * abs(curv[i])
        t = bank[i]
        # The tyres carry what the bank does not, on the load the bank and
        # the turn press them with.
        side = abs(need - G * t)
        use = min(1.0, side / (grip(v) * (G + need * t))) if G + need * t > 0 else 1.0
        return car["drag"] * use * side

    def share_left(i, v):
        need = v * v * abs(curv[i])
        have = lateral_limit(i, v)
        return math.sqrt(max(0.0, 1 - min(1.0, need / have) ** 2))

    # Forward (driving) and backward (braking) passes; a closed route goes
    # round twice from its slowest node so that both ends meet.
    start = min(range(n), key=lambda i: vmax[i]) if closed else 0
    rounds = 2 if closed else 1
    v = vmax[:]
    for step in range(rounds * n):
        i = (start + step) % n if closed else step
        j = nxt(i)
        if not closed and j == 0:
            break
        acc = accel(v[i], p, traction * share_left(i, v[i])) - G * grade[i] - cornering_drag(i, v[i])
        reach = math.sqrt(max(0.0, v[i] ** 2 + 2 * acc * seg[i]))
        v[j] = min(v[j], reach)
    for step in range(rounds * n):
        i = (start - step) % n if closed else n - 1 - step
        h = prv(i)
        if not closed and i == 0:
            break
        dec = brake(v[i]) * share_left(i, v[i]) + G * grade[i]
        reach = math.sqrt(max(0.0, v[i] ** 2 + 2 * max(dec, 0.1) * seg[h]))
        v[h] = min(v[h], reach)
    spans = n if closed else n - 1
    return sum(2 * seg[i] / (v[i] + v[nxt(i)]) for i in range(spans) if v[i] + v[nxt(i)] > 0)


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    nodes, closed = read_route(sys.argv[1])
    line = racing_line(nodes, closed)
    for code in sys.argv[3:]:
        print(f"{code} {lap_time(nodes, closed, line, read_car(sys.argv[2], code)):.2f}")


if __name__ == "__main__":
    main()
