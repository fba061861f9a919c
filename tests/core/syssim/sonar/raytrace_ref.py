# Image-source model of an isovelocity box (numpy, float64): the paths from
# S to E with up to four wall and up to four surface/bottom reflections.
#   images <dir> X Y Z c sx sy sz ex ey ez
# writes paths.txt, one line per path:
#   bottom surface east west north south time length g theta_deg
#   grazing_vertical_deg grazing_x_walls_deg grazing_y_walls_deg
import sys
import numpy as np

folder = sys.argv[2]
X, Y, Z, c = (float(v) for v in sys.argv[3:7])
S = np.array([float(v) for v in sys.argv[7:10]])
E = np.array([float(v) for v in sys.argv[10:13]])


def crossings(a, b, size, kind):
    # Lines of one wall kind crossed between a and b: 'low' walls at 2k size,
    # 'high' walls at (2k + 1) size.
    lo, hi = min(a, b), max(a, b)
    n = 0
    for k in range(-4, 5):
        line = 2 * k * size if kind == "low" else (2 * k + 1) * size
        if lo < line < hi:
            n += 1
    return n


def images(e, size):
    out = []
    for m in (-3, -2, -1, 0, 1, 2, 3):
        for sgn in (1, -1):
            out.append(2 * m * size + sgn * e)
    return sorted(set(out))


lines = []
for xi in images(E[0], X):
    for yi in images(E[1], Y):
        for zi in images(E[2], Z):
            west = crossings(S[0], xi, X, "low")
            east = crossings(S[0], xi, X, "high")
            south = crossings(S[1], yi, Y, "low")
            north = crossings(S[1], yi, Y, "high")
            surface = crossings(S[2], zi, Z, "low")
            bottom = crossings(S[2], zi, Z, "high")
            if east + west + north + south > 4 or surface + bottom > 4:
                continue
            d = np.array([xi, yi, zi]) - S
            R = np.linalg.norm(d)
            h = np.hypot(d[0], d[1])
            theta = np.degrees(np.arctan2(-d[2], h))
            gv = np.degrees(np.arctan2(abs(d[2]), h))
            # Grazing angles in the horizontal plane at x walls and y walls.
            gx = np.degrees(np.arctan2(abs(d[0]), abs(d[1])))
            gy = np.degrees(np.arctan2(abs(d[1]), abs(d[0])))
            lines.append("%d %d %d %d %d %d %.9f %.6f %.9g %.6f %.6f %.6f %.6f" %
                         (bottom, surface, east, west, north, south, R / c, R, 1 / R, theta, gv, gx, gy))
with open(folder + "paths.txt", "w") as f:
    f.write("\n".join(lines) + "\n")
print("ok")
