"""Float64 model of the feedback canceller's filter path.

Reads the record of feedbcanc_test.cpp: sizes, the step size and the delay
search settings, then per frame Y, X, Xu, the module's output E, filters W
(conjugated, per pair its partitions) and delay estimates.  The model keeps
the loudspeaker histories (H_l frames, newest at the write index), forms the
estimate from Xu, the error Eu, adapts (individual: each pair normalised by
its own loudspeaker's power; common: by the sum over loudspeakers; power =
sum of |Xu|^2 over the history / S, inverse 0 below 1e-5; the step size is 0
where that power lies more than 20 dB below min(H_l / S, 8) times the squared
smoothed magnitude |re| + |im| of Xu, smoothing a from 0.5), searches the
delays on the filters before the update and forms E from X with the updated
filters.  The module's tiny noise (1e-10) is left out.  Prints
"err <name> <largest relative error>" for E, W and the delays.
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
            frames.append({})
        elif frames:
            frames[-1][t[0]] = np.array([float(v) for v in t[1:]])
        else:
            A[t[0]] = np.array([float(v) for v in t[1:]])


def cx(v, *shape):
    return (v[0::2] + 1j * v[1::2]).reshape(*shape)


M, L, K, S = (int(P[k]) for k in ("M", "L", "K", "S"))
mu = P["mu"]
H = A["H"].astype(int)
parts = A["PARTS"].reshape(M, L).astype(int)
hx = [np.zeros((H[l], K), complex) for l in range(L)]
hu = [np.zeros((H[l], K), complex) for l in range(L)]
w = [0] * L
W = [[np.full((parts[m, l], K), 1e-15 + 1e-15j) for l in range(L)] for m in range(M)]
delay = np.full((M, L), P["d0"])
b_index = int(P["b0"])
xs = np.full((L, K), 0.5)


def estimate(hist, m):
    acc = np.zeros(K, complex)
    for l in range(L):
        for p in range(parts[m, l]):
            acc += hist[l][(w[l] - p * S) % H[l]] * np.conj(W[m][l][p])
    return acc


def inverse(r):
    return np.where(r < 1e-5, 0.0, 1.0 / (r + 1e-15))


worst = {"E": 0.0, "W": 0.0, "delay": 0.0}
held = [0]
for fr in frames:
    Y = cx(fr["Y"], M, K)
    X = cx(fr["X"], L, K)
    Xu = cx(fr["XU"], L, K)
    for l in range(L):
        hx[l][w[l]] = X[l]
        hu[l][w[l]] = Xu[l]
    norm = [np.sum(np.abs(hu[l]) ** 2, axis=0) / S for l in range(L)]
    xs += P["aXs"] * (np.abs(Xu.real) + np.abs(Xu.imag) + 1e-10 - xs)
    # what the smoothed magnitude stands for over each history
    stands = [min(H[l] / S, 8.0) * xs[l] ** 2 for l in range(L)]
    Eu = np.array([Y[m] - estimate(hu, m) for m in range(M)])
    # Delay search on the filters before the update.
    b = b_index
    for m in range(M):
        for l in range(L):
            b = b_index
            d = delay[m, l]
            for _ in range(int(P["n"])):
                b = (b + 1) % K
                v = P["decay"] ** np.arange(1, parts[m, l] + 1) * np.abs(W[m][l][:, b].real) + \
                    P["decay"] ** np.arange(1, parts[m, l] + 1) * np.abs(W[m][l][:, b].imag)
                d += (S * int(np.argmax(v)) - d) * P["a"]
            delay[m, l] = d
    b_index = b
    for m in range(M):
        total = sum(norm)
        for l in range(L):
            if P["individual"]:
                step = np.where(norm[l] < 0.01 * stands[l], 0.0, mu)
            else:
                step = np.where(total < 0.01 * sum(stands), 0.0, mu)
            held[0] += int(np.sum(step == 0.0))
            factor = inverse(norm[l] if P["individual"] else total) * step * np.conj(Eu[m])
            for p in range(parts[m, l]):
                W[m][l][p] += hu[l][(w[l] - p * S) % H[l]] * factor
    E = np.array([Y[m] - estimate(hx, m) for m in range(M)])
    got = cx(fr["OUT"], M, K)
    worst["E"] = max(worst["E"], float(np.linalg.norm(got - E) / np.linalg.norm(Y)))
    gw = fr["W"]
    mw = np.concatenate([np.stack([W[m][l].real, W[m][l].imag], axis=-1).ravel()
                         for m in range(M) for l in range(L)])
    worst["W"] = max(worst["W"], float(np.linalg.norm(gw - mw) / np.linalg.norm(mw)))
    worst["delay"] = max(worst["delay"], float(np.max(np.abs(fr["DELAY"] - delay.ravel()) /
                                                      np.maximum(1.0, np.abs(delay.ravel())))))
    for l in range(L):
        w[l] = (w[l] + 1) % H[l]

for name, value in worst.items():
    print("err %s %.3g" % (name, value))
print("held %d" % held[0])
