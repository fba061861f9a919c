# Reference of the cardio pre-processing: the input rows filtered in double
# precision by scipy's second-order sections of butter(n, fc) high-pass, then
# low-pass.  Prints the largest difference to the module's output relative to
# the rms of the reference, over all rows, and beside it the same figure of
# scipy's own sosfilt run in float32 (the rounding floor of single precision:
# the high-pass poles lie close to z = 1), and third the figure of a double
# recursion with the sections' coefficients rounded to float32 (the floor of
# the cascade's single-precision coefficient tables alone: the rounding moves
# the poles near z = 1 by a noticeable share of their distance to it).
# Arguments: data file (float32: rows x samples of input, then of output),
# rows, samples, fs, high-pass order, high-pass cutoff, low-pass order,
# low-pass cutoff.
import sys
import numpy as np
from scipy import signal

path, rows, n, fs, nh, fh, nl, fl = sys.argv[1:9]
rows, n, fs, nh, nl = int(rows), int(n), float(fs), int(nh), int(nl)
fh, fl = float(fh), float(fl)
data = np.fromfile(path, dtype=np.float32).astype(np.float64).reshape(2 * rows, n)
x, y = data[:rows], data[rows:]
hp = signal.butter(nh, fh, 'highpass', fs=fs, output='sos')
lp = signal.butter(nl, fl, 'lowpass', fs=fs, output='sos')
ref = signal.sosfilt(lp, signal.sosfilt(hp, x, axis=1), axis=1)
single = signal.sosfilt(lp.astype(np.float32), signal.sosfilt(hp.astype(np.float32), x.astype(np.float32), axis=1),
                       axis=1)
coef32 = signal.sosfilt(lp.astype(np.float32).astype(np.float64),
                        signal.sosfilt(hp.astype(np.float32).astype(np.float64), x, axis=1), axis=1)


def worst(z):
    return max(np.max(np.abs(z[r] - ref[r])) / np.sqrt(np.mean(ref[r] ** 2)) for r in range(rows))


print("%.3e %.3e %.3e" % (worst(y), worst(single), worst(coef32)))
