# Float32 model of the automatic equaliser control, written from the
# algorithm's description (not from the C++): smoothing, running
# neighbourhood sum, normalisation, recovery, slow and fast detection with
# parabolic notches, filtering.  Reads the parameter file and the input
# spectra the test wrote, runs every seat through all frames and compares
# G, D, Ss, Sf and N of every frame with what the module produced.
# Prints, per quantity, the largest relative difference and the number of
# differing peak decisions.
import sys
import numpy as np

f32 = np.float32
params_path, x_path, got_path = sys.argv[1:4]
tok = open(params_path).read().split()
K, S, F = int(tok[0]), int(tok[1]), int(tok[2])
names = ["up", "down", "M", "thLow", "thHigh", "normFactor", "fast", "thFast", "depthLow", "depthHigh",
         "fastDepth", "slope", "minGain", "W", "Winv", "filterSmooth"]
p = {}
for i, n in enumerate(names):
    p[n] = f32(tok[3 + i])
M = int(p["M"])
winlen = np.array([f32(t) for t in tok[3 + len(names):3 + len(names) + K]], dtype=np.float32)

X = np.fromfile(x_path, dtype=np.float32).reshape(F, S, K, 2)
got = np.fromfile(got_path, dtype=np.float32).reshape(F, S, 5, K)

Ss = np.full((S, K), f32(0.01), dtype=np.float32)
Sf = np.zeros((S, K), dtype=np.float32)
N = np.zeros((S, K), dtype=np.float32)
G = np.ones((S, K), dtype=np.float32)
one = f32(1)


def vertex(n, l):
    den = f32(f32(f32(2) * n[l - 1] - f32(4) * n[l]) + f32(2) * n[l + 1])
    with np.errstate(divide="ignore", invalid="ignore"):
        b = f32(f32(l) + f32(f32(n[l - 1] - n[l + 1]) / den))
    if not (b >= f32(l) - one and b <= f32(l) + one):
        b = f32(l)
    return b


def notch_range(b):
    lo = int(np.ceil(np.float64(f32(b - p["W"]))))
    hi = int(np.trunc(np.float64(f32(b + p["W"]))))
    return max(lo, 0), min(hi, K - 1)


worst = {"G": 0.0, "Ss": 0.0, "Sf": 0.0, "N": 0.0}
d_mismatch = 0
slow_peaks = fast_peaks = 0


def rel(a, b):
    a = a.astype(np.float64)
    b = b.astype(np.float64)
    return float(np.max(np.abs(a - b) / np.maximum(np.maximum(np.abs(a), np.abs(b)), 1e-30)))


for n in range(F):
    for s in range(S):
        xr, xi = X[n, s, :, 0], X[n, s, :, 1]
        A = np.sqrt(xr * xr + xi * xi).astype(np.float32)
        ss = Ss[s]
        rise = (ss + (p["up"] * (A - ss).astype(np.float32)).astype(np.float32)).astype(np.float32)
        fall = (ss * p["down"]).astype(np.float32)
        ss[:] = np.maximum(np.where(A > ss, rise, fall), f32(1e-10))
        nn = N[s]
        Q = f32(0)
        for m in range(2, min(M + 1, K - 1) + 1):
            Q = f32(Q + ss[m])
        for k in range(1, K):
            if k > 1:
                # The change of the sum: ((gained k-1 - lost k) + gained k+M)
                # - lost k-M-1, terms outside [1, K-1] left out.
                d = f32(ss[k - 1] - ss[k])
                if k + M <= K - 1:
                    d = f32(d + ss[k + M])
                if k - M - 1 >= 1:
                    d = f32(d - ss[k - M - 1])
                Q = f32(Q + d)
            v = one
            if Q > f32(1e-20):
                t = f32(one - f32(f32(one - G[s, k]) * p["normFactor"]))
                v = f32(f32(f32(t * winlen[k]) * ss[k]) / Q)
            nn[k] = max(v, one)
        I = (one - ((one - G[s]) * p["filterSmooth"]).astype(np.float32)).astype(np.float32)
        D = np.zeros(K, dtype=bool)
        for l in range(1, K):
            if not (nn[l] >= p["thLow"] and I[l] > p["minGain"]):
                continue
            if l == K - 1:
                if not nn[l] > nn[l - 1]:
                    continue
                b = f32(l)
            else:
                if not (nn[l] > nn[l - 1] and nn[l] > nn[l + 1]):
                    continue
                b = vertex(nn, l)
            D[l] = True
            slow_peaks += 1
            if nn[l] > p["thHigh"] or not p["thHigh"] > p["thLow"]:
                d = p["depthHigh"]
            else:
                d = f32(p["depthLow"] + f32(f32(nn[l] - p["thLow"]) * p["slope"]))
            floor = f32(p["minGain"] / I[l])
            e = min(f32(max(d, floor) - one), f32(0))
            lo, hi = notch_range(b)
            for m in range(lo, hi + 1):
                dd = f32(f32(f32(m) - b) * p["Winv"])
                h = f32(dd * dd)
                I[m] = min(f32(I[m] * f32(one + f32(e * f32(one - h)))), one)
        sf = Sf[s]
        v = (sf + (p["fast"] * (A - sf).astype(np.float32)).astype(np.float32)).astype(np.float32)
        sf[:] = np.where(v < f32(1e-20), f32(0), v)
        for l in range(2, K - 2):
            mean = f32(f32(f32(f32(sf[l - 2] + sf[l - 1]) + sf[l + 1]) + sf[l + 2]) * f32(0.25))
            if not (f32(sf[l] - mean) > p["thFast"] and I[l] > p["minGain"] and sf[l] > sf[l + 1]
                    and sf[l] > sf[l - 1]):
                continue
            D[l] = True
            fast_peaks += 1
            b = vertex(nn, l)
            lo, hi = notch_range(b)
            for m in range(lo, hi + 1):
                # I (1 + (D / I - 1)(1 - h)) for D < I, as I + (D - I)(1 - h).
                if not p["fastDepth"] < I[m]:
                    continue
                dd = f32(f32(f32(m) - b) * p["Winv"])
                h = f32(dd * dd)
                I[m] = min(f32(I[m] + f32(f32(p["fastDepth"] - I[m]) * f32(one - h))), one)
        G[s] = I
        g = got[n, s]
        worst["G"] = max(worst["G"], rel(G[s], g[0]))
        d_mismatch += int(np.sum(D != (g[1] != 0)))
        worst["Ss"] = max(worst["Ss"], rel(ss, g[2]))
        worst["Sf"] = max(worst["Sf"], rel(sf, g[3]))
        worst["N"] = max(worst["N"], rel(nn, g[4]))
        # Continue from the module's state so that one early difference is
        # reported once instead of spreading.
        G[s] = g[0]
        Ss[s] = g[2]
        Sf[s] = g[3]
        N[s] = g[4]

for k in ("G", "Ss", "Sf", "N"):
    print(k, "%.3e" % worst[k])
print("Dmismatch", d_mismatch)
print("slowPeaks", slow_peaks)
print("fastPeaks", fast_peaks)
