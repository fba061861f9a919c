#!/usr/bin/env python3
"""Reference tremor detector for the power-test quality benchmark.

argv: signal file (float32, conditions x samples), ratio file (float32,
conditions x frames, the power test's ratios), conditions, frameshift, FFT
length, sample rate, then one label per condition.  For every frame the
reference takes the newest FFT-length samples and the band-power ratio of
scipy.signal.welch (Hann segments of half the FFT length, half overlap):
power from 0 Hz to the same kept band over the whole power.  Prints per
condition the detection rate of both detectors at 0.9 and over the ROC
thresholds 0.5 ... 0.99, as "label ours@0.9 welch@0.9 | thr:ours/welch ...".
"""
import sys
import numpy as np
import scipy.signal as s

a = sys.argv
x = np.fromfile(a[1], dtype=np.float32).astype(np.float64)
r = np.fromfile(a[2], dtype=np.float32).astype(np.float64)
C, F, N, fs = int(a[3]), int(a[4]), int(a[5]), float(a[6])
labels = a[7:7 + C]
x = x.reshape(C, -1)
r = r.reshape(C, -1)
T = r.shape[1]
K = N // 2 + 1
S = min(max(int(np.floor(K / (fs / 40) + 0.5)), 1), K)
f_band = (S - 0.5) * fs / N  # the kept band's upper edge
thresholds = [0.5, 0.6, 0.7, 0.8, 0.9, 0.95, 0.99]
skip = N // F + 1  # frames before the analysis is full
for c in range(C):
    ref = []
    for t in range(skip, T):
        h = x[c, (t + 1) * F - N:(t + 1) * F]
        f, p = s.welch(h, fs=fs, window='hann', nperseg=N // 2, noverlap=N // 4, detrend=False)
        ref.append(p[f <= f_band].sum() / p.sum())
    ref = np.array(ref)
    ours = r[c, skip:]
    row = [labels[c], '%.4f' % np.mean(ours > 0.9), '%.4f' % np.mean(ref > 0.9), '|']
    row += ['%.2f:%.3f/%.3f' % (th, np.mean(ours > th), np.mean(ref > th)) for th in thresholds]
    print(' '.join(row))
