# Analysis of the last N output samples as the ICC analysis filterbank
# does it with low delay: the prototype window sampled every 1024 / N
# points, times the samples, one-sided DFT (float64).
# Arguments: data file ("x v" per sample), N.  Prints "X re im" per bin.
import sys
import numpy as np

x = np.array([float(line.split()[1]) for line in open(sys.argv[1]) if line.startswith('x')])
N = int(sys.argv[2])


def proto(j):
    if j < 640:
        return np.sin(np.pi * (j + 1) / 1281.0) ** 4
    return np.sin(np.pi * (1024 - j) / 769.0) ** 2


w = np.array([proto(i * (1024 // N)) for i in range(N)])
X = np.fft.rfft(w * x[-N:])
for c in X:
    print('X %.9e %.9e' % (c.real, c.imag))
