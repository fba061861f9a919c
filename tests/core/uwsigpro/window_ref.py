# Symmetric windows of scipy for the window test: one line per request
# "<type> <N>" of the argument list, the values in full precision.
import sys

from scipy.signal import windows

NAMES = {1: windows.hann, 2: windows.hamming, 3: windows.blackman}

args = sys.argv[1:]
for i in range(0, len(args), 2):
    kind, n = int(args[i]), int(args[i + 1])
    w = NAMES[kind](n, sym=True)
    print(" ".join("%.17g" % v for v in w))
