# A bottom relief file (a ramp in x, a sine in y) and the depths that
# scipy's RegularGridInterpolator gives at query points, with the query
# clamped to the grid (the relief is flat beyond its last row and column).
# Arguments: folder nx ny size_x size_y size_z threshold.  Writes relief.txt,
# q.f64 (pairs x, y) and depth.f64, prints "ok".
import sys

import numpy as np
from scipy.interpolate import RegularGridInterpolator

folder = sys.argv[1]
nx, ny = int(sys.argv[2]), int(sys.argv[3])
sx, sy, sz, thr = (float(a) for a in sys.argv[4:8])
i = np.arange(nx)[:, None]
j = np.arange(ny)[None, :]
v = 0.8 * i / (nx - 1) + 0.2 * np.sin(2 * np.pi * j / (ny - 1)) ** 2
text = '%d, %d, ' % (nx, ny) + ''.join('%.6f, %s' % (x, '\n' if k % 7 == 6 else '')
                                       for k, x in enumerate(v.ravel()))
with open('%s/relief.txt' % folder, 'w') as f:
    f.write(text)
v = np.array([float('%.6f' % x) for x in v.ravel()]).reshape(nx, ny)
depth = sz - (sz - thr) * v
ax, ay = np.arange(nx) * (sx / nx), np.arange(ny) * (sy / ny)
rng = np.random.default_rng(3)
q = np.column_stack([rng.uniform(0, sx, 300), rng.uniform(0, sy, 300)])
q = np.vstack([q, [[0, 0], [ax[-1], ay[-1]], [sx, sy], [ax[1], ay[2]], [sx * 0.999, 0.5]]])
qc = np.column_stack([np.clip(q[:, 0], 0, ax[-1]), np.clip(q[:, 1], 0, ay[-1])])
RegularGridInterpolator((ax, ay), depth)(qc).tofile('%s/depth.f64' % folder)
q.astype(np.float64).tofile('%s/q.f64' % folder)
print('ok')
