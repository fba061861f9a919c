#!/usr/bin/python3
"""Reference computations for the subband module tests (float64 numpy/scipy).

Usage: subband_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values whose meaning depends on the command;
complex values are stored as (re, im) pairs.  The output file receives
float64 values.
"""
import sys
import warnings
import numpy as np
from scipy.signal import correlate, windows


def cplx(flat, shape):
    a = np.asarray(flat, dtype=np.float64).reshape(shape + (2,))
    return a[..., 0] + 1j * a[..., 1]


def flat(c):
    c = np.asarray(c, dtype=np.complex128)
    return np.stack([c.real, c.imag], axis=-1).ravel()


def nlms_model(X, D, mu, L, act, P, adapt, W0, threshold=1e-5):
    """Partitioned frequency-domain NLMS matrix, float64.

    X [T][I][K] inputs, D [T][O][K] desired, mu [O][K] step sizes,
    L [O][I] partitions per path, act [O][I] path switches.  Returns the
    filtered outputs and errors per frame [T][O][K] and the filters
    [O][I][P][K] after the last frame.
    """
    T, I, K = X.shape
    O = mu.shape[0]
    S = P
    hist = np.zeros((I, S, K), complex)
    W = W0.copy()
    norm = np.zeros((O, I, K))
    cur = np.zeros(I, int)
    Y = np.zeros((T, O, K), complex)
    E = np.zeros((T, O, K), complex)
    for t in range(T):
        for i in range(I):
            for o in range(O):
                h = (cur[i] - L[o, i]) % S
                norm[o, i] += np.abs(X[t, i]) ** 2 - np.abs(hist[i, h]) ** 2
            hist[i, cur[i]] = X[t, i]
        slots = [[(cur[i] - p) % S for p in range(P)] for i in range(I)]
        for o in range(O):
            y = np.zeros(K, complex)
            for i in range(I):
                if act[o, i]:
                    for p in range(L[o, i]):
                        y += hist[i, slots[i][p]] * np.conj(W[o, i, p])
            Y[t, o] = y
        if adapt:
            E[t] = D[t] - Y[t]
            for o in range(O):
                Q = norm[o].sum(axis=0)
                Q = np.where(Q < threshold, 0.0, 1.0 / (Q + 1e-15)) * mu[o]
                G = np.conj(E[t, o]) * Q
                for i in range(I):
                    if act[o, i]:
                        for p in range(L[o, i]):
                            W[o, i, p] += hist[i, slots[i][p]] * G
        cur = (cur + 1) % S
    return Y, E, W


def main():
    # chebwin warns about side-lobe levels below 45 dB, which the tests use on purpose.
    warnings.simplefilter("ignore", UserWarning)
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    data = np.fromfile(fin, dtype=np.float64)
    if cmd == "nlms":
        # args: I, O, K, P, T, adapt; data: X [T][I][K], D [T][O][K] (complex),
        # mu [O][K], L [O][I], act [O][I] (real), initial filters W0
        # [O][I][P][K] (complex)
        I, O, K, P, T, adapt = (int(a) for a in args[:6])
        n = 0
        X = cplx(data[n:n + 2 * T * I * K], (T, I, K)); n += 2 * T * I * K
        D = cplx(data[n:n + 2 * T * O * K], (T, O, K)); n += 2 * T * O * K
        mu = data[n:n + O * K].reshape(O, K); n += O * K
        L = data[n:n + O * I].reshape(O, I).astype(int); n += O * I
        act = data[n:n + O * I].reshape(O, I).astype(int); n += O * I
        W0 = cplx(data[n:n + 2 * O * I * P * K], (O, I, P, K)); n += 2 * O * I * P * K
        Y, E, W = nlms_model(X, D, mu, L, act, P, adapt, W0)
        out = np.concatenate([flat(Y), flat(E), flat(W)])
    elif cmd == "misalign":
        # args: P, K, T, mu; data: X [T][K], true filter Wt [P][K] (complex).
        # Desired d_t = sum_p X[t-p] conj(Wt[p]); returns d [T][K] and the
        # model's misalignment per frame in dB.
        P, K, T = int(args[0]), int(args[1]), int(args[2])
        mu = args[3]
        X = cplx(data[:2 * T * K], (T, K))
        Wt = cplx(data[2 * T * K:2 * T * K + 2 * P * K], (P, K))
        D = np.zeros((T, K), complex)
        for t in range(T):
            for p in range(P):
                if t - p >= 0:
                    D[t] += X[t - p] * np.conj(Wt[p])
        T_, I, O = T, 1, 1
        S = P
        hist = np.zeros((S, K), complex)
        W = np.zeros((P, K), complex)
        norm = np.zeros(K)
        curve = np.zeros(T)
        ref = np.sum(np.abs(Wt) ** 2)
        for t in range(T_):
            c = t % S
            norm += np.abs(X[t]) ** 2 - np.abs(hist[c]) ** 2
            hist[c] = X[t]
            y = np.zeros(K, complex)
            for p in range(P):
                y += hist[(c - p) % S] * np.conj(W[p])
            e = D[t] - y
            Q = np.where(norm < 1e-5, 0.0, 1.0 / (norm + 1e-15)) * mu
            G = np.conj(e) * Q
            for p in range(P):
                W[p] += hist[(c - p) % S] * G
            curve[t] = 10 * np.log10(np.sum(np.abs(W - Wt) ** 2) / ref)
        out = np.concatenate([flat(D), curve])
    elif cmd == "windows":
        # args: pairs (M, side-lobe level in dB); per pair, each window
        # normalised to sum 1: Hann without zero end points, Hamming,
        # Blackman-Harris, Dolph-Chebyshev.
        out = []
        for M, S in zip(args[0::2], args[1::2]):
            M = int(M)
            ws = [windows.hann(M + 2)[1:-1], windows.hamming(M), windows.blackmanharris(M),
                  windows.chebwin(M, at=S) if M >= 3 else np.ones(M)]
            out += [w / np.sum(w) for w in ws]
        out = np.concatenate(out)
    elif cmd == "peak":
        # args: fs, length m; data: signals of m samples.  Per signal, the
        # frequency of the largest peak of its Hann-windowed spectrum
        # (zero-padded 8 times, parabolic interpolation on the log magnitude).
        fs = args[0]
        out = []
        for sig in data.reshape(-1, int(args[1])):
            x = sig * np.hanning(len(sig))
            n = 8 * len(x)
            m = np.abs(np.fft.rfft(x, n))
            k = int(np.argmax(m[1:-1])) + 1
            a, b, c = np.log(m[k - 1:k + 2] + 1e-300)
            d = 0.5 * (a - c) / (a - 2 * b + c)
            out.append((k + d) * fs / n)
        out = np.array(out)
    elif cmd == "lag":
        # args: length n of x; data: x, then signals y of length m each.  Per
        # y: the lag behind x at the largest cross-correlation and its
        # fractional estimate (parabola through the peak).
        n = int(args[0])
        x = data[:n]
        ys = data[n:].reshape(-1, int(args[1]))
        out = []
        for y in ys:
            r = correlate(y, x, mode="full", method="fft")
            k = int(np.argmax(r))
            lag = k - (len(x) - 1)
            frac = 0.0
            if 0 < k < len(r) - 1:
                a, b, c = r[k - 1:k + 2]
                frac = 0.5 * (a - c) / (a - 2 * b + c)
            out += [lag, lag + frac]
        out = np.array(out)
    else:
        raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
