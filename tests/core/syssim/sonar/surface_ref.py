# Reference for the moving sea surface, in double precision.
#
# "model folder rx ry X Y V dir sigma H t0 t1 ...": reads the raw Gaussian
# numbers xi.c64 (rx * ry complex64, stored order: wave-number index i at
# row (i + rx // 2) % rx, likewise for y), normalises real and imaginary
# parts by their largest magnitudes, builds the spectrum
# P = exp(-1 / (L^2 k^2)) / k^4 (L = V^2 / g), the Gaussian spread around the
# wind direction (wrapped at +-180 degrees), advances each wave number by
# exp(j w t) with w = sqrt(g k tanh k), takes ifft2, scales the real part by
# its largest magnitude and maps it into [0, H].  Writes depth.f64 (one
# rx x ry grid per time), prints "ok".
#
# "direction folder rx ry X Y": reads the depth grid h.f64 and prints the
# energy-weighted mean axis (degrees in [0, 180)) of |fft2(h - mean)|^2; the
# spectrum of a real grid is symmetric, so the mean is taken over doubled
# angles.
import sys

import numpy as np

g = 9.81
mode, folder = sys.argv[1], sys.argv[2]
rx, ry = int(sys.argv[3]), int(sys.argv[4])
X, Y = float(sys.argv[5]), float(sys.argv[6])

if mode == 'direction':
    h = np.fromfile(folder + '/h.f64').reshape(rx, ry)
    E = np.abs(np.fft.fft2(h - h.mean())) ** 2
    kx = np.fft.fftfreq(rx, d=X / rx)[:, None] * np.ones((1, ry))
    ky = np.fft.fftfreq(ry, d=Y / ry)[None, :] * np.ones((rx, 1))
    th = np.arctan2(ky, kx)
    a = 0.5 * np.degrees(np.arctan2((E * np.sin(2 * th)).sum(), (E * np.cos(2 * th)).sum()))
    print('%.6f' % (a % 180.0))
    sys.exit(0)

V, d, sigma, H = (float(a) for a in sys.argv[7:11])
times = [float(a) for a in sys.argv[11:]]
xi = np.fromfile(folder + '/xi.c64', dtype=np.complex64).astype(np.complex128).reshape(rx, ry)
xi = xi.real / np.abs(xi.real).max() + 1j * (xi.imag / np.abs(xi.imag).max())

s = np.arange(rx)
t = np.arange(ry)
i = (s - rx // 2) % rx
j = (t - ry // 2) % ry
kx = (2 * np.pi / X * (i - rx * 0.5))[:, None] * np.ones((1, ry))
ky = (2 * np.pi / Y * (j - ry * 0.5))[None, :] * np.ones((rx, 1))
k2 = kx ** 2 + ky ** 2
k = np.sqrt(k2)
w = np.sqrt(np.tanh(k) * k * g)
L = V * V / g
with np.errstate(divide='ignore', invalid='ignore'):
    P = np.where(k2 * L * L > 0, np.exp(-1.0 / (L * L * k2)) / k2 ** 2, 0.0)
H0 = np.sqrt(P) * xi / np.sqrt(2)
a = np.degrees(np.arctan2(ky, kx))
a = np.where(a < 0, a + 360, a)
G = lambda x, b: np.exp(-(x - b) ** 2 / (2 * sigma ** 2))
if d < 180:
    D = np.where(a <= d + 180, G(a, d), G(a, d + 360))
else:
    D = np.where(a >= d - 180, G(a, d), G(a, d - 360))
T = H0 * D
out = []
for tt in times:
    f = np.fft.ifft2(T * np.exp(1j * w * tt)).real
    m = np.abs(f).max()
    if m != 0:
        f = f / m
    out.append(f * 0.5 * H + 0.5 * H)
np.array(out).tofile(folder + '/depth.f64')
print('ok')
