#!/usr/bin/env python3
"""Generates the simulated track of the factory test data: 1,216 samples of latitude,
longitude and depth, a slow boat track over a small bay.

The nine fixed rows (the start, the middle and the end of the recording) are kept as they
are; the rows between them are made by a seeded generator:
  - the boat runs from fixed row to fixed row through random turning points inside the
    track's box (four of them on the box's edges, so the box is the track's extent),
    each leg sampled at irregular steps of about 2.65 m;
  - the depth follows a smooth sea bed under the boat, bent so that it meets the fixed
    rows' depths and spans exactly the depth range.
The result is checked (box, depth range, step sizes, no repeated row, the wrap) and the
script fails rather than write a table that breaks them.

usage: gen_testdata.py --out FILE.cpp [--seed N]
"""
import argparse
import math
import random
import sys

COUNT = 1216
LAT_MIN, LAT_MAX = 57.824338, 57.826168
LON_MIN, LON_MAX = 11.622705, 11.625493
DEPTH_MIN, DEPTH_MAX = 7.69, 25.45
STEP_MIN, STEP_MAX = 0.5, 13.8
STEP_MEAN = 2.65

FIXED = {
    0: (57.825268, 11.623562, 19.06),
    1: (57.825267, 11.623548, 19.09),
    2: (57.825265, 11.623531, 19.18),
    600: (57.825711, 11.623424, 19.05),
    601: (57.825697, 11.623408, 19.17),
    602: (57.825687, 11.623402, 19.17),
    1213: (57.825038, 11.623085, 20.37),
    1214: (57.825023, 11.623093, 20.37),
    1215: (57.824998, 11.623105, 20.58),
}

EARTH_RADIUS = 6371000.0
LAT0 = (LAT_MIN + LAT_MAX) / 2
M_PER_DEG_LAT = math.pi * EARTH_RADIUS / 180
M_PER_DEG_LON = M_PER_DEG_LAT * math.cos(math.radians(LAT0))


def to_xy(lat, lon):
    return ((lon - LON_MIN) * M_PER_DEG_LON, (lat - LAT_MIN) * M_PER_DEG_LAT)


def to_latlon(x, y):
    return (LAT_MIN + y / M_PER_DEG_LAT, LON_MIN + x / M_PER_DEG_LON)


def distance(a, b):
    """Metres between two (lat, lon) positions (haversine)."""
    p1, p2 = math.radians(a[0]), math.radians(b[0])
    dp, dl = p2 - p1, math.radians(b[1] - a[1])
    h = math.sin(dp / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * EARTH_RADIUS * math.asin(math.sqrt(h))


WIDTH, HEIGHT = to_xy(LAT_MAX, LON_MAX)


def turning_points(rng, start, end, steps, edges):
    """Points from start to end whose legs add up to about steps x STEP_MEAN metres;
    the edge points given are visited among them."""
    target = steps * STEP_MEAN
    margin = 6.0
    points = [start]
    pending = list(edges)
    rng.shuffle(pending)
    length = 0.0
    while True:
        here = points[-1]
        if pending:
            nxt = pending.pop()
        else:
            nxt = (rng.uniform(margin, WIDTH - margin), rng.uniform(margin, HEIGHT - margin))
        leg = math.dist(here, nxt)
        if not pending and length + leg + math.dist(nxt, end) > target:
            break
        points.append(nxt)
        length += leg
    points.append(end)
    return points


def split_steps(rng, lengths, steps):
    """Whole numbers of steps per leg, at least one each, summing to steps."""
    total = sum(lengths)
    counts = [max(1, round(steps * l / total)) for l in lengths]
    while sum(counts) > steps:
        i = max(range(len(counts)), key=lambda k: counts[k] if counts[k] > 1 else -1)
        counts[i] -= 1
    while sum(counts) < steps:
        i = max(range(len(counts)), key=lambda k: lengths[k] / counts[k])
        counts[i] += 1
    return counts


def leg_samples(rng, a, b, n):
    """n steps from a to b (a excluded, b included) of irregular length with a small
    sideways wander, as a boat drifting along its course."""
    weights = [rng.lognormvariate(0.0, 0.45) for _ in range(n)]
    total = sum(weights)
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    length = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / length, dx / length
    out = []
    run = 0.0
    for i in range(n):
        run += weights[i]
        t = run / total
        side = 0.0 if i == n - 1 else 1.2 * math.sin(math.pi * t) * math.sin(7.0 * t + rng.random())
        x = min(max(ax + dx * t + nx * side, 0.5), WIDTH - 0.5)
        y = min(max(ay + dy * t + ny * side, 0.5), HEIGHT - 0.5)
        out.append((x, y))
    out[-1] = b
    return out


def segment(rng, i0, i1, edges):
    """Positions of rows i0+1 .. i1 (the fixed row i1 last)."""
    start = to_xy(*FIXED[i0][:2])
    end = to_xy(*FIXED[i1][:2])
    steps = i1 - i0
    points = turning_points(rng, start, end, steps, edges)
    lengths = [math.dist(points[k], points[k + 1]) for k in range(len(points) - 1)]
    counts = split_steps(rng, lengths, steps)
    out = []
    for k, n in enumerate(counts):
        out.extend(leg_samples(rng, points[k], points[k + 1], n))
    return out


def sea_bed(rng):
    """A smooth depth field over the box: a sloping floor with a few banks and holes."""
    bumps = [(rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT), rng.uniform(25, 60), rng.uniform(-9, 9))
             for _ in range(6)]
    slope = (rng.uniform(-0.04, 0.04), rng.uniform(-0.04, 0.04))

    def depth(x, y):
        d = 17.0 + slope[0] * (x - WIDTH / 2) + slope[1] * (y - HEIGHT / 2)
        for bx, by, r, h in bumps:
            d += h * math.exp(-((x - bx) ** 2 + (y - by) ** 2) / (2 * r * r))
        return d

    return depth


def depths(rng, xy):
    field = sea_bed(rng)
    raw = [field(x, y) + rng.gauss(0.0, 0.05) for x, y in xy]
    # Bend the series to meet the fixed depths: the misfit at the fixed rows, spread
    # linearly between them.
    fixed = sorted(FIXED)
    misfit = {i: FIXED[i][2] - raw[i] for i in fixed}
    out = list(raw)
    for a, b in zip(fixed, fixed[1:]):
        for i in range(a, b + 1):
            t = (i - a) / (b - a)
            out[i] = raw[i] + misfit[a] * (1 - t) + misfit[b] * t
    # Stretch the depths outside the fixed rows' band so they span the range exactly.
    low_band, high_band = 19.0, 21.0
    lo, hi = min(out), max(out)
    if lo >= low_band or hi <= high_band:
        raise ValueError("sea bed too flat")

    def stretch(d):
        if d < low_band:
            return low_band - (low_band - d) * (low_band - DEPTH_MIN) / (low_band - lo)
        if d > high_band:
            return high_band + (d - high_band) * (DEPTH_MAX - high_band) / (hi - high_band)
        return d

    return [stretch(d) for d in out]


def generate(seed):
    rng = random.Random(seed)
    # Turning points on the four edges of the box: two on each half of the recording.
    edges1 = [(rng.uniform(20, WIDTH - 20), 0.0), (0.0, rng.uniform(20, HEIGHT - 20))]
    edges2 = [(rng.uniform(20, WIDTH - 20), HEIGHT), (WIDTH, rng.uniform(20, HEIGHT - 20))]
    xy = [to_xy(*FIXED[0][:2]), to_xy(*FIXED[1][:2]), to_xy(*FIXED[2][:2])]
    xy += segment(rng, 2, 600, edges1)
    xy += [to_xy(*FIXED[601][:2]), to_xy(*FIXED[602][:2])]
    xy += segment(rng, 602, 1213, edges2)
    xy += [to_xy(*FIXED[1214][:2]), to_xy(*FIXED[1215][:2])]
    assert len(xy) == COUNT
    ds = depths(rng, xy)
    rows = []
    for i, ((x, y), d) in enumerate(zip(xy, ds)):
        if i in FIXED:
            rows.append(FIXED[i])
            continue
        lat, lon = to_latlon(x, y)
        lat = min(max(round(lat, 6), LAT_MIN), LAT_MAX)
        lon = min(max(round(lon, 6), LON_MIN), LON_MAX)
        rows.append((lat, lon, min(max(round(d, 2), DEPTH_MIN), DEPTH_MAX)))
    return rows


def check(rows):
    problems = []
    lats = [r[0] for r in rows]
    lons = [r[1] for r in rows]
    dps = [r[2] for r in rows]
    if (min(lats), max(lats)) != (LAT_MIN, LAT_MAX):
        problems.append(f"latitude {min(lats)}..{max(lats)}")
    if (min(lons), max(lons)) != (LON_MIN, LON_MAX):
        problems.append(f"longitude {min(lons)}..{max(lons)}")
    if (min(dps), max(dps)) != (DEPTH_MIN, DEPTH_MAX):
        problems.append(f"depth {min(dps)}..{max(dps)}")
    steps = [distance(rows[i], rows[i + 1]) for i in range(COUNT - 1)]
    if min(steps) < STEP_MIN or max(steps) > STEP_MAX:
        problems.append(f"steps {min(steps):.2f}..{max(steps):.2f}")
    mean = sum(steps) / len(steps)
    if not 2.5 <= mean <= 2.8:
        problems.append(f"mean step {mean:.2f}")
    if any(rows[i] == rows[i + 1] for i in range(COUNT - 1)):
        problems.append("repeated row")
    for i, row in FIXED.items():
        if rows[i] != row:
            problems.append(f"row {i}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--seed", type=int, default=1216)
    args = parser.parse_args()
    # The first seed from the given one whose track passes every check.
    for seed in range(args.seed, args.seed + 200):
        try:
            rows = generate(seed)
        except ValueError:
            continue
        if not check(rows):
            break
    else:
        sys.exit("gen_testdata: no seed gave a track within its bounds")
    with open(args.out, "w") as f:
        f.write("// Generated by tools/gen_testdata.py (seed %d): do not edit.\n" % seed)
        f.write('#include "factory/testdata_table.h"\n\n')
        f.write("const double g_adTestTrack[TESTDATA_ROWS][3] = {\n")
        for lat, lon, d in rows:
            f.write("    {%.6f, %.6f, %.2f},\n" % (lat, lon, d))
        f.write("};\n")


if __name__ == "__main__":
    main()
