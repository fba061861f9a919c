#!/usr/bin/env python3
"""Writes the input of the public-address example,
resources/examples/public_address/signals/talker.wav: the two microphones of
a talker at a lectern, 16 kHz, two channels, about 6.1 s.  0.5 s of hall
noise alone (independent white noise at -50 dBFS on each microphone), then
a spoken sentence at -20 dBFS on microphone 0 and 6 dB lower on microphone
1, over the same noise.

    /usr/bin/python3 scripts/make_example_public_address.py
"""
import numpy as np

import example_signals as es

SENTENCE = "Ladies and gentlemen, the next train to the airport leaves from platform four."


def main():
    speech = es.scale_to_db(es.speak(SENTENCE), -20.0)
    lead, tail = es.RATE // 2, es.RATE // 4
    n = lead + len(speech) + tail
    mics = np.vstack([es.noise(n, seed=1820, level_db=-50.0), es.noise(n, seed=1821, level_db=-50.0)])
    mics[0, lead:lead + len(speech)] += speech
    mics[1, lead:lead + len(speech)] += 0.5 * speech
    print(es.write_wav16(es.example_folder("public_address") / "signals" / "talker.wav", mics))


if __name__ == "__main__":
    main()
