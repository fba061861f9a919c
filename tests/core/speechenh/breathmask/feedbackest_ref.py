# Reference of the residual feedback estimation: per microphone m and
# subband k, the sum over the loudspeakers l of
#   scipy.signal.lfilter([c_lmk], [1, -a_lm], |X_l|_1[k] delayed by d_lm frames)
# in float64.  Arguments: folder (holding model.txt: L M K T, then per pair
# (l, m) the delay, the decay and K couplings; mag.bin: float32 L1
# magnitudes [T][L][K]).  Prints T x M x K values, one per line.
import sys
import numpy as np
from scipy.signal import lfilter

folder = sys.argv[1]
tok = open(folder + 'model.txt').read().split()
L, M, K, T = (int(v) for v in tok[:4])
pos = 4
mag = np.fromfile(folder + 'mag.bin', dtype=np.float32).astype(np.float64).reshape(T, L, K)
est = np.zeros((T, M, K))
for l in range(L):
    for m in range(M):
        d = int(tok[pos]); a = float(tok[pos + 1]); c = [float(v) for v in tok[pos + 2:pos + 2 + K]]
        pos += 2 + K
        x = np.zeros((T, K))
        x[d:] = mag[:T - d, l, :]
        for k in range(K):
            est[:, m, k] += lfilter([c[k]], [1.0, -a], x[:, k])
for v in est.ravel():
    print('%.12e' % v)
