# Reference of the localisation's lead field: the field of unit magnetic
# dipoles, n . (3 (m . r) r - |r|^2 m) / |r|^5 with r = p - s, vectorised in
# float64 over every known element and grid dipole.  Type 0: grid dipoles
# are the sources, the known elements the field points; type 1: the known
# elements are the sources, the grid dipoles the field points.
# Arguments: data file (float32: known positions G x 3, known directions
# G x 3, grid positions D x 3, grid directions D x 3, module lead field
# G x D), G, D, type.  Prints the largest difference relative to each entry
# (entries below 1e-9 of the largest are compared against that floor).
import sys
import numpy as np

path, g, d, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
x = np.fromfile(path, dtype=np.float32).astype(np.float64)
inpos = x[:3 * g].reshape(g, 3)
indir = x[3 * g:6 * g].reshape(g, 3)
o = 6 * g
dippos = x[o:o + 3 * d].reshape(d, 3)
dipdir = x[o + 3 * d:o + 6 * d].reshape(d, 3)
lf = x[o + 6 * d:].reshape(g, d)


def field(s, m, p, n):
    r = p - s
    r2 = np.sum(r * r, axis=-1)
    mr = np.sum(m * r, axis=-1)
    b = (3.0 * mr[..., None] * r - r2[..., None] * m) / (r2 ** 2.5)[..., None]
    return np.sum(n * b, axis=-1)


if kind == 0:
    ref = field(dippos[None, :, :], dipdir[None, :, :], inpos[:, None, :], indir[:, None, :])
else:
    ref = field(inpos[:, None, :], indir[:, None, :], dippos[None, :, :], dipdir[None, :, :])
floor = 1e-9 * np.max(np.abs(ref))
print("%.3e" % np.max(np.abs(lf - ref) / np.maximum(np.abs(ref), floor)))
