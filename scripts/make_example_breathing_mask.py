#!/usr/bin/env python3
"""Writes the input of the breathing-mask example,
resources/examples/breathing_mask/signals/mask_microphone.wav: the mask
microphone of a wearer, 16 kHz mono, about 6.4 s.  1 s of the mask's steady
noise alone (white noise at -45 dBFS), then a spoken sentence at -22 dBFS
over the same noise, then 0.5 s of noise again.

    /usr/bin/python3 scripts/make_example_breathing_mask.py
"""
import numpy as np

import example_signals as es

SENTENCE = "The breathing mask carries the voice of the wearer to the radio and the loudspeaker."


def main():
    speech = es.scale_to_db(es.speak(SENTENCE), -22.0)
    lead, tail = es.RATE, es.RATE // 2
    n = lead + len(speech) + tail
    x = es.noise(n, seed=182, level_db=-45.0)
    x[lead:lead + len(speech)] += speech
    print(es.write_wav16(es.example_folder("breathing_mask") / "signals" / "mask_microphone.wav", x))


if __name__ == "__main__":
    main()
