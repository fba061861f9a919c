"""Conduction-speed quality beside scipy's correlation with parabolic refinement.

Reads the trials the nerve benchmark wrote (pairs of float32 windows and the
module's lag per trial), estimates each lag with scipy.signal.correlate and
a parabolic fit around the peak, and prints per SNR and window count the
speed RMS error (trials without outlier, relative to the true speed) and the
outlier rate (lag error above 2 samples) of both estimators, over all D.
Speed: 0.3 m over lag / 22,050 Hz.
"""
import sys

import numpy as np
import scipy.signal

folder, n = sys.argv[1], int(sys.argv[2])
rows = [line.split() for line in open(folder + '/ours.txt')]
sig = np.fromfile(folder + '/signals.f32', dtype=np.float32).reshape(len(rows), 2, n).astype(float)
fs = 22050.0


def scipy_lag(a, b):
    c = scipy.signal.correlate(b, a, 'full')  # positive lag: b later than a
    k = int(np.argmax(c))
    lag = k - (n - 1)
    if 0 < k < len(c) - 1:
        y0, y1, y2 = c[k - 1], c[k], c[k + 1]
        den = y0 - 2 * y1 + y2
        if den != 0:
            lag += 0.5 * (y0 - y2) / den
    return lag


table = {}
for i, (avg, snr, d, ours) in enumerate(rows):
    key = (int(avg), float(snr))
    d = float(d)
    truth = 0.3 * fs / d
    for name, lag in (('module', float(ours)), ('scipy', scipy_lag(sig[i, 0], sig[i, 1]))):
        out = abs(lag - d) > 2
        rel = 0.0 if lag == 0 else (0.3 * fs / lag - truth) / truth
        table.setdefault(key + (name,), []).append((out, rel))

print('windows  SNR dB   module: rms %  outliers %   scipy+parabola: rms %  outliers %')
for avg in sorted({k[0] for k in table}):
    for snr in sorted({k[1] for k in table}):
        cells = []
        for name in ('module', 'scipy'):
            v = table[(avg, snr, name)]
            good = [r for o, r in v if not o]
            rms = 100 * np.sqrt(np.mean(np.square(good))) if good else float('nan')
            cells.append((rms, 100.0 * sum(o for o, _ in v) / len(v)))
        print('%7d  %6.1f   %12.2f  %10.1f   %21.2f  %10.1f' % (avg, snr, cells[0][0], cells[0][1], cells[1][0],
                                                               cells[1][1]))
