# Float32 model of the noise-dependent gain control: band accumulation,
# basic noise estimation on the band means, piecewise-linear mapping, rate
# smoothing per characteristic interval and the inverse mel spreading (with
# the filterbank's own table, which is tested on its own).  Reads the data
# the test wrote and prints, per frame, seat and mel band, the smoothed gain
# in dB, then per seat and subband the final linear gain.
import sys
import numpy as np

f32 = np.float32
tok = open(sys.argv[1]).read().split()
pos = 0


def nxt(kind=float):
    global pos
    pos += 1
    return kind(tok[pos - 1])


K, B, M, N, F, S, MICS = (nxt(int) for _ in range(7))
inc, dec = f32(nxt()), f32(nxt())
rinc = [f32(nxt()) for _ in range(N - 1)]
rdec = [f32(nxt()) for _ in range(N - 1)]
bands = [(nxt(int), nxt(int), f32(nxt())) for _ in range(B)]
P = np.zeros((S, B, M, N, 3), dtype=np.float32)
for s in range(S):
    for b in range(B):
        for m in range(M):
            for p in range(N):
                P[s, b, m, p] = [f32(nxt()), f32(nxt()), f32(nxt())]
mel = []
for m in range(M):
    edge, length = nxt(int), nxt(int)
    mel.append((edge, [f32(nxt()) for _ in range(length)]))
mic_of = [nxt(int) for _ in range(S)]

noise = np.full((S, B), f32(0.001), dtype=np.float32)
smooth = np.zeros((S, M), dtype=np.float32)
out = []
for n in range(F):
    mag = np.array([nxt() for _ in range(MICS * K)], dtype=np.float32).reshape(MICS, K)
    for s in range(S):
        for b, (first, end, inv) in enumerate(bands):
            acc = f32(0)
            for k in range(first, end):
                acc = f32(acc + mag[mic_of[s], k])
            acc = f32(inv * acc)
            v = f32(noise[s, b] * (inc if acc > noise[s, b] else dec))
            noise[s, b] = max(f32(1e-10), v)
    for s in range(S):
        g = np.zeros(M, dtype=np.float32)
        for b in range(B):
            lv = f32(f32(20) * np.log10(f32(noise[s, b] + f32(1e-15))))
            for m in range(M):
                pts = P[s, b, m]
                if pts[0, 0] >= lv:
                    g[m] = f32(g[m] + pts[0, 1])
                elif lv >= pts[N - 1, 0]:
                    g[m] = f32(g[m] + pts[N - 1, 1])
                else:
                    for i in range(N - 1):
                        if pts[i, 0] < lv <= pts[i + 1, 0]:
                            g[m] = f32(g[m] + f32(f32(lv - pts[i, 0]) * pts[i, 2] + pts[i, 1]))
        C = P[s, B - 1, M - 1]
        for m in range(M):
            v, t = smooth[s, m], g[m]
            if v <= C[1, 1]:
                k = 0
            elif v >= C[N - 2, 1]:
                k = N - 2
            else:
                k = 0
                for i in range(N - 1):
                    if C[i, 1] <= v <= C[i + 1, 1]:
                        k = i
            if t > v and f32(v + rinc[k]) < t:
                v = f32(v + rinc[k])
            elif t <= v and f32(v + rdec[k]) > t:
                v = f32(v + rdec[k])
            smooth[s, m] = v
            out.append("%d %d %d %.9g" % (n, s, m, v))
for line in out:
    print(line)
for s in range(S):
    lin = [f32(10.0) ** f32(smooth[s, m] / f32(20)) for m in range(M)]
    bins = np.zeros(K, dtype=np.float32)
    for m, (edge, w) in enumerate(mel):
        for i, wi in enumerate(w):
            bins[edge + i] = f32(bins[edge + i] + f32(lin[m] * wi))
    for k in range(K):
        print("lin %d %d %.9g" % (s, k, bins[k]))
