# References for the noise generation tests (numpy/scipy, float64).
#   psd <dir> <fs> <nperseg>: Welch PSD of x.f32 -> psd.f64
#   coh <dir> <fs> <nperseg> <fft> <d> <c> <iso|dir>: magnitude-squared
#       coherence of a.f32 and b.f32 (scipy.signal.coherence) -> coh.f64, and
#       the coherence that the mixing as built gives for two hydrophones at
#       distance d (per bin of the generator's FFT) -> model.f64, target.f64
#   bessel <dir>: 2 J1(x) / x of x.f64 -> j.f64
import sys
import numpy as np
import scipy.signal
import scipy.special

mode, folder = sys.argv[1], sys.argv[2]


def read32(name):
    return np.fromfile(folder + name, dtype=np.float32).astype(np.float64)


def bessel_approx(x):
    # The generator's approximation of 2 J1(x)/x.
    if x <= 0:
        return 1.0
    if x < 2.4:
        return (2 / x) * (np.sin(x) + np.sin(x / 2) + np.sqrt(3) * np.sin(np.sqrt(3) * x / 2)) / 6
    return (2 / x) * np.sqrt(2 / (np.pi * x)) * np.cos(x - 2.3561945)


if mode == "psd":
    fs, nper = float(sys.argv[3]), int(sys.argv[4])
    f, p = scipy.signal.welch(read32("x.f32"), fs=fs, nperseg=nper)
    p.tofile(folder + "psd.f64")
elif mode == "coh":
    fs, nper, fft = float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    d, c, kind = float(sys.argv[6]), float(sys.argv[7]), sys.argv[8]
    f, g = scipy.signal.coherence(read32("a.f32"), read32("b.f32"), fs=fs, nperseg=nper)
    g.tofile(folder + "coh.f64")
    bins = fft // 2 + 1
    model = np.zeros(bins)
    target = np.zeros(bins)
    for i in range(bins):
        w = fs / fft * 2 * np.pi * i
        x = w * d / c
        if kind == "iso":
            r = np.sin(x) / x if x > 0 else 1.0
            diag = 1.001
        else:
            r = bessel_approx(x) if (d > 0 and w > 0) else 1.0
            diag = 1.1
        a = np.array([[diag, r], [r, diag]])
        target[i] = r * r
        if i == 0:
            m = a
        else:
            try:
                m = np.linalg.cholesky(a)
            except np.linalg.LinAlgError:
                m = np.full((2, 2), np.nan)
        m = m / np.max(m)
        t = np.eye(2) + m
        cov = t @ t.T
        model[i] = cov[0, 1] ** 2 / (cov[0, 0] * cov[1, 1])
    model.tofile(folder + "model.f64")
    target.tofile(folder + "target.f64")
elif mode == "bessel":
    x = np.fromfile(folder + "x.f64", dtype=np.float64)
    j = np.where(x > 0, 2 * scipy.special.j1(np.maximum(x, 1e-300)) / np.maximum(x, 1e-300), 1.0)
    j.tofile(folder + "j.f64")
print("ok")
