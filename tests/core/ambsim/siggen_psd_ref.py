# Power spectral density of the generated noise against the reference it
# follows: scipy's Welch estimate of both, averaged per third-octave band
# (100 Hz .. 16 kHz).  Printed: the largest deviation in dB over all bands
# and its band, the largest over the bands at least one filterbank bin wide
# and its band, the deviation of the whole power in dB, and the largest
# deviation over all bands against the reference's PSD averaged over one
# filterbank bin, with its band.  Input: first
# line the reference wave file, the skip in samples and the filterbank's FFT
# size, then the synthesised samples.
#
# The generated noise follows the reference's magnitudes per filterbank bin
# (fs / FFT size wide) with new phases every frame, so its PSD is the
# reference's smoothed over about that width.  A band narrower than a bin
# compares this smoothed PSD with the reference's own estimate inside the
# band, whose scatter (a few Welch bins) it cannot follow: there a deviation
# of about 1 dB is the estimate's scatter, not a fault of the gain.  What the
# gain must follow in every band, the narrow ones too, is the reference's PSD
# averaged over one bin (a moving mean of the Welch PSD, one bin wide).
import sys
import wave
import numpy as np
from scipy.signal import welch

with open(sys.argv[1]) as f:
    name, skip, fft_size = f.readline().split()
    y = np.array([float(v) for v in f.read().split()])[int(skip):]
with wave.open(name, "rb") as w:
    fs = w.getframerate()
    x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
x = x[: len(y)]
fx, px = welch(x, fs, nperseg=4096)
fy, py = welch(y, fs, nperseg=4096)
bin_width = fs / float(fft_size)
per_bin = int(round(bin_width / (fx[1] - fx[0]))) | 1
px_bin = np.convolve(px, np.ones(per_bin) / per_bin, mode="same")
worst_bin, where_bin = 0.0, 0.0
worst, where = 0.0, 0.0
worst_wide, where_wide = 0.0, 0.0
centre = 100.0
while centre <= 16000.0:
    lo, hi = centre / 2 ** (1 / 6), centre * 2 ** (1 / 6)
    band = (fx >= lo) & (fx < hi)
    if band.any():
        d = 10 * np.log10(py[band].mean() / px[band].mean())
        if abs(d) > abs(worst):
            worst, where = d, centre
        if hi - lo >= bin_width and abs(d) > abs(worst_wide):
            worst_wide, where_wide = d, centre
        d_bin = 10 * np.log10(py[band].mean() / px_bin[band].mean())
        if abs(d_bin) > abs(worst_bin):
            worst_bin, where_bin = d_bin, centre
    centre *= 2 ** (1 / 3)
whole = 10 * np.log10(np.mean(y ** 2) / np.mean(x ** 2))
print("%.3f %.0f %.3f %.0f %.3f %.3f %.0f" % (worst, where, worst_wide, where_wide, whole, worst_bin, where_bin))
