#!/usr/bin/env python3
"""Writes the demo input signal resources/demo/signals/demo.wav.

Stereo, 16-bit PCM, 16 kHz, 1.5 s: the left channel is a 440 Hz tone with a
raised-cosine fade in and out, the right channel a linear sweep from 200 Hz
to 4 kHz at the same level (-12 dBFS peak).  Only the standard library is
used, so the file can be made again on any machine:

    python3 scripts/make_demo_wav.py
"""
import math
import os
import struct
import wave

RATE = 16000
SECONDS = 1.5
PEAK = 10 ** (-12 / 20)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "resources", "demo", "signals", "demo.wav")
    n = int(RATE * SECONDS)
    fade = RATE // 10
    frames = bytearray()
    f0, f1 = 200.0, 4000.0
    for k in range(n):
        t = k / RATE
        env = 1.0
        if k < fade:
            env = 0.5 - 0.5 * math.cos(math.pi * k / fade)
        elif k >= n - fade:
            env = 0.5 - 0.5 * math.cos(math.pi * (n - 1 - k) / fade)
        left = PEAK * env * math.sin(2 * math.pi * 440.0 * t)
        phase = 2 * math.pi * (f0 * t + (f1 - f0) * t * t / (2 * SECONDS))
        right = PEAK * env * math.sin(phase)
        frames += struct.pack("<hh", math.floor(32768 * left), math.floor(32768 * right))
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
