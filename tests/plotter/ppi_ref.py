#!/usr/bin/env python3
"""Independent models of the plan position indicator's raster and scaling.

value FRAME POINTS OUT: bilinear interpolation between cell centres with the
edge cells held (numpy, float64) over a frame of little-endian float32
[rows][cols] with a header line "rows cols aperture_deg max_range"; points are
float64 pairs (azimuth scale value, radius); OUT gets float64 results, NaN
outside the radius interval or the sector.

intensity SCRIPT: one step per line "followsMax dataMin dataMax" (ints); prints
"min max countMin countMax emitted" after each step, computed in float32 as the
plot's automatic scaling does.

zoom LAT D [LAT D ...]: per pair the web-map zoom level from Web Mercator
metres per pixel (pyproj, EPSG:3857) matching D metres per 100 pixels, one
line each.
"""
import math
import sys

import numpy as np


def value(frame_path, points_path, out_path):
    with open(frame_path, "rb") as f:
        header = f.readline().split()
        rows, cols = int(header[0]), int(header[1])
        aperture, max_range = float(header[2]), float(header[3])
        frame = np.frombuffer(f.read(), dtype="<f4").astype(np.float64).reshape(rows, cols)
    pts = np.fromfile(points_path, dtype="<f8").reshape(-1, 2)
    az, rad = pts[:, 0], pts[:, 1]
    half = math.radians(aperture) / 2.0
    lo, hi = math.pi - half, math.pi + half
    phi = 2.0 * math.pi - az
    # Positions in cell-centre units.
    u = rad / (max_range / rows) - 0.5
    w = (phi - lo) / ((hi - lo) / cols) - 0.5
    i0 = np.floor(u)
    j0 = np.floor(w)
    t = u - i0
    s = w - j0
    i0c = np.clip(i0, 0, rows - 1).astype(int)
    i1c = np.clip(i0 + 1, 0, rows - 1).astype(int)
    j0c = np.clip(j0, 0, cols - 1).astype(int)
    j1c = np.clip(j0 + 1, 0, cols - 1).astype(int)
    # Outside the edge centres the edge value holds in that direction.
    t = np.where(i0 < 0, 0.0, np.where(i0 + 1 > rows - 1, 0.0, t))
    s = np.where(j0 < 0, 0.0, np.where(j0 + 1 > cols - 1, 0.0, s))
    v = ((1 - t) * ((1 - s) * frame[i0c, j0c] + s * frame[i0c, j1c]) +
         t * ((1 - s) * frame[i1c, j0c] + s * frame[i1c, j1c]))
    outside = (rad < 0) | (rad > max_range) | (phi < lo) | (phi > hi)
    v = np.where(outside, np.nan, v)
    v.astype("<f8").tofile(out_path)


def intensity(script_path):
    f32 = np.float32
    imin, imax, cmin, cmax, thr = 10000, -10000, 5, 5, 4
    for line in open(script_path):
        if not line.strip():
            continue
        follows, dmin, dmax = (int(x) for x in line.split())
        with np.errstate(divide="ignore", invalid="ignore"):
            rel_max = f32(dmax - imax) / max(f32(imax), f32(dmax))
            rel_min = f32(dmin - imin) / abs(max(f32(imin), f32(dmin)))
        cmax = cmax + 1 if (dmax > imax or rel_max < f32(-0.3)) else 0
        cmin = cmin + 1 if (dmin < imin or rel_min < f32(0.3)) else 0
        emitted = 0
        if cmax > thr:
            imax, cmax = dmax, 0
            if follows:
                imin = int(f32(imax) * f32(0.3))
            emitted += 1
        if cmin > thr and not follows:
            imin, cmin = dmin, 0
            emitted += 1
        print(imin, imax, cmin, cmax, emitted)


def zoom(pairs):
    from pyproj import Transformer
    tr = Transformer.from_crs("EPSG:4326", "EPSG:3857", always_xy=True)
    for lat, d in pairs:
        zoom_one(tr, lat, d)


def zoom_one(tr, lat, d):
    # Metres of the projection per metre on the ground at this latitude:
    # one kilometre east, measured in projected metres.
    x0, _ = tr.transform(0.0, lat)
    x1, _ = tr.transform(1e-3, lat)
    projected_per_degree = (x1 - x0) / 1e-3
    # Ground metres per degree of longitude at this latitude on the sphere
    # the projection uses (radius 6378137 m).
    ground_per_degree = math.cos(math.radians(lat)) * 2 * math.pi * 6378137.0 / 360.0
    mpp_ground = d / 100.0
    # Projected metres per pixel; a tile of 256 pixels spans 2 pi R / 2^z.
    mpp_projected = mpp_ground * projected_per_degree / ground_per_degree
    z = math.log2(2 * math.pi * 6378137.0 / (256.0 * mpp_projected))
    print("%.9f" % z)


if __name__ == "__main__":
    if sys.argv[1] == "value":
        value(*sys.argv[2:5])
    elif sys.argv[1] == "intensity":
        intensity(sys.argv[2])
    elif sys.argv[1] == "zoom":
        vals = [float(v) for v in sys.argv[2:]]
        zoom(list(zip(vals[0::2], vals[1::2])))
