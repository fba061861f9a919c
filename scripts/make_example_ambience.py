#!/usr/bin/env python3
"""Writes the inputs of the ambience example,
resources/examples/ambience/signals/ (16 kHz mono, each file a whole number
of 64-sample frames long):
- the scene's four loudspeaker signals lsp_0.wav .. lsp_3.wav (a spoken
  sentence at -20, -23, -26 and -29 dBFS) and the reference of the
  auxiliary microphone, ref_0.wav (the sentence at -20 dBFS);
- the virtual source source_0.wav (another voice at -30 dBFS), which the
  rendering places on the ring of loudspeakers;
- the Lombard speaker's data set, lombard/: a question and an answer, each
  spoken by espeak-ng in a normal voice (level 0, -26 dBFS) and in a raised
  voice (level 1: louder, higher and slower, -20 dBFS);
- the auxiliary microphone, aux_microphone.wav: room noise for the length of
  the run (the file device ends the run with it), 5 s at -50 dBFS, then
  7.5 s at -40 dBFS, to which the Lombard speaker raises its voice.

    /usr/bin/python3 scripts/make_example_ambience.py
"""
import numpy as np

import example_signals as es

SENTENCE = "The scene plays around the listener from four loudspeakers."
LEVELS_DB = [-20.0, -23.0, -26.0, -29.0]
SOURCE = "A virtual source speaks from the front left."
SOURCE_DB = -30.0
LOMBARD = {"question": "Can you hear me over the noise?", "answer": "Yes, I can hear you well."}
# Level 0: normal voice; level 1: raised voice (espeak-ng amplitude, pitch
# and words per minute), and the level each is written at.
VOICES = [(100, 50, 160, -26.0), (200, 70, 140, -20.0)]
NOISE_DB = (-50.0, -40.0)
NOISE_S = (5.0, 7.5)


def frames(x):
    return np.concatenate([x, np.zeros(-len(x) % 64)])


def main():
    folder = es.example_folder("ambience") / "signals"
    speech = frames(np.concatenate([np.zeros(es.RATE // 4), es.speak(SENTENCE)]))
    for j, level in enumerate(LEVELS_DB):
        print(es.write_wav16(folder / ("lsp_%d.wav" % j), es.scale_to_db(speech, level)))
    print(es.write_wav16(folder / "ref_0.wav", es.scale_to_db(speech, -20.0)))
    source = frames(es.speak(SOURCE, voice="en+m3", words_per_minute=140))
    print(es.write_wav16(folder / "source_0.wav", es.scale_to_db(source, SOURCE_DB)))
    for name, text in LOMBARD.items():
        for level, (amplitude, pitch, wpm, level_db) in enumerate(VOICES):
            x = frames(es.speak(text, voice="en+f2", words_per_minute=wpm, amplitude=amplitude, pitch=pitch))
            print(es.write_wav16(folder / "lombard" / ("%s_%d.wav" % (name, level)), es.scale_to_db(x, level_db)))
    mic = np.concatenate([es.noise(int(NOISE_S[0] * es.RATE), seed=1823, level_db=NOISE_DB[0]),
                          es.noise(int(NOISE_S[1] * es.RATE), seed=1824, level_db=NOISE_DB[1])])
    print(es.write_wav16(folder / "aux_microphone.wav", mic))


if __name__ == "__main__":
    main()
