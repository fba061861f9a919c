#!/usr/bin/python3
"""Cabin scene for the signal-enhancement chain: three seats (rows of 2 and
1), two microphones per seat, pseudo-speech talkers, -10 dB crosstalk into
the other seats' microphones, car-like noise; written as subband spectra.

Usage: cabin_scene.py OUT_DIR [SECONDS]
Writes OUT_DIR/mics.f32 (float32, [frame][mic][bin][re, im]) and
OUT_DIR/truth.u8 ([frame][seat] 1 while the seat's talker is scheduled),
OUT_DIR/best.f32 (float32, [seat][sample]: each seat's higher-SNR microphone
in the time domain at FS, for the peer detectors and denoisers), and prints
"frames F", "mics 6", "bins K", "samples S", "rate FS" and per seat
"best s m" (the local index of the seat's higher-SNR microphone).

Talkers: glottal pulse trains (f0 110, 150, 190 Hz with a slow vibrato)
through three formant resonators each, times a 4 Hz syllable envelope, plus
fricative noise (high-passed at 2.5 kHz) around the envelope's troughs; the
sum is then equalised (linear phase, so the schedule stays aligned) to the
long-term spectrum of speech used here: flat up to 500 Hz, falling 7.5 dB per
octave from 500 Hz to 8 kHz (-30 dB at 8 kHz).  The formant cascade alone
falls some 36 dB per octave above 3 kHz, which left the upper mel bands
without any speech.
Schedule: 12-s cycles; seat s talks in seconds 4 s .. 4 s + 2 of each cycle,
nobody talks in between.  Paths: both microphones of a seat at gain 1 for its
talker, integer delays of 0 .. 3 samples; every talker reaches the other
seats' microphones at 0.316 (-10 dB).  Noise: independent per microphone,
white noise through a one-pole low-pass (car-like, falling with frequency),
20 dB below the talker's mean power at the seat's better microphone (local 1)
and 14 dB more at the standard microphone (local 0, near a vent).  Spectra: Hann window
of N = 256 (periodic), hop R = 64, forward FFT unscaled, first K = 129 bins.
"""
import os
import sys

import numpy as np
from scipy import signal

FS, N, R, K = 16000, 256, 64, 129
SEATS, MICS = 3, 6
BEST = [1, 1, 1]


def speech_spectrum(f):
    """Long-term power spectrum of speech used by the scene (relative):
    flat up to 500 Hz, -7.5 dB per octave above."""
    return 10.0 ** (-0.75 * np.log2(np.maximum(f, 500.0) / 500.0))


def talker(n, seed, f0, formants, realistic=True):
    """Pseudo-speech; realistic=False keeps the formant-only spectrum (no
    energy above about 3.5 kHz) of the earlier scenes."""
    rng = np.random.default_rng(seed)
    t = np.arange(n) / FS
    f = f0 * (1.0 + 0.05 * np.sin(2 * np.pi * 0.7 * t + seed))
    phase = np.cumsum(f / FS)
    pulses = (np.diff(np.floor(phase), prepend=0.0) > 0).astype(float)
    x = pulses + 0.02 * rng.standard_normal(n)
    for fc, bw in formants:
        r = np.exp(-np.pi * bw / FS)
        a = [1.0, -2.0 * r * np.cos(2 * np.pi * fc / FS), r * r]
        x = signal.lfilter([1.0 - r], a, x)
    env = 0.5 * (1.0 - np.cos(2 * np.pi * 4.0 * t)) ** 2
    x = x * env
    if not realistic:
        return x
    # Fricatives: noise above 2.5 kHz around the syllable troughs, at a tenth
    # of the voiced power before equalisation (they then carry most of the
    # energy above 3 kHz).
    hb, ha = signal.butter(4, 2500.0 / (FS / 2), btype='high')
    fric = signal.lfilter(hb, ha, rng.standard_normal(n)) * (0.5 * (1.0 + np.cos(2 * np.pi * 4.0 * t))) ** 4
    fric *= np.sqrt(0.1 * np.mean(x ** 2) / np.mean(fric ** 2))
    x = x + fric
    # Equalise the octave-smoothed long-term spectrum to speech_spectrum
    # (the formant peaks stay; 1025-tap linear phase, centred: no delay).
    fw, pw = signal.welch(x, FS, nperseg=2048)
    ps = np.array([pw[(fw >= fc / np.sqrt(2.0)) & (fw <= max(fc * np.sqrt(2.0), fw[1]))].mean() for fc in fw])
    gain = np.sqrt(speech_spectrum(fw) / np.maximum(ps, 1e-30 * ps.max()))
    gain /= gain[np.argmin(np.abs(fw - 500.0))]
    h = signal.firwin2(1025, fw / (FS / 2), gain)
    return signal.fftconvolve(x, h, mode='same')


def main():
    out = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    n = int(seconds * FS)
    rng = np.random.default_rng(2026)
    formants = [[(700, 80), (1200, 90), (2600, 120)], [(500, 70), (1700, 100), (2500, 120)],
                [(800, 90), (1100, 80), (2900, 130)]]
    f0s = [110.0, 150.0, 190.0]
    t = np.arange(n) / FS
    on = np.zeros((SEATS, n), dtype=bool)
    for s in range(SEATS):
        cyc = np.mod(t, 12.0)
        on[s] = (cyc >= 4.0 * s) & (cyc < 4.0 * s + 2.0)
    talk = np.zeros((SEATS, n))
    for s in range(SEATS):
        x = talker(n, s + 1, f0s[s], formants[s])
        x /= np.sqrt(np.mean(x[on[s]] ** 2))
        talk[s] = x * on[s]
    mics = np.zeros((MICS, n))
    delays = rng.integers(0, 4, size=(SEATS, MICS))
    for s in range(SEATS):
        for m in range(MICS):
            g = 1.0 if m // 2 == s else 0.316
            d = int(delays[s, m])
            mics[m, d:] += g * talk[s, :n - d]
    b, a = [0.1], [1.0, -0.9]
    for m in range(MICS):
        w = signal.lfilter(b, a, rng.standard_normal(n))
        level = 0.1 if m % 2 == BEST[m // 2] else 0.5  # 20 dB and 6 dB below unit talker power
        mics[m] += w * (level / np.sqrt(np.mean(w ** 2)))
    win = np.hanning(N + 1)[:N]
    frames = (n - N) // R + 1
    spec = np.empty((frames, MICS, K, 2), dtype=np.float32)
    for m in range(MICS):
        idx = np.arange(N)[None, :] + R * np.arange(frames)[:, None]
        X = np.fft.rfft(mics[m][idx] * win, axis=1)[:, :K]
        spec[:, m, :, 0] = X.real
        spec[:, m, :, 1] = X.imag
    truth = np.zeros((frames, SEATS), dtype=np.uint8)
    centre = R * np.arange(frames) + N // 2
    for s in range(SEATS):
        truth[:, s] = on[s][np.minimum(centre, n - 1)]
    spec.tofile(os.path.join(out, 'mics.f32'))
    truth.tofile(os.path.join(out, 'truth.u8'))
    np.array([mics[2 * s + BEST[s]] for s in range(SEATS)], dtype=np.float32).tofile(os.path.join(out, 'best.f32'))
    print('frames %d' % frames)
    print('mics %d' % MICS)
    print('bins %d' % K)
    print('samples %d' % n)
    print('rate %d' % FS)
    for s in range(SEATS):
        print('best %d %d' % (s, BEST[s]))


if __name__ == '__main__':
    main()
