#!/usr/bin/python3
"""Float64 models for the tests of the ME frequency-domain processing.

Usage: mesigpro_sigpro_ref.py <command> <folder> [numbers...]
"stft" takes N R K and optionally K gains of the kept bins.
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


def stft_lowpass(x, N, R, K, gains=None):
    """Analysis (Hann, history of N, newest R per frame), the lowest K bins
    kept (each weighted by its gain when given), synthesis (Hann scaled by
    R / sum of squares) with overlap-add."""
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
        if gains is not None:
            X[:K] *= gains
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


def control_smooth_freq(b, a1, a2, c, m):
    """Frequency smoothing of a background row from subband 2 (in place on
    m, which keeps subbands 0 and 1)."""
    K, s = len(b), 2
    if K < s + 1:
        m[:] = b
        return
    m[s] = b[s]
    for k in range(s + 1, K):
        al = a2 if b[k] > c * b[k - 1] else a1
        m[k] = al * b[k] + (1 - al) * m[k - 1]
    m[K - 1] = 0.5 * b[K - 1] + 0.5 * m[K - 1]
    for k in range(K - 2, s - 1, -1):
        al = a2 if m[k] > c * m[k + 1] else a1
        m[k] = al * m[k] + (1 - al) * m[k + 1]


def control_estimate(A, B, M, t, v, w, Q, fr, lo, hi, proto, fvec, a1, a2, c):
    K = len(A)
    lo = min(max(lo, 0), K - 1)
    hi = max(min(hi, K - 1), lo)
    if t == 0:
        M[:] = v
    elif t == 1:
        M[:] = proto * 10 * v
    elif t == 2:
        control_smooth_freq(B, a1, a2, c, M)
        M *= v
    elif t == 3:
        M[:] = v * np.mean(B[lo:hi + 1])
    elif t == 4:
        M[:] = np.mean(A[lo:hi + 1])
    elif t == 5:
        f = 1000.0 + fvec
        F = 1000.0 + fr
        G = f / (F * Q + 1e-15)
        R = f / (F + 1e-15)
        H = np.sqrt(G * G + (1 - R * R) ** 2 + 1e-15)
        M[:] = w / (H * Q) + v
    elif t == 6:
        M[:] = proto * 10 * v + w


def control(P, data):
    """The cancellation and suppression control over T frames. P holds the
    settings (layout in the test); data per frame: ME before and after
    cancellation [I][K], references [J][K], signal references [I][K], error
    [I][K] (complex), filter power [I][J][K]."""
    it = iter(P)
    T, I, J, K, N0 = (int(next(it)) for _ in range(5))
    fs, fft, fast, slow, thres, inc, a1, a2, c = (next(it) for _ in range(9))
    per_i = np.array([[next(it) for _ in range(18)] for _ in range(I)])
    per_ij = np.array([[[next(it) for _ in range(9)] for _ in range(J)] for _ in range(I)]).reshape(I, J, 9)
    fvec = np.arange(K) * fs / fft
    proto = np.zeros(K)
    proto[1:] = 1.0 / fvec[1:]
    proto[0] = proto[1] if K > 1 else fft / fs
    thr_db = 20 * np.log10(thres)

    def smooth(X, S, n):
        h = np.abs(X.real) + np.abs(X.imag)
        if n < N0:
            S[:] = h
            return
        with np.errstate(divide='ignore', invalid='ignore'):
            d = np.abs(20 * np.log10(S) - 20 * np.log10(h))
        S[:] = S + (h - S) * np.where(d > thr_db, fast, slow)

    def background(A, B, n):
        if n < N0:
            B[:] = A
        else:
            B[:] = np.minimum(B * inc, A)

    Sn, Se, Sr, Ss, Sc = np.zeros((J, K)), np.zeros((I, K)), np.zeros((I, K)), np.zeros((I, K)), np.zeros((I, K))
    Bn, Mn = np.full((I, J, K), 1e4), np.zeros((I, J, K))
    Bm, Mm = np.full((I, K), 1e4), np.zeros((I, K))
    Bs, Ms = np.zeros((I, K)), np.zeros((I, K))
    step = np.zeros((I, K))
    noise = np.zeros((I, K))
    out = []
    per = 4 * I * K + 2 * J * K + 2 * I * K + I * J * K
    data = data.reshape(T, -1)
    for n in range(T):
        f = data[n]
        Mb = cplx(f[:2 * I * K], [I, K])
        Ma = cplx(f[2 * I * K:4 * I * K], [I, K])
        X = cplx(f[4 * I * K:4 * I * K + 2 * J * K], [J, K])
        o = 4 * I * K + 2 * J * K
        Sg = cplx(f[o:o + 2 * I * K], [I, K])
        E = cplx(f[o + 2 * I * K:o + 4 * I * K], [I, K])
        W = f[o + 4 * I * K:o + 4 * I * K + I * J * K].reshape(I, J, K)
        for j in range(J):
            smooth(X[j], Sn[j], n)
        for i in range(I):
            smooth(E[i], Se[i], n)
            smooth(Mb[i], Sr[i], n)
            smooth(Sg[i], Ss[i], n)
            smooth(Ma[i], Sc[i], n)
        for i in range(I):
            q = per_i[i]
            for j in range(J):
                r = per_ij[i, j]
                background(Sn[j], Bn[i, j], n)
                control_estimate(Sn[j], Bn[i, j], Mn[i, j], int(r[0]), r[1], r[2], r[3], r[4], int(r[5]),
                                 int(r[6]), proto, fvec, a1, a2, c)
            background(Sr[i], Bm[i], n)
            control_estimate(Sr[i], Bm[i], Mm[i], int(q[0]), q[1], q[2], q[3], q[4], int(q[5]), int(q[6]), proto,
                             fvec, a1, a2, c)
            background(Ss[i], Bs[i], n)
            control_estimate(Ss[i], Bs[i], Ms[i], int(q[7]), q[8], q[9], q[10], q[11], int(q[12]), int(q[13]),
                             proto, fvec, a1, a2, c)
        Mss = Ms * per_i[:, 14:15]
        act = np.zeros((I, J, K))
        for i in range(I):
            for j in range(J):
                sel = per_ij[i, j, 7] != 0
                if not sel or per_i[i, 17] == 0:
                    act[i, j] = 1.0 if sel else 0.0
                else:
                    act[i, j] = (Sn[j] > Mn[i, j]).astype(float)
            t, mx = int(per_i[i, 15]), per_i[i, 16]
            if t in (0, 1):
                num = Mss[i] ** 2 + np.sum(act[i] * (Mm[i] ** 2 + Mn[i] ** 2 * W[i]), axis=0)
                r = num / (Se[i] ** 2 + 1e-15)
                s = 1 - np.sqrt(r) if t == 0 else 1 - r
                step[i] = np.minimum(mx, np.maximum(0, s))
            elif t == 2:
                step[i] = 0
            elif t == 4:
                step[i] = mx
        if J > 0:
            noise += 0.1 * (per_ij[:, 0, 8:9] * Sn[0] - noise)
        wgt = 1 - np.minimum((Mn / (Sn[None, :, :] + 1e-15)) ** 2, 1)
        out.append(np.concatenate([Sn.ravel(), Se.ravel(), Sr.ravel(), Ss.ravel(), Sc.ravel(), Mn.ravel(),
                                   Mm.ravel(), Mss.ravel(), act.ravel(), step.ravel(), noise.ravel(), wgt.ravel()]))
    return np.array(out)


def main():
    cmd, folder = sys.argv[1], sys.argv[2]
    a = [float(v) for v in sys.argv[3:]]
    if cmd == "stft":
        N, R, K = int(a[0]), int(a[1]), int(a[2])
        x = np.fromfile(folder + "in.bin")
        gains = np.array(a[3:3 + K]) if len(a) > 3 else None
        stft_lowpass(x, N, R, K, gains).tofile(folder + "out.bin")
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
    elif cmd == "control":
        data = np.fromfile(folder + "in.bin")
        n = int(data[0])
        control(data[1:1 + n], data[1 + n:]).tofile(folder + "out.bin")
    else:
        sys.exit("unknown command " + cmd)
    print("ok")


main()
