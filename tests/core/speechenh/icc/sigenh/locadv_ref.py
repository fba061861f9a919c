#!/usr/bin/python3
"""References for the advanced localisation.

locadv_ref.py gcc DIR
    Float64 model of the delay estimation: per pair of every array the
    smoothed cross-spectrum S += beta (X_j conj(X_k) - S), PHAT (1/|S|) or
    PHAT-MX (1/(|S_a| + alpha |S_b|)) weights, inverse real FFT of length N,
    peak search over -Lmax .. Lmax in that order, energy-ratio test,
    peak-lag histogram (kept in float32, as the module stores it: its
    threshold is met within float rounding at 16 kHz; decaying entries are
    held at 1e-15), parabola.
    DIR/params.txt "name value"; DIR/in.f32 per frame [A*M][K][re, im];
    DIR/out.f32 per frame [A][P] (found, tau in samples).
    Prints "frames", "found_mismatch", "found", "tau_dev".

locadv_ref.py fit DIR
    scipy.optimize.least_squares on the conic residuals of the trusted
    pairs.  DIR/fit.txt: "mics x0 y0 x1 y1 ...", then per problem "start x
    y" and one "d j k value" line per trusted pair (path difference in
    metres).  Prints "x X" and "y Y" per problem.
"""
import sys

import numpy as np


def params(d):
    P = {}
    for line in open(d + "/params.txt"):
        f = line.split()
        P[f[0]] = float(f[1])
    return P


def gcc(d):
    P = params(d)
    A, M, K, N, D = (int(P[k]) for k in ("A", "M", "K", "N", "D"))
    beta, gamma, alpha = P["beta"], np.float32(P["gamma"]), P["alpha"]
    T, t1, t2 = int(P["T"]), P["t1"], np.float32(P["t2"])
    mix = int(P["type"]) == 0 and A == 2
    pairs = [(j, j + 1 + l, l) for j in range(M - 1) for l in range(M - 1 - j)]
    fin = np.fromfile(d + "/in.f32", dtype=np.float32).astype(np.float64)
    per = A * M * K * 2
    frames = fin.size // per
    out = np.fromfile(d + "/out.f32", dtype=np.float32).astype(np.float64).reshape(frames, A, len(pairs), 2)
    S = np.full((A, len(pairs), K), 1e-15 + 1e-15j)
    H = [[np.full(2 * (l + 1) * D + 1, np.float32(1e-15), dtype=np.float32) for (_, _, l) in pairs] for _ in range(A)]
    mismatch = found_n = 0
    dev = 0.0
    for n in range(frames):
        X = fin[n * per:(n + 1) * per].reshape(A, M, K, 2)
        X = X[..., 0] + 1j * X[..., 1]
        for p, (j, k, l) in enumerate(pairs):
            Lmax = (l + 1) * D
            for m in range(A):
                S[m, p] += beta * (X[m, j] * np.conj(X[m, k]) - S[m, p])
            psd = np.maximum(np.abs(S[:, p]), 1e-15)
            for m in range(A):
                w = 1.0 / (psd[m] + alpha * psd[1 - m]) if mix else 1.0 / psd[m]
                spec = np.zeros(N // 2 + 1, dtype=complex)
                spec[:min(K, N // 2 + 1)] = (w * S[m, p])[:N // 2 + 1]
                G = np.fft.irfft(spec, N)
                q = N - Lmax if Lmax > 0 else 0
                best = G[q]
                for L in range(-Lmax + 1, Lmax + 1):
                    i = L if L >= 0 else N + L
                    if G[i] > best:
                        best, q = G[i], i
                lag = q if q < N - Lmax else q - N
                E = np.sum(G * G)
                Ep = sum(G[u % N] ** 2 for u in range(q - T, q + T + 1))
                ok = Ep / (E - Ep) > (E / N) * t1
                tau = 0.0
                if ok:
                    h = H[m][p]
                    v = lag + Lmax
                    peak = np.float32(h[v] + gamma * (np.float32(1) - h[v]))
                    for u in range(h.size):
                        h[u] = max(np.float32(h[u] - gamma * h[u]), np.float32(1e-15))
                    h[v] = peak
                    ok = h[v] > t2
                if ok:
                    y0, y1, y2 = G[(q - 1) % N], G[q], G[(q + 1) % N]
                    tau = lag + (y0 - y2) / (2 * y0 - 4 * y1 + 2 * y2)
                    ok = -Lmax <= tau <= Lmax
                f_c, tau_c = out[n, m, p]
                if bool(ok) != (f_c > 0.5):
                    mismatch += 1
                elif ok:
                    found_n += 1
                    dev = max(dev, abs(tau - tau_c))
    print("frames", frames)
    print("found_mismatch", mismatch)
    print("found", found_n)
    print("tau_dev", dev)


def fit(d):
    from scipy.optimize import least_squares
    mics = None
    problems = []
    for line in open(d + "/fit.txt"):
        f = line.split()
        if f[0] == "mics":
            v = [float(x) for x in f[1:]]
            mics = np.array(v).reshape(-1, 2)
        elif f[0] == "start":
            problems.append((np.array([float(f[1]), float(f[2])]), []))
        elif f[0] == "d":
            problems[-1][1].append((int(f[1]), int(f[2]), float(f[3])))

    def residuals(r, rows):
        out = []
        for j, k, dd in rows:
            (xj, yj), (xk, yk) = mics[j], mics[k]
            Xm, Ym, Xp, Yp = xj - xk, yj - yk, xj + xk, yj + yk
            z = xj * xj + yj * yj - xk * xk - yk * yk
            Zp = xj * xj + yj * yj + xk * xk + yk * yk
            d2 = dd * dd
            F = [4 * (Xm * Xm - d2), 8 * Xm * Ym, 4 * (Ym * Ym - d2), 4 * (d2 * Xp - z * Xm), 4 * (d2 * Yp - z * Ym),
                 d2 * d2 - 2 * d2 * Zp + z * z]
            x, y = r
            out.append(F[0] * x * x + F[1] * x * y + F[2] * y * y + F[3] * x + F[4] * y + F[5])
        return np.array(out)

    for start, rows in problems:
        res = least_squares(residuals, start, args=(rows,), xtol=1e-12, ftol=1e-12, gtol=1e-12)
        print("x", res.x[0])
        print("y", res.x[1])


if __name__ == "__main__":
    {"gcc": gcc, "fit": fit}[sys.argv[1]](sys.argv[2])
