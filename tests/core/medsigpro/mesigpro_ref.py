# References of the ME pre- and post-processing tests, in double precision.
#
# demod <file> <n> <sections> <skip>: the file holds (float64) the input x,
#   the in-phase and quadrature references, the module's outputs of types 1,
#   2 and 3 (n values each), then one low-pass cascade's sections (b0 b1 b2
#   a1 a2 each); the module runs four such cascades one after the other.
#   Prints the relative rms difference (after the first skip samples) of the
#   module's types 1, 2 and 3 to sosfilt of the mixed signals, and the
#   largest difference of numpy.unwrap of the module's wrapped phase to the
#   module's phase.
# postpro <file> <n> <hp sections> <lp sections> <skip>: input, output, then
#   the high-pass and the low-pass sections; prints the relative rms
#   difference of the output to sosfilt(lp, sosfilt(hp, x)).
import sys
import numpy as np
from scipy import signal


def sos_of(flat):
    s = flat.reshape(-1, 5)
    return np.column_stack([s[:, 0:3], np.ones(len(s)), s[:, 3:5]])


def rel_rms(y, ref):
    return np.sqrt(np.mean((y - ref) ** 2)) / np.sqrt(np.mean(ref ** 2))


mode = sys.argv[1]
if mode == "demod":
    path, n, nsec, skip = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    d = np.fromfile(path, dtype=np.float64)
    x, ri, rq, o1, o2, o3 = (d[k * n:(k + 1) * n] for k in range(6))
    sos = np.vstack([sos_of(d[6 * n:6 * n + 5 * nsec])] * 4)
    i = signal.sosfilt(sos, x * ri)
    q = signal.sosfilt(sos, x * rq)
    t1, t2, t3 = i, np.sqrt(i * i + q * q), np.unwrap(np.arctan2(i, q), discont=np.pi)
    s = slice(skip, n)
    wrapped = np.angle(np.exp(1j * o3))
    print("%.3e %.3e %.3e %.3e" % (rel_rms(o1[s], t1[s]), rel_rms(o2[s], t2[s]), rel_rms(o3[s], t3[s]),
                                   np.max(np.abs(np.unwrap(wrapped, discont=np.pi) - o3))))
elif mode == "postpro":
    path, n, nh, nl, skip = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    d = np.fromfile(path, dtype=np.float64)
    x, y = d[:n], d[n:2 * n]
    hp = sos_of(d[2 * n:2 * n + 5 * nh])
    lp = sos_of(d[2 * n + 5 * nh:2 * n + 5 * (nh + nl)])
    ref = signal.sosfilt(lp, signal.sosfilt(hp, x))
    s = slice(skip, n)
    print("%.3e" % rel_rms(y[s], ref[s]))
elif mode == "shield":
    # shield <file> <frames> <F> <M> <R> <outputs> <S> <P> <K> <kp> <ki> <t> <total flags, comma-separated>:
    # per frame the medical rows, the reference rows and the module's
    # outputs (float64), then the output weights [S][K].  A float64 model of
    # the active shielding; prints the relative rms difference of the
    # module's outputs to it.
    path = sys.argv[2]
    frames, F, M, R, O, S, P, K = (int(v) for v in sys.argv[3:11])
    kp, ki, t = (float(v) for v in sys.argv[11:14])
    total = [int(v) for v in sys.argv[14].split(",")]
    d = np.fromfile(path, dtype=np.float64)
    per = (M + R + O) * F
    weights = d[frames * per:].reshape(S, K)
    frames_data = d[:frames * per].reshape(frames, M + R + O, F)
    prev_err = np.zeros((S, R))
    prev_act = np.zeros((S, R))
    err = np.zeros((S, R))
    prev_target = np.zeros(O)
    diff2 = 0.0
    ref2 = 0.0
    for f in range(frames):
        med = frames_data[f, :M].mean(axis=1)
        ref = frames_data[f, M:M + R].mean(axis=1)
        out = frames_data[f, M + R:]
        norm = np.sqrt(np.sum(ref ** 2))
        if norm == 0.0:
            norm = 1.0
        w = np.abs(ref) / norm
        act = np.zeros((S, R))
        model = np.zeros((O, F))
        for s in range(S):
            rows = range(R) if total[s] else range(min(P, R))
            for r in rows:
                m = med[s * P] if total[s] else med[s * P + r]
                err[s, r] = t - m if np.signbit(ref[r]) == np.signbit(m) else m + t
            we = err[s] * w
            for r in range(R):
                act[s, r] = 0.0 if (not total[s] and r >= P) else (kp + ki) * we[r] + prev_act[s, r] - (kp - ki) * prev_err[s, r]
            for k in range(K):
                o = s * K + k
                target = act[s, k // 2] * weights[s, k]
                model[o] = prev_target[o] + np.arange(F) * (target - prev_target[o]) / F
                prev_target[o] = target
            prev_err[s] = we
        prev_act = act
        diff2 += np.sum((out - model) ** 2)
        ref2 += np.sum(model ** 2)
    print("%.3e" % np.sqrt(diff2 / ref2))
