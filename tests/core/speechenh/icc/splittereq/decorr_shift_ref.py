# References of the frequency-shift checks (double precision).
#   fit <file> <fs> <skip>      least-squares tone fit of the signal after
#                               <skip> samples: frequency in Hz and RMS
#                               amplitude * sqrt(2)
#   ifreq <file> <fs> <skip> <f0> <modfreq>
#                               instantaneous frequency (scipy.signal.hilbert)
#                               averaged over 5 ms, minus f0: min and max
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


cmd = sys.argv[1]
if cmd == 'fit':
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
