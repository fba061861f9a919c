# Reference of the spatial panning in double precision: positions glide by
# p += a (t - p) per frame, each source is played by its two nearest
# loudspeakers with weights g / (gA + gB), g = 1 / d.  Reads the file named
# by the first argument and prints the largest difference between the
# module's loudspeaker frames and the reference.
import sys
import numpy as np

with open(sys.argv[1]) as f:
    head = f.readline().split()
    S, L, F, N = (int(v) for v in head[:4])
    a = float(head[4])
    lsp = np.array([float(v) for v in f.readline().split()]).reshape(L, 3)
    pos = np.array([float(v) for v in f.readline().split()]).reshape(S, 3)
    tgt = np.array([float(v) for v in f.readline().split()]).reshape(S, 3)
    worst = 0.0
    for n in range(N):
        x = np.array([float(v) for v in f.readline().split()]).reshape(S, F)
        y = np.array([float(v) for v in f.readline().split()]).reshape(L, F)
        pos = pos + a * (tgt - pos)
        d = np.linalg.norm(pos[:, None, :] - lsp[None, :, :], axis=2)
        g = 1.0 / d
        w = np.zeros((S, L))
        for s in range(S):
            order = np.argsort(-g[s], kind="stable")
            A, B = order[0], order[1]
            w[s, A] = g[s, A] / (g[s, A] + g[s, B])
            w[s, B] = g[s, B] / (g[s, A] + g[s, B])
        ref = w.T @ x
        worst = max(worst, float(np.max(np.abs(ref - y))))
    print("%.3e" % worst)
