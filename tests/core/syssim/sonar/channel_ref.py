# References for the channel simulation tests (numpy, float64).
#   noise <dir> <n> <fs> <f0> <f1> <seed>: Gaussian noise of n samples limited
#       to f0..f1 Hz (full-length FFT mask), unit rms -> x.f32
#   chirp <dir> <n> <len> <fs> <f0> <f1>: a Hann-weighted linear chirp of len
#       samples from f0 to f1 at the start of n zeros -> x.f32
#   eval <dir> <fs> <f0> <f1> <d> <skip>: compares y.f32 with x.f32 delayed by
#       d samples (ideal delay limited to f0..f1 Hz): prints the SNR (dB) of y
#       against the least-squares scaled reference, the delay of the
#       cross-correlation peak (refined on the band-limited correlation) and the
#       least-squares
#       gain, from sample skip on.
#   envelope <dir>: magnitude of the analytic signal of y.f32 -> env.f64
import sys
import numpy as np

mode, folder = sys.argv[1], sys.argv[2]


def band_delay(x, d, fs, f0, f1):
    n = len(x)
    X = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1 / fs)
    X = X * np.exp(-2j * np.pi * f * d / fs) * ((f >= f0) & (f <= f1))
    return np.fft.irfft(X, n)


if mode == "noise":
    n, fs, f0, f1, seed = int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]), int(sys.argv[7])
    x = np.random.default_rng(seed).standard_normal(n)
    x = band_delay(x, 0.0, fs, f0, f1)
    x /= np.sqrt(np.mean(x * x))
    x.astype(np.float32).tofile(folder + "x.f32")
elif mode == "chirp":
    n, m, fs, f0, f1 = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
    t = np.arange(m) / fs
    T = m / fs
    c = np.sin(2 * np.pi * (f0 * t + (f1 - f0) * t * t / (2 * T))) * np.hanning(m)
    x = np.zeros(n)
    x[:m] = c
    x.astype(np.float32).tofile(folder + "x.f32")
elif mode == "eval":
    fs, f0, f1, d, skip = float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]), int(sys.argv[7])
    x = np.fromfile(folder + "x.f32", dtype=np.float32).astype(np.float64)
    y = np.fromfile(folder + "y.f32", dtype=np.float32).astype(np.float64)
    n = min(len(x), len(y))
    x, y = x[:n], y[:n]
    ref = band_delay(x, d, fs, f0, f1)
    r, s = ref[skip:], y[skip:]
    g = np.dot(s, r) / np.dot(r, r)
    snr = 10 * np.log10(np.sum((g * r) ** 2) / np.sum((s - g * r) ** 2))
    # Delay: peak of the cross-correlation of y with the band-limited x
    # (FFT, zero padded), refined on the band-limited correlation
    # C(tau) = Re sum Y conj(X) e^(j 2 pi f tau) by a golden-section search
    # within one sample of the peak.
    size = 1 << int(np.ceil(np.log2(2 * n)))
    f = np.fft.rfftfreq(size, 1 / fs)
    mask = (f >= f0) & (f <= f1)
    P = np.fft.rfft(y, size) * np.conj(np.fft.rfft(x, size)) * mask
    cc = np.fft.irfft(P, size)[:n]
    k = int(np.argmax(cc))
    w = 2 * np.pi * f / fs

    def corr(tau):
        return np.real(np.sum(P * np.exp(1j * w * tau)))

    lo, hi = k - 1.0, k + 1.0
    phi = (np.sqrt(5) - 1) / 2
    for _ in range(60):
        a = hi - phi * (hi - lo)
        b = lo + phi * (hi - lo)
        if corr(a) > corr(b):
            hi = b
        else:
            lo = a
    delay = 0.5 * (lo + hi)
    print("%.6f %.6f %.9g" % (snr, delay, g))
    sys.exit(0)
elif mode == "envelope":
    import scipy.signal
    y = np.fromfile(folder + "y.f32", dtype=np.float32).astype(np.float64)
    np.abs(scipy.signal.hilbert(y)).tofile(folder + "env.f64")
print("ok")
