# Independent models of the Parkinson signal analysis.
#   level <in.f32> <out.f64> <fs> <N>: A-weighted level of every N-sample
#     frame: Hann window w[i] = (1 + cos(2 pi (i + 1) / (N + 1) - pi)) / 2,
#     rfft, |re| + |im|, the A curve (IEC 61672 poles, 0 dB at 1 kHz; bin 0
#     weighted 1e-15), squared, mean over the bins, / fs, 10 log10 + 72.
#   vowel <out.f32> <fs>: writes 1 s silence, 3.000 s of a harmonic vowel
#     (f0 150 Hz, 10 ms raised-cosine ramps), 1 s silence; prints the onset
#     and offset samples of the one-third-of-maximum rule on 10 ms blocks.
import sys
import numpy as np

def a_curve(f):
    f2 = f * f
    return (1.4884e8 * f2 * f2 / ((f2 + 424.36) * np.sqrt(f2 + 11599.29) * np.sqrt(f2 + 544496.44)
            * (f2 + 1.4884e8)) * 1.2589254)

def level(path, out, fs, N):
    x = np.fromfile(path, dtype=np.float32).astype(np.float64)
    frames = x[: len(x) // N * N].reshape(-1, N)
    i = np.arange(N)
    w = 0.5 * (1.0 + np.cos(2.0 * np.pi * (i + 1) / (N + 1) - np.pi))
    X = np.fft.rfft(frames * w, axis=1)
    m = np.abs(X.real) + np.abs(X.imag)
    c = a_curve(np.arange(m.shape[1]) * fs / N)
    c[0] = 1e-15
    p = np.mean((m * c) ** 2, axis=1) / fs
    (10.0 * np.log10(np.maximum(p, 1e-20)) + 72.0).tofile(out)

def vowel(out, fs):
    n_on = int(round(3.0 * fs))
    t = np.arange(n_on) / fs
    v = sum((0.6 / k) * np.sin(2 * np.pi * 150.0 * k * t + 0.3 * k) for k in range(1, 12))
    r = int(round(0.010 * fs))
    ramp = 0.5 - 0.5 * np.cos(np.pi * np.arange(r) / r)
    v[:r] *= ramp
    v[-r:] *= ramp[::-1]
    s = np.concatenate([np.zeros(int(fs)), v, np.zeros(int(fs))]).astype(np.float32)
    s.tofile(out)
    # The rule, written out: block maxima with their sample indices.
    N = int(np.ceil(fs * 10.0 / 1000.0))
    B = int(np.ceil(len(s) / N))
    padded = np.zeros(B * N, dtype=np.float32)
    padded[: len(s)] = s
    blocks = padded.reshape(B, N)
    env = blocks.max(axis=1)
    idx = blocks.argmax(axis=1) + np.arange(B) * N
    T = np.float32(env.max()) * np.float32(0.33333334)
    on = int(np.nonzero(env >= T)[0][0])
    off = on + 1 + int(np.nonzero(env[on + 1:] <= T)[0][0])
    print('S', idx[on], 'E', idx[off])

if sys.argv[1] == 'level':
    level(sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5]))
else:
    vowel(sys.argv[2], float(sys.argv[3]))
