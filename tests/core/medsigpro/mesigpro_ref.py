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
