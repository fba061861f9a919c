# Floor of the HRV recomputation: numpy.interp of the same number of 1 ms
# points as BM_HrvFullRecomputation (ring of 2000 beats at 60 BPM, windows of
# 500 ... 2000 beats), in points per second.
# Run with /usr/bin/python3.
import time
import numpy as np

points = 0
t0 = time.perf_counter()
for k in range(1, 8):
    n = 250 * (k + 1)
    x = np.cumsum(np.full(n, 1000))
    y = 1.0 + 0.01 * np.sin(np.arange(n))
    grid = x[0] + np.arange(x[-1] - x[0] + 1)
    np.interp(grid, x, y)
    points += grid.size
t = time.perf_counter() - t0
print("%d points in %.1f ms: %.3g points/s" % (points, t * 1e3, points / t))
