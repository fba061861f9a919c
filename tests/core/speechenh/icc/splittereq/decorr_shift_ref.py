# References of the frequency-shift checks (double precision).
#   fit <file> <fs> <skip>      least-squares tone fit of the signal after
#                               <skip> samples: frequency in Hz and RMS
#                               amplitude * sqrt(2)
#   ifreq <file> <fs> <skip> <f0> <modfreq>
#                               instantaneous frequency (scipy.signal.hilbert)
#                               averaged over 5 ms, minus f0: min and max
#   wav <txt> <wav> <fs>        the text's samples as a 16-bit WAV file
#   fitwav <wav> <channel> <skip>
#                               the tone fit of one channel of a WAV file
#   coh <in> <fs> <fmin> <out> [<out> ...]
#                               mean magnitude-squared coherence
#                               (scipy.signal.coherence, Hann 1024) of each
#                               output (text or WAV channel "<wav>:<channel>")
#                               against the input text above fmin Hz
#   char <shape> <M> <a> <m> <Q> <K> [<shape> ...]
#                               desired and applied characteristic per subband,
#                               for each group of six arguments in turn
import sys
import numpy as np


def load(path):
    return np.loadtxt(path)


def fit(x, fs):
    n = np.arange(len(x)) / fs
    X = np.abs(np.fft.rfft(x * np.hanning(len(x)), 16 * len(x)))
    f0 = np.argmax(X) * fs / (16 * len(x))

    def resid(f):
        A = np.stack([np.cos(2 * np.pi * f * n), np.sin(2 * np.pi * f * n)], 1)
        c, *_ = np.linalg.lstsq(A, x, rcond=None)
        return np.sum((x - A @ c) ** 2), np.hypot(*c)

    from scipy.optimize import minimize_scalar
    r = minimize_scalar(lambda f: resid(f)[0], bracket=(f0 - 1, f0, f0 + 1), tol=1e-12)
    return r.x, resid(r.x)[1]


def load_any(spec):
    if ':' in spec:
        from scipy.io import wavfile
        path, ch = spec.rsplit(':', 1)
        _, data = wavfile.read(path)
        data = data.astype(np.float64) / 32768.0
        return data[:, int(ch)] if data.ndim > 1 else data
    return load(spec)


cmd = sys.argv[1]
if cmd == 'wav':
    from scipy.io import wavfile
    x = load(sys.argv[2])
    wavfile.write(sys.argv[3], int(float(sys.argv[4])),
                  np.clip(np.round(x * 32768.0), -32768, 32767).astype(np.int16))
elif cmd == 'fitwav':
    from scipy.io import wavfile
    rate, _ = wavfile.read(sys.argv[2])
    x = load_any(sys.argv[2] + ':' + sys.argv[3])[int(sys.argv[4]):]
    f, a = fit(x, float(rate))
    print(repr(f), repr(a))
elif cmd == 'coh':
    from scipy.signal import coherence
    x = load(sys.argv[2])
    fs, fmin = float(sys.argv[3]), float(sys.argv[4])
    for spec in sys.argv[5:]:
        y = load_any(spec)
        n = min(len(x), len(y))
        f, c = coherence(x[:n], y[:n], fs=fs, nperseg=1024)
        print(repr(float(np.mean(c[f > fmin]))))
elif cmd == 'fit':
    x = load(sys.argv[2])[int(sys.argv[4]):]
    f, a = fit(x, float(sys.argv[3]))
    print(repr(f), repr(a))
elif cmd == 'ifreq':
    from scipy.signal import hilbert
    fs = float(sys.argv[3])
    x = load(sys.argv[2])[int(sys.argv[4]):]
    ph = np.unwrap(np.angle(hilbert(x)))
    inst = np.diff(ph) * fs / (2 * np.pi)
    w = int(0.005 * fs)
    inst = np.convolve(inst, np.ones(w) / w, mode='valid')[w:-w]
    inst -= float(sys.argv[5])
    print(repr(inst.min()), repr(inst.max()))
elif cmd == 'char':
    args = sys.argv[2:]
    for g in range(0, len(args), 6):
        shape, M, a, m, Q, K = int(args[g]), float(args[g + 1]), float(args[g + 2]), int(args[g + 3]), \
            float(args[g + 4]), int(args[g + 5])
        k = np.arange(K)
        if shape == 0:
            D = np.full(K, M)
            S = D
        else:
            D = k * M / K if shape == 1 else M / (1 + np.exp(-(k - m) * a))
            q = D / Q
            S = Q * np.trunc(np.where(q > 0, q + 0.5, q - 0.5))
        for i in range(K):
            print(i, repr(D[i]), repr(S[i]))
