#!/usr/bin/python3
"""Wind scene for the instationarity detection, independent of the C++: a
coherent talker on three microphones (integer delays 0, 1, 2 samples) and,
on microphone 1 only, bursts of wind: independent noise through a 4th-order
Butterworth low-pass at 400 Hz, WIND_DB (default 6) above the talker below 400 Hz, from
2 s to 4 s and from 6 s to 8 s of 10 s at 16 kHz.  Car noise: a one-pole
low-pass (brown-like) noise 10 dB below the talker, the same on every
microphone (a diffuse field is coherent over 5 cm below 1 kHz); sensor noise
60 dB down, independent.

Usage: wind_scene.py OUT_DIR [WIND_DB]
Writes OUT_DIR/mics.f32 (float32 [frame][mic][bin][re, im]: Hann window of
N = 256, hop R = 64, forward FFT unscaled, first K = 129 bins) and
OUT_DIR/bursts.u8 (per frame 1 when its window lies inside a burst, 2 when
it overlaps one, else 0).  Prints
"frames F" and, as the sanity check of the scene, the mean magnitude-squared
coherence (scipy.signal.coherence) below 400 Hz during the bursts of the
pairs with the windy microphone ("coh_windy") and of the pair without it
("coh_clean").
"""
import os
import sys

import numpy as np
from scipy import signal

FS, N, R, K, SECONDS = 16000, 256, 64, 129, 10
out = sys.argv[1]
wind_db = float(sys.argv[2]) if len(sys.argv) > 2 else 6.0
rng = np.random.default_rng(64)
n = FS * SECONDS
# Talker: pulse train at 130 Hz with a vibrato through two resonators, plus
# some breath noise, 4 Hz envelope.
t = np.arange(n) / FS
phase = np.cumsum(130.0 * (1 + 0.05 * np.sin(2 * np.pi * 0.7 * t)) / FS)
x = (np.diff(np.floor(phase), prepend=0.0) > 0).astype(float) + 0.05 * rng.standard_normal(n)
for fc, bw in ((500, 80), (1500, 120)):
    r = np.exp(-np.pi * bw / FS)
    x = signal.lfilter([1 - r], [1, -2 * r * np.cos(2 * np.pi * fc / FS), r * r], x)
x *= 0.6 + 0.4 * np.sin(2 * np.pi * 4 * t)
x /= np.std(x)
mics = np.zeros((3, n))
for m, d in enumerate((0, 1, 2)):
    mics[m, d:] = x[:n - d]
car = signal.lfilter([1.0], [1.0, -0.995], rng.standard_normal(n))
mics += 0.316 * car / np.std(car)
mics += 0.001 * rng.standard_normal((3, n))
b, a = signal.butter(4, 400 / (FS / 2))
low_talker = np.std(signal.lfilter(b, a, x))
wind = signal.lfilter(b, a, rng.standard_normal(n))
wind *= 10 ** (wind_db / 20) * low_talker / np.std(wind)
burst = ((t >= 2) & (t < 4)) | ((t >= 6) & (t < 8))
mics[1] += wind * burst
win = np.hanning(N + 1)[:N]
frames = (n - N) // R + 1
spec = np.zeros((frames, 3, K, 2), dtype=np.float32)
flags = np.zeros(frames, dtype=np.uint8)
for f in range(frames):
    seg = mics[:, f * R:f * R + N] * win
    X = np.fft.rfft(seg, axis=1)[:, :K]
    spec[f, :, :, 0] = X.real
    spec[f, :, :, 1] = X.imag
    inside = burst[f * R:f * R + N]
    flags[f] = 1 if inside.all() else 2 if inside.any() else 0
os.makedirs(out, exist_ok=True)
spec.tofile(os.path.join(out, "mics.f32"))
flags.tofile(os.path.join(out, "bursts.u8"))
sel = burst
def coh(i, j):
    f, c = signal.coherence(mics[i, sel], mics[j, sel], fs=FS, nperseg=512)
    return float(np.mean(c[(f > 20) & (f < 400)]))
print("frames", frames)
print("coh_windy", 0.5 * (coh(0, 1) + coh(1, 2)))
print("coh_clean", coh(0, 2))
