# Closed forms of the sound-speed profiles in float64, for the table the
# environment keeps (n entries, step s) and for query depths.  Arguments:
# folder n step.  Writes per kind k = 0..7:
#   c<k>.f64 g<k>.f64   speed and gradient at i*s, i = 0..n-1
#   q.f64               query depths (inside the table)
#   qc<k>.f64 qg<k>.f64 the linear interpolation of the closed-form tables at q
# and prints "ok".
import sys

import numpy as np

folder, n, s = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])


def speed(k, z):
    if k == 1:
        return 1402.3 + 0.016 * z
    if k == 3:
        return 1402.06 + 0.0163 * z + 1.675e-7 * z * z
    if k == 4:
        return 1401.14 + z / 61.0
    if k == 5:
        eta = (z - 1300.0) / 650.0
        return 1500.0 * (1.0 + 0.00737 * (eta - 1.0 + np.exp(-eta)))
    return np.full_like(z, 1500.0)


def gradient(k, z):
    if k == 1:
        return np.full_like(z, 0.016)
    if k == 3:
        return 0.0163 + 3.35e-7 * z
    if k == 4:
        return np.full_like(z, 1.0 / 61.0)
    if k == 5:
        eta = (z - 1300.0) / 650.0
        return 1500.0 * 0.00737 * (1.0 - np.exp(-eta)) / 650.0
    return np.zeros_like(z)


z = np.arange(n) * s
rng = np.random.default_rng(7)
q = np.concatenate([rng.uniform(0.0, z[-1], 200), [0.0, 0.25 * s, z[-1] - 0.5 * s]])
q.astype(np.float64).tofile('%s/q.f64' % folder)
for k in range(8):
    c, g = speed(k, z), gradient(k, z)
    c.tofile('%s/c%d.f64' % (folder, k))
    g.tofile('%s/g%d.f64' % (folder, k))
    np.interp(q, z, c).tofile('%s/qc%d.f64' % (folder, k))
    np.interp(q, z, g).tofile('%s/qg%d.f64' % (folder, k))
print('ok')
