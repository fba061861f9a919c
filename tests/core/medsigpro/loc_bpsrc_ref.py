# Reference of the localisation's band-pass sample-rate conversion: the
# input rows filtered in float64 by scipy's second-order sections of
# butter(2 n, fH) low-pass (n sections), or for a band butter(2 n, fH)
# low-pass then butter(2 n, fL) high-pass (n sections each), and every D-th
# sample
# kept from the first.  Prints the largest difference to the module's output
# relative to the rms of the reference, over all rows, and the same figure of
# scipy's own sosfilt run in float32 (the rounding floor of single
# precision).
# Arguments: data file (float32: rows x n input, then rows x n / D output),
# rows, n, fs, sections n, fL, fH, D.
import sys
import numpy as np
from scipy import signal

path, rows, n, fs, sections, fl, fh, d = sys.argv[1:9]
rows, n, fs, sections, d = int(rows), int(n), float(fs), int(sections), int(d)
fl, fh = float(fl), float(fh)
data = np.fromfile(path, dtype=np.float32).astype(np.float64)
x = data[:rows * n].reshape(rows, n)
y = data[rows * n:].reshape(rows, n // d)
if fl > 0.0:
    sos = np.vstack([signal.butter(2 * sections, fh, 'lowpass', fs=fs, output='sos'),
                     signal.butter(2 * sections, fl, 'highpass', fs=fs, output='sos')])
else:
    sos = signal.butter(2 * sections, fh, 'lowpass', fs=fs, output='sos')
ref = signal.sosfilt(sos, x, axis=1)[:, ::d]
single = signal.sosfilt(sos.astype(np.float32), x.astype(np.float32), axis=1)[:, ::d]


def worst(z):
    return max(np.max(np.abs(z[r] - ref[r])) / np.sqrt(np.mean(ref[r] ** 2)) for r in range(rows))


print("%.3e %.3e" % (worst(y), worst(single)))
