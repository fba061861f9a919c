# Speeds shown for the initial Doppler grid: the factors evenly spaced in
# single precision from the factor of the lowest speed to that of the
# highest, each turned back into a speed in double precision and written
# with two decimals.  Arguments: spreads, lowest and highest speed, sound
# velocity, own speed.  One speed per line.
import sys

import numpy as np

S = int(sys.argv[1])
vmin, vmax, c, vs = (np.float32(a) for a in sys.argv[2:6])


def factor(v):
    c64, v64, vs64 = float(c), float(v), float(vs)
    return np.float32(1.0 / (((c64 + v64) / (c64 - v64)) * ((c64 + vs64) / (c64 - vs64))))


def speed(f):
    c64, vs64 = float(c), float(vs)
    q = ((c64 + vs64) / (c64 - vs64)) * float(f)
    return np.float32(c64 * (1.0 - q) / (1.0 + q))


lo, hi = factor(vmin), factor(vmax)
if S == 1:
    factors = [lo]
else:
    step = np.float32(np.float32(hi - lo) / np.float32(S - 1))
    factors = [np.float32(lo + np.float32(step * np.float32(i))) for i in range(S)]
for f in factors:
    v = min(max(float(speed(f)), float(vmin)), float(vmax))
    print("%.2f" % v)
