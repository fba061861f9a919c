# References of the telephony's stages, computed independently with numpy.
#   wiener X.f32 N.f32 F C K floor_db overest_db G.f64
#       the recursive Wiener gains of F frames, [F][C][K] each:
#       G = max(floor, min(1, 1 - o N^2 / (X^2 max(0.5, G') + 1e-10)))
#   mad x.f32 fs fc N frames y.f64
#       carrier modulation y[n] = x[n] cos(2 pi fc n / fs), one phase over
#       all frames
#   lsd x.f32 y.f32 fs shift N
#       log-spectral distance (dB) of y against the single-sideband shift of x
#       by `shift` Hz made with the analytic signal
import sys

import numpy as np


def wiener(args):
    xs, ns, F, C, K, floor_db, overest_db, out = args
    F, C, K = int(F), int(C), int(K)
    X = np.fromfile(xs, dtype=np.float32).astype(np.float64).reshape(F, C, K)
    N = np.fromfile(ns, dtype=np.float32).astype(np.float64).reshape(F, C, K)
    floor = 10.0 ** (float(floor_db) / 20.0)
    o = 10.0 ** (float(overest_db) / 10.0)
    G = np.zeros((F, C, K))
    last = np.ones((C, K))
    for f in range(F):
        g = 1.0 - o * N[f] ** 2 / (X[f] ** 2 * np.maximum(0.5, last) + 1e-10)
        g = np.minimum(1.0, np.maximum(floor, g))
        G[f] = g
        last = g
    G.tofile(out)


def mad(args):
    xs, fs, fc, n, frames, out = args
    x = np.fromfile(xs, dtype=np.float32).astype(np.float64)
    i = np.arange(int(n) * int(frames))
    y = x * np.cos(2.0 * np.pi * float(fc) * i / float(fs))
    y.tofile(out)


def lsd(args):
    import scipy.signal
    xs, ys, fs, shift, n = args
    x = np.fromfile(xs, dtype=np.float32).astype(np.float64)
    y = np.fromfile(ys, dtype=np.float32).astype(np.float64)
    fs, shift, n = float(fs), float(shift), int(n)
    t = np.arange(len(x)) / fs
    ideal = np.real(scipy.signal.hilbert(x) * np.exp(2j * np.pi * shift * t))
    win = np.hanning(n)
    def power_frames(s):
        frames = [s[i:i + n] * win for i in range(0, len(s) - n + 1, n // 2)]
        return np.abs(np.fft.rfft(np.array(frames), axis=1)) ** 2
    P, Q = power_frames(ideal), power_frames(y)
    # Bins that hold the shifted signal: within 40 dB of the strongest.
    mean = P.mean(axis=0)
    band = mean > mean.max() * 1e-4
    d = 10.0 * np.log10((P[:, band] + 1e-20) / (Q[:, band] + 1e-20))
    print("%.6f" % np.mean(np.sqrt(np.mean(d ** 2, axis=1))))


{"wiener": wiener, "mad": mad, "lsd": lsd}[sys.argv[1]](sys.argv[2:])
