#!/usr/bin/env python3
"""Writes the input of the UDP-audio example,
resources/examples/udp_audio/signals/speech.wav: a spoken sentence, 16 kHz
mono, at -20 dBFS, with 0.25 s of silence before and after.  The example
sends it out as UDP audio datagrams to 127.0.0.1 and takes it back in.

    /usr/bin/python3 scripts/make_example_udp_audio.py
"""
import numpy as np

import example_signals as es

SENTENCE = "Out to the network and back in again."


def main():
    speech = es.scale_to_db(es.speak(SENTENCE), -20.0)
    pad = np.zeros(es.RATE // 4)
    print(es.write_wav16(es.example_folder("udp_audio") / "signals" / "speech.wav", np.concatenate([pad, speech, pad])))


if __name__ == "__main__":
    main()
