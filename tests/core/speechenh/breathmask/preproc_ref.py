# Reference of the breathing-mask pre-processing high-pass: the second-order
# Butterworth high-pass at the given corner and rate from scipy (bilinear
# transform with prewarping), run over a unit impulse in float64.
# Arguments: corner (Hz), number of samples, then one or more sample rates
# (Hz).  Prints the responses one after the other, one value per line.
import sys
import numpy as np
from scipy.signal import butter, sosfilt

fc, n = float(sys.argv[1]), int(sys.argv[2])
x = np.zeros(n)
x[0] = 1.0
for fs in sys.argv[3:]:
    sos = butter(2, fc, btype='high', fs=float(fs), output='sos')
    for v in sosfilt(sos, x):
        print('%.12e' % v)
