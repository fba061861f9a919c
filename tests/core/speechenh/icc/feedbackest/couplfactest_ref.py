"""Float64 model of the offset-driven coupling-factor estimation.

Reads the record written by couplfactest_test.cpp (settings, then per frame
the inputs and the module's flags, adaptive factors and outputs) and forms
the window sums directly over the band history instead of as running sums:
post = rows n - post + 2 .. n, pre = rows n - post - pre + 2 .. n - post
(rows before frame 0 are 0).  Prints "err <name> <max relative error>",
"mismatch flags <count>" and "first offset <frame of the first band-0 flag
of microphone 0>".
"""
import sys

import numpy as np

P, A, frames = {}, {}, []
with open(sys.argv[1]) as f:
    for line in f:
        t = line.split()
        if t[0] == "P":
            P[t[1]] = float(t[2])
        elif t[0] == "F":
            frames.append({"mode": int(t[2])})
        elif frames:
            frames[-1][t[0]] = np.array([float(v) for v in t[1:]])
        else:
            A[t[0]] = np.array([float(v) for v in t[1:]])

M, L, K, B = (int(P[k]) for k in ("M", "L", "K", "B"))
pre, post, premax, conv = (int(P[k]) for k in ("pre", "post", "premax", "conv"))
borders = A["BORDERS"].astype(int)
lows = np.concatenate(([0], borders[:-1]))
delays = A["DELAYS"].reshape(L, M).astype(int)
cf = A["CF"].reshape(M, L, K)
cm = np.full((M, K), P["cm0"])

band_rows, err_rows, noise_rows, lsp_rows = [], [], [], []
flag_mismatch, first = 0, -1
worst = {"cm": 0.0, "out": 0.0}
for n, fr in enumerate(frames):
    err = fr["ERR"].reshape(M, K)
    noise = fr["NOISE"].reshape(M, K)
    lsp = fr["LSP"].reshape(L, K)
    adapt = fr["ADAPT"].reshape(M, K)
    err_rows.append(err)
    noise_rows.append(noise)
    lsp_rows.append(lsp)
    band = np.zeros((M, B))
    for b in range(B):
        nb = borders[b] - lows[b]
        band[:, b] = err[:, lows[b]:borders[b]].sum(axis=1) / (nb - 1)
    band_rows.append(band)

    def rows(first_row, last_row):
        return sum((band_rows[j] for j in range(max(first_row, 0), last_row + 1)), np.zeros((M, B)))

    e_post = rows(n - post + 2, n)
    e_pre = rows(n - post - pre + 2, n - post)
    ratio = e_pre / (e_post + 1e-15) * (post / pre)
    flags = ratio > P["thr"]
    flag_mismatch += int(np.sum(flags != fr["FLAGS"].reshape(M, B).astype(bool)))
    if first < 0 and flags[0, 0]:
        first = n
    r = n - post + 1
    for m in range(M):
        for k in range(K):
            b = int(np.searchsorted(borders, k, side="right"))
            if b >= B or not flags[m, b]:
                continue
            s = 0.0
            for l in range(L):
                j = n - delays[l, m] - conv - post + 1
                s += lsp_rows[j][l, k] if j >= 0 else 0.0
            if not s > P["minlsp"]:
                continue
            e = err_rows[r][m, k] if r >= 0 else 0.0
            v = noise_rows[r][m, k] if r >= 0 else 0.0
            q = (e - v) / s
            cm[m, k] *= P["inc"] if q > cm[m, k] else P["dec"]
    got_cm = fr["CM"].reshape(M, K)
    worst["cm"] = max(worst["cm"], float(np.max(np.abs(got_cm - cm) / np.abs(cm))))
    # The module's factors carry on (a comparison within rounding could
    # otherwise split the two histories for good).
    cm = got_cm.copy()
    f = P["overlm"] * cf
    g = (P["overm"] * cm)[:, None, :]
    mode = fr["mode"]
    if mode == 0:
        out = np.minimum(f, g)
    elif mode == 1:
        out = np.maximum(f, g)
    elif mode == 3:
        out = cf * adapt[:, None, :] * P["overlm"]
    else:
        out = f
    got = fr["OUT"].reshape(M, L, K)
    worst["out"] = max(worst["out"], float(np.max(np.abs(got - out) / np.abs(out))))

for name, value in worst.items():
    print("err %s %.3g" % (name, value))
print("mismatch flags %d" % flag_mismatch)
print("first offset %d" % first)
