# Float64 model of the sonar's six CFAR types, written from the rules the
# detector follows (window sums taken directly, not as running sums), and
# of its two multiplier searches.
# argv: input file, output file.  Input: 19 float64 header values
#   Nr Nb n G Ga k type pings a2n an KVI KMR aT aB aOS beta unused w Pfa
# then pings x Nr x Nb float32 magnitudes.  Output: pings x Nr x Nb float64
# thresholds (NaN where the cell gets no output and no detection).
# Prints "L aT aOS" (learning pings and the two searched multipliers).
import math
import sys

import numpy as np

h = np.fromfile(sys.argv[1], dtype="<f8", count=19)
Nr, Nb, n, G, Ga, k, typ, pings = (int(v) for v in h[:8])
a2n, an, KVI, KMR, aT, aB, aOS, beta, _, w, pfa = (float(v) for v in h[8:19])
inp = np.fromfile(sys.argv[1], dtype="<f4", offset=19 * 8).reshape(pings, Nr, Nb)

# Guard cells along range: G + n < Nr / 2 where n allows it.
if 2 * (G + n) >= Nr and n <= (Nr - 1) // 2:
    G = (Nr - 1) // 2 - n


def vi(X, G, n):
    """VI CFAR thresholds along axis 0; NaN outside the interior."""
    N = X.shape[0]
    T = np.full(X.shape, np.nan)
    if n <= 0 or 2 * (G + n) >= N:
        return T
    zero = np.zeros((1, X.shape[1]))
    cs = np.vstack([zero, np.cumsum(X, axis=0)])
    cq = np.vstack([zero, np.cumsum(X * X, axis=0)])
    i = np.arange(G + n, N - G - n)
    SA = cs[i - G] - cs[i - G - n]
    QA = cq[i - G] - cq[i - G - n]
    SB = cs[i + G + n + 1] - cs[i + G + 1]
    QB = cq[i + G + n + 1] - cq[i + G + 1]
    VIA = n * QA / SA**2
    VIB = n * QB / SB**2
    MR = SA / SB
    A = ~(VIA > KVI)
    B = ~(VIB > KVI)
    same = ~((MR > KMR) | (MR < 1.0 / KMR))
    mu = np.select([A & B & same, A & B, A, B],
                   [(SA + SB) / (2 * n), np.maximum(SA, SB) / n, SA / n, SB / n], np.minimum(SA, SB) / n)
    T[i] = np.where(A & B & same, a2n, an) * mu
    return T


def os_thresholds(X):
    T = np.empty(X.shape)
    for j in range(Nr):
        a = max(0, min(n, Nr - 1 - j - G))
        c = max(0, min(n, j - G))
        after, before = a, c
        if a < n:
            before = 2 * n - a
        elif c < n:
            after = 2 * n - c
        idx = list(range(j - G - before, j - G)) + list(range(j + G + 1, j + G + after + 1))
        T[j] = np.sort(X[idx], axis=0)[k - 1] * aOS
    return T


def search(prob, fallback):
    alpha = np.float32(0.1)
    cand = []
    for i in range(1998):
        if i > 0:
            alpha = np.float32(alpha + np.float32(0.05))
        cand.append(float(alpha))
    P = [prob(a) for a in cand]
    for i in range(1, len(cand)):
        if pfa > P[i]:
            return cand[i - 1] + (cand[i] - cand[i - 1]) * (pfa - P[i - 1]) / (P[i] - P[i - 1])
    return fallback


m = np.arange(10000)
q = (1.0 - beta) ** m
search_T = search(lambda a: float(np.prod(1.0 / (1.0 + a * beta * q))), 8.5887)
N2 = 2 * n
lC = math.lgamma(N2 + 1) - math.lgamma(k + 1) - math.lgamma(N2 - k + 1)
search_OS = search(lambda a: math.exp(math.log(k) + lC + math.lgamma(k) + math.lgamma(a + N2 - k + 1)
                                      - math.lgamma(a + N2 + 1)), 12.4694)

bi = typ in (2, 4)
if typ in (1, 3):
    L = int(math.floor(5.0 * beta**-0.875 + 0.5))
elif bi:
    L = 10  # forgetting index 3
else:
    L = 0

out = np.full((pings, Nr, Nb), np.nan)
mu = var = None
cnt = 0
for p in range(pings):
    x32 = inp[p] * inp[p]
    x32[inp[p] == 0] = np.float32(1e-12)
    X = x32.astype(np.float64)
    TR = vi(X, G, n) if typ in (0, 3, 4) else None
    TA = vi(X.T, Ga, n).T if typ in (3, 4) else None
    TT = None
    if 1 <= typ <= 4:
        if cnt == 0:
            mu = X.copy()
            var = np.zeros_like(X)
            cnt = 1
        elif cnt < 5 or cnt < L:
            bk = 1.0 - (1.0 - beta) * cnt / 5.0 if cnt < 5 else beta
            if bi:
                var = (1 - bk) * var + bk * (X - mu) ** 2
            mu = (1 - bk) * mu + bk * X
            cnt += 1
        else:
            if cnt == L:
                cnt = L + 1
            TT = mu + aB * np.sqrt(var) if bi else aT * mu
            keep = ~(X > TT)
            if bi:
                var = np.where(keep, (1 - beta) * var + beta * (X - mu) ** 2, var)
            mu = np.where(keep, (1 - beta) * mu + beta * X, mu)
    learnt = cnt > L
    if typ == 0:
        out[p] = TR
    elif typ in (1, 2):
        if learnt:
            out[p] = TT
    elif typ == 5:
        out[p] = os_thresholds(X)
    else:
        inR = ~np.isnan(TR)
        inA = ~np.isnan(TA)
        if not learnt:
            T = np.where(inR & inA, 0.5 * TR + 0.5 * TA, np.where(inR, TR, np.where(inA, TA, np.nan)))
        else:
            T = np.where(inR & inA, w * TT + (1 - w) / 2 * TR + (1 - w) / 2 * TA,
                         np.where(inR, (1 - w) * TR + w * TT, np.where(inA, (1 - w) * TA + w * TT, TT)))
        out[p] = T
out.astype("<f8").tofile(sys.argv[2])
print(L, repr(search_T), repr(search_OS))
