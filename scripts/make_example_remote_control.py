#!/usr/bin/env python3
"""Writes the input of the remote-control example,
resources/examples/remote_control/signals/tone.wav: 1 s of a 440 Hz tone at
amplitude 0.1, 16 kHz mono, which the file device plays in a loop while a
client steers the program over TCP (scripts/tovix_remote.py).

    /usr/bin/python3 scripts/make_example_remote_control.py
"""
import numpy as np

import example_signals as es


def main():
    t = np.arange(es.RATE) / es.RATE
    # A whole number of periods, so that the loop has no seam.
    x = 0.1 * np.sin(2 * np.pi * 440 * t)
    print(es.write_wav16(es.example_folder("remote_control") / "signals" / "tone.wav", x))


if __name__ == "__main__":
    main()
