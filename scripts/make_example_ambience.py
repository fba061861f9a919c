#!/usr/bin/env python3
"""Writes the inputs of the ambience example,
resources/examples/ambience/signals/: the scene's four loudspeaker signals
lsp_0.wav .. lsp_3.wav (a spoken sentence, 16 kHz mono, at -20, -23, -26
and -29 dBFS, each a whole number of 64-sample frames long) and the
reference of the auxiliary microphone, ref_0.wav (the sentence at -20 dBFS),
and the auxiliary microphone itself, aux_microphone.wav (4.5 s of quiet room
noise at -60 dBFS), which the file device plays for the length of the run.

    /usr/bin/python3 scripts/make_example_ambience.py
"""
import numpy as np

import example_signals as es

SENTENCE = "The scene plays around the listener from four loudspeakers."
LEVELS_DB = [-20.0, -23.0, -26.0, -29.0]


def main():
    speech = es.speak(SENTENCE)
    speech = np.concatenate([np.zeros(es.RATE // 4), speech])
    speech = np.concatenate([speech, np.zeros(-len(speech) % 64)])
    folder = es.example_folder("ambience") / "signals"
    for j, level in enumerate(LEVELS_DB):
        print(es.write_wav16(folder / ("lsp_%d.wav" % j), es.scale_to_db(speech, level)))
    print(es.write_wav16(folder / "ref_0.wav", es.scale_to_db(speech, -20.0)))
    print(es.write_wav16(folder / "aux_microphone.wav", es.noise(int(4.5 * es.RATE), seed=1823, level_db=-60.0)))


if __name__ == "__main__":
    main()
