# Reference of the localisation's position estimators, in float64 numpy.
# Every mode reads one float32 file whose blocks the test wrote in order and
# prints numbers the test compares.
#   acf FILE M N FRAMES RING MODE A: inputs [F][M][N], module results
#       [F][M][M]; linear (MODE 0, the window the whole ring) or recursive
#       (MODE 1, smoothing A).  Prints the largest difference relative to the
#       largest reference value.
#   mf FILE M E N NORM: sensors [M][N], excitations [E][N], module
#       correlations [M][E][2N-1], module output [M][E].  Prints the
#       largest difference of the correlations to numpy.convolve relative to
#       their largest value, then of the output (lag of the largest magnitude
#       per sensor, rows divided by it when NORM is 1).
#   bfw FILE M NP: R [M][M], patterns [NP][M], module weights [NP][M].
#       Prints the largest relative difference of a weight vector to
#       R^-1 a / (a^T R^-1 a) from numpy.linalg.solve.
#   music FILE M E: R [M][M], module projector [M][M].  Prints the largest
#       difference to U_n U_n^T (numpy.linalg.svd, noise columns E..M-1).
#   choose FILE M N NP T E: sensor frame [M][N], R [M][M], lead field
#       [M][NP].  Prints the T source indices of the beamformer, then the E of
#       MUSIC, as the estimators choose them.
#   minnorm FILE M NP E: lead field [M][NP], then E true source indices as
#       float32.  Noise-free, frame-orthogonal excitations (target type 0):
#       prints the chosen index per excitation with the per-sensor
#       normalisation of the matched filter, then without it.
import sys
import numpy as np

mode = sys.argv[1]
data = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)
args = [int(a) if a.lstrip('-').isdigit() else float(a) for a in sys.argv[3:]]


def take(shape):
    global data
    n = int(np.prod(shape))
    block = data[:n].reshape(shape)
    data = data[n:]
    return block


def rel(a, b):
    return np.max(np.abs(a - b)) / max(np.max(np.abs(b)), 1e-300)


def bf_choose(X, R, LF, T):
    Np = LF.shape[1]
    W = np.zeros((Np, LF.shape[0]))
    Ri = np.linalg.inv(R)
    for p in range(Np):
        a = LF[:, p]
        t = Ri @ a
        s = a @ t
        W[p] = t / s if s != 0 else 0
    Y = W @ X
    lev = Y.std(axis=1, ddof=1)
    lev = lev / lev.max()
    out = []
    for _ in range(T):
        p = int(np.argmax(lev))
        out.append(p)
        lev[p] = 0
    return out


def music_choose(R, LF, E):
    U, w, Vt = np.linalg.svd(R)
    S = U[:, E:]
    P = S @ S.T
    s = np.einsum('mp,mk,kp->p', LF, P, LF)
    score = np.where(s != 0, 1.0 / np.where(s != 0, s, 1), 0)
    score = score / score.max()
    out = []
    for _ in range(E):
        p = int(np.argmax(score))
        out.append(p)
        score[p] = 0
    return out


def minnorm_choose(pattern, LF):
    k = int(np.argmax(pattern))
    cost = np.zeros(LF.shape[1])
    for l in range(LF.shape[0]):
        r = pattern[l] / pattern[k]
        cost += (LF[l] / (LF[k] + 1e-15) - r) ** 2
    return int(np.argmin(cost))


if mode == "acf":
    M, N, F, ring, acfmode, a = args
    X = take((F, M, N))
    got = take((F, M, M))
    ref = np.zeros((F, M, M))
    old = np.zeros((M, M))
    for f in range(F):
        if acfmode == 0:
            frames = [X[g] for g in range(max(0, f - ring + 1), f + 1)]
            Xw = np.concatenate(frames, axis=1)
            old = Xw @ Xw.T / N
        else:
            old = old + a * (X[f] @ X[f].T - old)
        ref[f] = old
    print("%.6e" % rel(got, ref))
elif mode == "mf":
    M, E, N, norm = args
    S = take((M, N))
    X = take((E, N))
    corr = take((M, E, 2 * N - 1))
    out = take((M, E))
    ref = np.array([[np.convolve(S[m], X[e][::-1]) for e in range(E)] for m in range(M)])
    refout = np.zeros((M, E))
    for m in range(M):
        mag = np.abs(ref[m])
        r, c = np.unravel_index(np.argmax(mag), mag.shape)
        refout[m] = ref[m, :, c] / (mag[r, c] if norm else 1.0)
    print("%.6e %.6e" % (rel(corr, ref), rel(out, refout)))
elif mode == "bfw":
    M, Np = args
    R = take((M, M))
    A = take((Np, M))
    W = take((Np, M))
    worst = 0.0
    for p in range(Np):
        t = np.linalg.solve(R, A[p])
        w = t / (A[p] @ t)
        worst = max(worst, np.linalg.norm(W[p] - w) / np.linalg.norm(w))
    print("%.6e" % worst)
elif mode == "music":
    M, E = args
    R = take((M, M))
    P = take((M, M))
    U, w, Vt = np.linalg.svd(R)
    ref = U[:, E:] @ U[:, E:].T
    print("%.6e" % np.max(np.abs(P - ref)))
elif mode == "choose":
    M, N, Np, T, E = args
    X = take((M, N))
    R = take((M, M))
    LF = take((M, Np))
    print(" ".join(str(p) for p in bf_choose(X, R, LF, T) + music_choose(R, LF, E)))
elif mode == "minnorm":
    M, Np, E = args
    LF = take((M, Np))
    truth = [int(v) for v in take((E,))]
    # Lag 0 of frame-orthogonal excitations of unit energy: sensor m holds
    # LF[m][p_e] for excitation e.
    C = np.stack([LF[:, p] for p in truth], axis=1)
    normed = C / np.abs(C).max(axis=1, keepdims=True)
    print(" ".join(str(minnorm_choose(normed[:, e], LF)) for e in range(E)))
    print(" ".join(str(minnorm_choose(C[:, e], LF)) for e in range(E)))
