#!/usr/bin/python3
"""Float64 models for the tests of the ME frequency-domain processing.

Usage: mesigpro_sigpro_ref.py <command> <folder> [numbers...]
Inputs and outputs are raw float64 files in the folder (complex values as
(re, im) pairs); each command says which.
"""
import sys
import numpy as np


def cplx(a, shape):
    a = np.asarray(a, dtype=np.float64).reshape(tuple(shape) + (2,))
    return a[..., 0] + 1j * a[..., 1]


def flat(c):
    c = np.asarray(c, dtype=np.complex128)
    return np.stack([c.real, c.imag], axis=-1).ravel()


def hann(n):
    # The filterbanks' Hann window: no zero end points.
    i = np.arange(n)
    return 0.5 * (1.0 + np.cos(2 * np.pi * (i + 1) / (n + 1) - np.pi))


def stft_lowpass(x, N, R, K):
    """Analysis (Hann, history of N, newest R per frame), the lowest K bins
    kept, synthesis (Hann scaled by R / sum of squares) with overlap-add."""
    T = len(x) // R
    wa = hann(N)
    ws = hann(N)
    if N == 2 * R:
        wa = np.sqrt(wa)
        ws = np.sqrt(ws)
    ws = ws * R / np.sum(ws ** 2)
    xp = np.concatenate([np.zeros(N - R), x])
    out = np.zeros(T * R + N)
    y = np.zeros(T * R)
    for t in range(T):
        seg = xp[t * R:t * R + N] * wa
        X = np.fft.rfft(seg)
        X[K:] = 0
        s = np.fft.irfft(X, N) * ws
        out[t * R:t * R + N] += s
        y[t * R:(t + 1) * R] = out[t * R:(t + 1) * R]
    return y


def subsel(X, o, N, P, S, m):
    """Lower sideband of one spectrum at frame m: conj(bin o - k) with the
    frame-phase correction."""
    out = np.array([X[o - k] for k in range(N)])
    if m >= S - 1:
        e = ((m - S + 1) * o) % P
        out = out * np.exp(-2j * np.pi * e / P)
    return np.conj(out)


def combcon(X, first, last, slow, fast, switch, inc, S, background):
    """X [T][I][K]; per frame the correlations [I][I] and noise correlations
    [I][I][K], flattened frame by frame."""
    T, I, K = X.shape
    s = np.full((I, K), 1000.0)
    b = np.full((I, K), 1000.0)
    p = np.zeros((K, I, I))
    res = []
    tiny = 1e-30
    sw = 20 * np.log10(max(switch, tiny))
    for n in range(T):
        x = X[n]
        m = np.abs(x.real) + np.abs(x.imag)
        d = np.abs(20 * np.log10(np.maximum(s, tiny)) - 20 * np.log10(np.maximum(m, tiny)))
        w = np.where(d > sw, fast, slow)
        s = s + (m - s) * w
        if n < S:
            b = s.copy()
        else:
            b = np.minimum(b * inc, s)
        mean = b[:, first:last + 1].mean(axis=1)
        bn = b / np.maximum(mean, 1e-15)[:, None]
        c = np.zeros((I, I))
        for i in range(I):
            for l in range(I):
                c[i, l] = np.sum((x[i, first:] * np.conj(x[l, first:])).real)
        N = np.zeros((I, I, K))
        for i in range(I):
            for l in range(I):
                if background:
                    N[i, l] = bn[i] * c[i, l] * bn[l] + 1e-15
                else:
                    v = np.where(x[i].real != 0, (x[i] * np.conj(x[l])).real, 1.0)
                    if n < 2 * S:
                        p[:, i, l] = v
                    else:
                        p[:, i, l] = p[:, i, l] + (v - p[:, i, l]) * slow
                    N[i, l] = p[:, i, l]
        res.append(np.concatenate([c.ravel(), N.ravel()]))
    return np.concatenate(res)


def cancel(M, X, L, mu, carrier, startup):
    """Noise cancellation with every path active, fixed step mu from frame 1
    on (the container's marker), M [T][I][K] ME subbands, X [T][J][K]
    references; the output subbands [T][I][K]."""
    T, I, K = M.shape
    J = X.shape[1]
    D = L // 2 + 1
    ring = np.zeros((D, I, K), complex)
    hist = np.zeros((J, L, K), complex)
    W = np.zeros((I, J, L, K), complex)
    ri = 0
    h = 0
    out = np.zeros((T, I, K), complex)
    for n in range(T):
        ring[ri] = M[n]
        ri = (ri + 1) % D
        dme = ring[ri].copy()
        hist[:, h] = X[n]
        Y = np.zeros((I, K), complex)
        for i in range(I):
            for j in range(J):
                for l in range(L):
                    Y[i] += hist[j, (h - l) % L] * np.conj(W[i, j, l])
        E = dme - Y
        step = np.full(K, mu if n >= 1 else 0.0)
        step[:carrier] = 0.0
        if n < startup:
            step[:] = 0.0
        P = np.sum(np.abs(hist) ** 2, axis=(0, 1))
        q = np.where(P < 1e-15, 0.0, step / (P + 1e-15))
        for i in range(I):
            G = np.conj(E[i]) * q
            for j in range(J):
                for l in range(L):
                    W[i, j, l] += hist[j, (h - l) % L] * G
        h = (h + 1) % L
        out[n] = dme if n <= startup else E
    return out


def main():
    cmd, folder = sys.argv[1], sys.argv[2]
    a = [float(v) for v in sys.argv[3:]]
    if cmd == "stft":
        N, R, K = int(a[0]), int(a[1]), int(a[2])
        x = np.fromfile(folder + "in.bin")
        stft_lowpass(x, N, R, K).tofile(folder + "out.bin")
    elif cmd == "subsel":
        B, o, N, P, S, T = (int(v) for v in a[:6])
        X = cplx(np.fromfile(folder + "in.bin"), [T, B])
        out = [subsel(X[m], o, N, P, S, m) for m in range(T)]
        flat(np.array(out)).tofile(folder + "out.bin")
    elif cmd == "combcon":
        T, I, K, first, last, S, bg = (int(v) for v in a[:7])
        slow, fast, switch, inc = a[7:11]
        X = cplx(np.fromfile(folder + "in.bin"), [T, I, K])
        combcon(X, first, last, slow, fast, switch, inc, S, bg).tofile(folder + "out.bin")
    elif cmd == "cancel":
        T, I, J, K, L, carrier, startup = (int(v) for v in a[:7])
        mu = a[7]
        data = np.fromfile(folder + "in.bin")
        M = cplx(data[:T * I * K * 2], [T, I, K])
        X = cplx(data[T * I * K * 2:], [T, J, K])
        flat(cancel(M, X, L, mu, carrier, startup)).tofile(folder + "out.bin")
    else:
        sys.exit("unknown command " + cmd)
    print("ok")


main()
