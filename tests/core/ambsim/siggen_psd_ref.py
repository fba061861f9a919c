# Power spectral density of the generated noise against the reference it
# follows: scipy's Welch estimate of both, averaged per third-octave band
# (100 Hz .. 16 kHz), printed as the largest deviation in dB and the band
# where it lies.  Input: first line the reference wave file and the skip in
# samples, then the synthesised samples.
import sys
import wave
import numpy as np
from scipy.signal import welch

with open(sys.argv[1]) as f:
    name, skip = f.readline().split()
    y = np.array([float(v) for v in f.read().split()])[int(skip):]
with wave.open(name, "rb") as w:
    fs = w.getframerate()
    x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
x = x[: len(y)]
fx, px = welch(x, fs, nperseg=4096)
fy, py = welch(y, fs, nperseg=4096)
worst, where = 0.0, 0.0
centre = 100.0
while centre <= 16000.0:
    lo, hi = centre / 2 ** (1 / 6), centre * 2 ** (1 / 6)
    band = (fx >= lo) & (fx < hi)
    if band.any():
        d = 10 * np.log10(py[band].mean() / px[band].mean())
        if abs(d) > abs(worst):
            worst, where = d, centre
    centre *= 2 ** (1 / 3)
print("%.3f %.0f" % (worst, where))
