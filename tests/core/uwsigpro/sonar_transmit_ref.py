# References of the sonar transmit test.
#
#   sonar_transmit_ref.py ifreq PULSES.f32 N FS KIND...
#     PULSES.f32 holds one float32 pulse of N samples per KIND ("lin" for a
#     linear sweep, "hyp" for a hyperbolic one).  The instantaneous
#     frequency is taken from the analytic signal (scipy.signal.hilbert) over
#     the middle 80 % of the pulse, where the window's ends do not disturb
#     it; a line is fitted to f (lin) or to 1 / f (hyp) and evaluated at the
#     pulse's first and last sample.  Prints "f_start f_end" per pulse.
#
#   sonar_transmit_ref.py pattern SPECTRA.f32 POS.f32 P BINS FFT FS C ANGLE...
#     SPECTRA.f32: projector spectra, P x BINS complex64 (re, im); POS.f32:
#     the projectors' x and y coordinates (2 x P float32).  The far field in
#     the direction of angle a (degrees; look direction (sin a, -cos a), the
#     receive beams' convention) of bin k is
#       Y(a, k) = sum_p S_p(k) exp(+j 2 pi f_k (x_p . u(a)) / c),
#     the projectors' waves arriving with their path differences.  Prints
#     the angle (0.1 degree grid over -90 .. 90) of the largest power summed
#     over the bins, the largest power in dB, then for each ANGLE its power
#     in dB relative to the largest.
#
#   sonar_transmit_ref.py binpattern SPECTRA.f32 POS.f32 P BINS FFT FS C BIN ANGLE...
#     as pattern, for one bin only: prints the power in dB (absolute) at each
#     ANGLE.
import sys

import numpy as np
from scipy.signal import hilbert


def ifreq(args):
    path, n, fs = args[0], int(args[1]), float(args[2])
    kinds = args[3:]
    x = np.fromfile(path, dtype=np.float32).astype(np.float64).reshape(len(kinds), n)
    t = np.arange(n) / fs
    lo, hi = int(0.1 * n), int(0.9 * n)
    for kind, s in zip(kinds, x):
        phase = np.unwrap(np.angle(hilbert(s)))
        f = np.diff(phase) / (2 * np.pi) * fs        # at the sample midpoints
        tm = (t[:-1] + t[1:]) / 2
        sel = slice(lo, hi)
        if kind == "lin":
            a, b = np.polyfit(tm[sel], f[sel], 1)
            fa, fb = b, a * t[-1] + b
        else:
            a, b = np.polyfit(tm[sel], 1.0 / f[sel], 1)
            fa, fb = 1.0 / b, 1.0 / (a * t[-1] + b)
        print("%.6f %.6f" % (fa, fb))


def far_field(args):
    spec = np.fromfile(args[0], dtype=np.float32).astype(np.float64)
    pos = np.fromfile(args[1], dtype=np.float32).astype(np.float64)
    p, bins, fft, fs, c = int(args[2]), int(args[3]), int(args[4]), float(args[5]), float(args[6])
    s = (spec[0::2] + 1j * spec[1::2]).reshape(p, bins)
    x, y = pos.reshape(2, p)
    f = np.arange(bins) / fft * fs
    return s, x, y, f, c, args[7:]


def response(s, x, y, f, c, angles):
    a = np.radians(np.asarray(angles, dtype=np.float64))
    proj = np.outer(np.sin(a), x) + np.outer(-np.cos(a), y)            # [angles][p]
    phase = np.exp(2j * np.pi * proj[:, :, None] * f[None, None, :] / c)  # [angles][p][bins]
    return np.einsum("apk,pk->ak", phase, s)                           # [angles][bins]


def pattern(args):
    s, x, y, f, c, rest = far_field(args)
    grid = np.arange(-900, 901) / 10.0
    power = np.sum(np.abs(response(s, x, y, f, c, grid)) ** 2, axis=1)
    k = int(np.argmax(power))
    print("%.1f %.6f" % (grid[k], 10 * np.log10(power[k])))
    if rest:
        at = np.sum(np.abs(response(s, x, y, f, c, [float(v) for v in rest])) ** 2, axis=1)
        print(" ".join("%.4f" % (10 * np.log10(max(v, 1e-300) / power[k])) for v in at))


def binpattern(args):
    s, x, y, f, c, rest = far_field(args)
    b = int(rest[0])
    r = response(s, x, y, f, c, [float(v) for v in rest[1:]])[:, b]
    print(" ".join("%.4f" % (10 * np.log10(max(abs(v) ** 2, 1e-300))) for v in r))


{"ifreq": ifreq, "pattern": pattern, "binpattern": binpattern}[sys.argv[1]](sys.argv[2:])
