# Synthesis of one channel of spectra in float64, written without the
# system's code: inverse real FFT of each frame, the last L samples of it
# times the window, overlap-add with a hop of R; the window is the Hann
# window 0.5 (1 + cos(2 pi (i + 1) / (L + 1) - pi)), its square root when
# N = 2 R, scaled to R / sum(w^2).
#   syn <file> <frames> <N> <R>: complex64 raw [frames][N/2 + 1]; prints the
#   frames x R output samples.
import sys

import numpy as np


def syn(path, frames, n, r):
    bins = n // 2 + 1
    spec = np.fromfile(path, dtype=np.complex64).astype(np.complex128).reshape(frames, bins)
    length = n
    i = np.arange(length)
    w = 0.5 * (1.0 + np.cos(2.0 * np.pi * (i + 1) / (length + 1) - np.pi))
    if n == 2 * r:
        w = np.sqrt(w)
    w *= r / np.sum(w * w)
    acc = np.zeros(length)
    out = []
    for f in range(frames):
        x = np.fft.irfft(spec[f], n)
        acc += w * x[n - length:]
        out.extend(acc[:r])
        acc = np.concatenate([acc[r:], np.zeros(r)])
    print(" ".join("%.9g" % v for v in out))


if __name__ == "__main__":
    syn(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
