# Reference of the subband gain control in float64: cluster averages of the
# reference magnitudes (optionally in dB), two first-order time stages,
# the ramped zero-phase smoothing along the bins, back from dB, and each
# loudspeaker cluster scaled by its envelope.  The noise is 1 in every bin,
# so the output is the envelope itself.  Reads the file named by the first
# argument and prints the largest relative difference to the module's
# output.
import sys
import numpy as np


def groups(n, c):
    base, extra = divmod(n, c)
    out, first = [], 0
    for g in range(c):
        cnt = base + (1 if g < extra else 0)
        out.append(range(first, first + cnt))
        first += cnt
    return out


def ramped(src, a0, a1):
    n = len(src)
    dst = np.empty(n)
    dst[0] = src[0]
    if n == 1:
        return dst
    step = (a1 - a0) / (n - 1)
    a = a0
    for i in range(1, n):
        a += step
        dst[i] = (1 - a) * dst[i - 1] + a * src[i]
    dst[n - 1] = 0.5 * src[n - 1] + 0.5 * dst[n - 1]
    a = a1
    for i in range(n - 2, -1, -1):
        a -= step
        dst[i] = (1 - a) * dst[i + 1] + a * dst[i]
    return dst


with open(sys.argv[1]) as f:
    h = f.readline().split()
    M, L, C, B, T, order, linlog, tEn, fEn = (int(v) for v in h[:9])
    betaT, betaLo, betaUp = (float(v) for v in h[9:12])
    first = np.zeros((C, B))
    second = np.zeros((C, B))
    worst = 0.0
    for t in range(T):
        r = np.array([float(v) for v in f.readline().split()]).reshape(M, B, 2)
        y = np.array([float(v) for v in f.readline().split()]).reshape(L, B)
        mag = np.hypot(r[:, :, 0], r[:, :, 1])
        for c, (rg, lg) in enumerate(zip(groups(M, C), groups(L, C))):
            aver = mag[list(rg)].mean(axis=0)
            if linlog == 1:
                aver = 20 * np.log10(np.maximum(aver, 1e-20))
            if tEn and order >= 1:
                first[c] += (1 - betaT) * (aver - first[c])
            else:
                first[c] = aver
            if tEn and order == 2:
                second[c] += (1 - betaT) * (first[c] - second[c])
            else:
                second[c] = first[c]
            env = ramped(second[c], 1 - betaLo, 1 - betaUp) if fEn else second[c].copy()
            if linlog == 1:
                env = 10 ** (env / 20)
            for l in lg:
                worst = max(worst, float(np.max(np.abs(y[l] - env) / np.abs(env))))
    print("%.9g" % worst)
