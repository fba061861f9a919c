#!/usr/bin/env python3
"""Writes the inputs of the system-evaluation example,
resources/examples/system_evaluation/signals/:
- phone_downlink.wav: what a caller sends, 16 kHz mono, 7 s: silence while
  the answering machine picks the call up, then the DTMF keys "5" at 3.0 s
  (arms the playback), "A" at 3.4 s (plays prompt channel 0), "8" at 5.2 s
  (starts a recording), "9" at 5.8 s (stops it) and "#" at 6.2 s (hangs up),
  each 250 ms of its two tones at amplitude 0.25;
- prompt.wav: the prompt the evaluation plays into the phone uplink, a
  spoken sentence at -20 dBFS, 16 kHz mono, filled up with silence to a
  whole number of 64-sample frames (the playback loops the file frame by
  frame).

    /usr/bin/python3 scripts/make_example_system_evaluation.py
"""
import numpy as np

import example_signals as es

KEYS = {"5": (770, 1336), "A": (697, 1633), "8": (852, 1336), "9": (852, 1477), "#": (941, 1477)}
SEQUENCE = [("5", 3.0), ("A", 3.4), ("8", 5.2), ("9", 5.8), ("#", 6.2)]
SECONDS = 7.0
TONE_SECONDS = 0.25
PROMPT = "Your call is being recorded."


def downlink():
    x = np.zeros(int(SECONDS * es.RATE))
    n = int(TONE_SECONDS * es.RATE)
    t = np.arange(n) / es.RATE
    for key, start in SEQUENCE:
        low, high = KEYS[key]
        i = int(start * es.RATE)
        x[i:i + n] += 0.25 * np.sin(2 * np.pi * low * t) + 0.25 * np.sin(2 * np.pi * high * t)
    return x


def main():
    folder = es.example_folder("system_evaluation") / "signals"
    print(es.write_wav16(folder / "phone_downlink.wav", downlink()))
    prompt = es.scale_to_db(es.speak(PROMPT), -20.0)
    prompt = np.concatenate([prompt, np.zeros(-len(prompt) % 64)])
    print(es.write_wav16(folder / "prompt.wav", prompt))


if __name__ == "__main__":
    main()
