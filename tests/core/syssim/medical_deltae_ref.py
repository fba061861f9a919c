# References of the delta-E model tests.  Usage:
#   medical_deltae_ref.py lp <folder> <c>
#     reads x.f64 [S][N]; writes y.f64 [S][N] = lfilter of the allpass-based
#     first-order lowpass, b = (1 + c) / 2 [1, 1], a = [1, c].
#   medical_deltae_ref.py lpgain <c> <fcnorm>
#     prints |H(e^{j 2 pi fcnorm})| in dB with 17 digits.
# Prints "ok" (lp) or the number (lpgain).
import sys

import numpy as np
from scipy.signal import lfilter


def lowpass(folder, c):
    x = np.fromfile(folder + "/x.f64", dtype=np.float64)
    S = int(sys.argv[4])
    x = x.reshape(S, -1)
    b = 0.5 * (1.0 + c) * np.array([1.0, 1.0])
    a = np.array([1.0, c])
    y = np.stack([lfilter(b, a, row) for row in x])
    y.astype(np.float64).tofile(folder + "/y.f64")
    print("ok")


def lowpass_gain(c, fcnorm):
    z = np.exp(-2j * np.pi * fcnorm)
    h = 0.5 * (1.0 + c) * (1.0 + z) / (1.0 + c * z)
    print("%.17g" % (20.0 * np.log10(abs(h))))


if sys.argv[1] == "lp":
    lowpass(sys.argv[2], float(sys.argv[3]))
elif sys.argv[1] == "lpgain":
    lowpass_gain(float(sys.argv[2]), float(sys.argv[3]))
