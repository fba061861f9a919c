#!/usr/bin/env python3
"""Models of the decision plot's arrays.

surface MAP OUT rows cols res_r res_az: the rating surface's item positions
(x = j * res_az, y = map[i][j], z = i * res_r) in float32 from a little-endian
float32 map [rows][cols]; written as float32 triples row by row.

area rows cols R A x y: the cells of the area of interest around cell
(x = range cell, y = azimuth cell), one "r c" line each in drawing order:
extents taken by magnitude and at most the map, columns from
round(y - A/2) to round(y + A/2) (exclusive, at most one turn) wrapped around
the azimuth, rows from max(0, round(x - R/2)) to
min(rows - 1, round(x + R/2)) (exclusive), halves rounded away from zero.
"""
import math
import sys

import numpy as np


def rnd(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def surface(map_path, out_path, rows, cols, res_r, res_az):
    m = np.fromfile(map_path, dtype="<f4").reshape(rows, cols)
    j = np.arange(cols, dtype=np.float32)[None, :].repeat(rows, 0)
    i = np.arange(rows, dtype=np.float32)[:, None].repeat(cols, 1)
    out = np.stack([j * np.float32(res_az), m, i * np.float32(res_r)], axis=-1).astype("<f4")
    out.tofile(out_path)


def area(rows, cols, R, A, x, y):
    R = min(abs(R), rows)
    A = min(abs(A), cols)
    c0 = rnd(y - A / 2.0)
    c1 = min(rnd(y + A / 2.0), c0 + cols)
    r0 = max(0, rnd(x - R / 2.0))
    r1 = min(rows - 1, rnd(x + R / 2.0))
    for r in range(r0, r1):
        for k in range(c1 - c0):
            print(r, (c0 + k) % cols)


if __name__ == "__main__":
    if sys.argv[1] == "surface":
        surface(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7]))
    else:
        area(*(int(v) for v in sys.argv[2:8]))
