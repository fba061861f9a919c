#!/usr/bin/python3
"""Cabin scene for the beamforming combiners: one row of three seats, three
microphones per seat 5 cm apart, pseudo-speech talkers on seats 0 and 1
(seat 2 stays silent), car-like noise independent per microphone; written
as subband spectra.

Usage: gsc_scene.py OUT_DIR [SECONDS]
Writes OUT_DIR/mics.f32 (float32, [frame][mic][bin][re, im]) and
OUT_DIR/truth.u8 ([frame][seat] 1 while the seat's talker is scheduled, for
seats 0 and 1), and prints "frames F", "mics 9", "bins K" and the lags of
each talker at its own seat's microphones against the seat's first
("delays s d0 d1 d2").

Talkers (the pseudo-speech of cabin_scene.py with its earlier, formant-only
spectrum, which these figures were recorded with): seat 0's talker reaches
microphones 0, 1, 2 at gain 1 with lags 0, 1.3, 2.6 samples; seat 1's talker
(the interferer of seat 0) reaches them at gain 0.4 (-8 dB) with lags 0,
-1.1, -2.2 (the other side of the array).  Seat 1's microphones 3, 4, 5 hear
its own talker at gain 1 with lags 0, 1.2, 2.4 and seat 0's at 0.316
(-10 dB) with lags 0, -1.0, -2.0; seat 2's microphones 6, 7, 8 hear both at
0.316 with lags 0, 0.5, 1.0.  All lags sit on a common 4-sample path and are
applied as a phase over the whole signal (exact fractional delays of a
band-limited signal).  Schedule: 10-s cycles; seat 0 talks in seconds 0..3,
seat 1 in 4..9.  Noise: car-like (white noise through a one-pole low-pass,
as in cabin_scene.py), independent per microphone, 10 dB below seat 0's
talker power at its microphones.  Spectra: Hann window of N = 256
(periodic), hop R = 64, forward FFT unscaled, first K = 129 bins.
"""
import os
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cabin_scene import FS, N, R, K, talker  # noqa: E402

MICS = 9
BASE = 4.0
# [source][mic] lag in samples (before BASE) and gain.
LAGS = [[0.0, 1.3, 2.6, 0.0, -1.0, -2.0, 0.0, 0.5, 1.0], [0.0, -1.1, -2.2, 0.0, 1.2, 2.4, 0.0, 0.5, 1.0]]
GAINS = [[1.0, 1.0, 1.0, 0.316, 0.316, 0.316, 0.316, 0.316, 0.316],
         [1.0, 1.0, 1.0, 3.16, 3.16, 3.16, 0.316, 0.316, 0.316]]


def delayed(x, d):
    n = len(x)
    L = 1 << int(np.ceil(np.log2(n + 64)))
    X = np.fft.rfft(x, L)
    f = np.arange(len(X)) / L
    return np.fft.irfft(X * np.exp(-2j * np.pi * f * d), L)[:n]


def main():
    out = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    n = int(seconds * FS)
    rng = np.random.default_rng(63)
    t = np.arange(n) / FS
    cyc = np.mod(t, 10.0)
    on = np.array([cyc < 3.0, (cyc >= 4.0) & (cyc < 9.0)])
    formants = [[(700, 80), (1200, 90), (2600, 120)], [(500, 70), (1700, 100), (2500, 120)]]
    f0s = [120.0, 170.0]
    mics = np.zeros((MICS, n))
    for s in range(2):
        x = talker(n, s + 11, f0s[s], formants[s], realistic=False)
        x /= np.sqrt(np.mean(x[on[s]] ** 2))
        x *= on[s]
        for m in range(MICS):
            mics[m] += GAINS[s][m] * delayed(x, BASE + LAGS[s][m])
    b, a = [0.1], [1.0, -0.9]
    for m in range(MICS):
        w = signal.lfilter(b, a, rng.standard_normal(n))
        mics[m] += w * (np.sqrt(0.1) / np.sqrt(np.mean(w ** 2)))
    win = np.hanning(N + 1)[:N]
    frames = (n - N) // R + 1
    spec = np.empty((frames, MICS, K, 2), dtype=np.float32)
    idx = np.arange(N)[None, :] + R * np.arange(frames)[:, None]
    for m in range(MICS):
        X = np.fft.rfft(mics[m][idx] * win, axis=1)[:, :K]
        spec[:, m, :, 0] = X.real
        spec[:, m, :, 1] = X.imag
    truth = np.zeros((frames, 2), dtype=np.uint8)
    centre = np.minimum(R * np.arange(frames) + N // 2, n - 1)
    for s in range(2):
        truth[:, s] = on[s][centre]
    spec.tofile(os.path.join(out, 'mics.f32'))
    truth.tofile(os.path.join(out, 'truth.u8'))
    print('frames %d' % frames)
    print('mics %d' % MICS)
    print('bins %d' % K)
    for s in range(2):
        print('delays %d %.3f %.3f %.3f' % ((s,) + tuple(LAGS[s][3 * s + i] - LAGS[s][3 * s] for i in range(3))))


if __name__ == '__main__':
    main()
