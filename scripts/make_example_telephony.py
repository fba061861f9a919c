#!/usr/bin/env python3
"""Writes the speech input of the underwater telephony example:
resources/examples/telephony/signals/speech.wav.

A voiced, speech-like test signal (fixed, no randomness): 2 s, mono,
16-bit PCM at the example's 48 kHz.  A glottal pitch of 120 Hz +- 30 Hz
(0.7 Hz vibrato) with 29 harmonics shaped by one of four vowel formant sets
(700/1200/2600, 300/2300/3000, 500/900/2400, 400/1900/2550 Hz) that change
every 0.25 s, a raised-cosine syllable envelope of 0.5 s, 0.1 s of silence
at the start and a peak of -10.5 dBFS:

    python3 scripts/make_example_telephony.py
"""
import numpy as np

from example_signals import write_example_wav

RATE = 48000
SECONDS = 2.0
FORMANTS = [(700, 1200, 2600), (300, 2300, 3000), (500, 900, 2400), (400, 1900, 2550)]


def speech():
    n = int(RATE * SECONDS)
    t = np.arange(n) / RATE
    f0 = 120 + 30 * np.sin(2 * np.pi * 0.7 * t)
    phase = 2 * np.pi * np.cumsum(f0) / RATE
    vowel = (t / 0.25).astype(int) % len(FORMANTS)
    x = np.zeros(n)
    for k in range(1, 30):
        fk = k * f0
        amp = np.zeros(n)
        for s, (f1, f2, f3) in enumerate(FORMANTS):
            m = vowel == s
            amp[m] = sum(g * np.exp(-((fk[m] - f) / 120.0) ** 2) for f, g in ((f1, 1.0), (f2, 0.6), (f3, 0.3)))
        x += amp * np.sin(k * phase) / k ** 0.3
    x *= 0.5 * (1 - np.cos(2 * np.pi * (t % 0.5) / 0.5))
    x[: int(0.1 * RATE)] = 0
    return 0.3 * x / np.abs(x).max()


def main():
    pcm = np.floor(speech() * 32768).clip(-32768, 32767).astype("<i2").tobytes()
    write_example_wav("telephony", "speech.wav", RATE, pcm)


if __name__ == "__main__":
    main()
