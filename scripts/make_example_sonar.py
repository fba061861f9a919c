#!/usr/bin/env python3
"""Writes the clock input of the sonar example:
resources/examples/sonar/signals/clock.wav.

The sonar example's hydrophone and projector signals are all simulated; the
file device only paces the run: 8 s of silence, mono, 16-bit PCM at the
example's 44.1 kHz, so that the run holds eight pings (one a second) and
then ends by itself.  Only the standard library is used:

    python3 scripts/make_example_sonar.py
"""
import os
import wave

RATE = 44100
SECONDS = 8


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "resources", "examples", "sonar", "signals")
    os.makedirs(folder, exist_ok=True)
    with wave.open(os.path.join(folder, "clock.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(2 * RATE * SECONDS))


if __name__ == "__main__":
    main()
