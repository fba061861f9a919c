#!/usr/bin/env python3
"""Writes the clock input of the data modem example:
resources/examples/data_modem/signals/clock.wav.

The data modem sends and receives on its own channel; the file device only
paces the run: 1 s of silence, mono, 16-bit PCM at the example's 48 kHz,
long enough for the four packages of "Hello World!" (33 ms each), and then
the run ends by itself.  Only the standard library is used:

    python3 scripts/make_example_data_modem.py
"""
import os
import wave

RATE = 48000
SECONDS = 1


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "resources", "examples", "data_modem", "signals")
    os.makedirs(folder, exist_ok=True)
    with wave.open(os.path.join(folder, "clock.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(2 * RATE * SECONDS))


if __name__ == "__main__":
    main()
