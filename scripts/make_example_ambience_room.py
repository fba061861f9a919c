#!/usr/bin/env python3
"""Writes the inputs of the ambience room-estimation example,
resources/examples/ambience_room/signals/ (16 kHz mono):
- room.fir, the simulated room between the auxiliary loudspeaker and the
  auxiliary microphone (the system simulation's response file: an int32
  count, then float32 samples): a pure delay of ROOM_DELAY samples with the
  gain ROOM_GAIN;
- the scene: lsp_0.wav (a spoken sentence at -20 dBFS, a whole number of
  64-sample frames long) and its reference ref_0.wav;
- aux_microphone.wav: what the microphone picks up besides the loudspeaker
  (quiet room noise at -70 dBFS) for the length of the run (the file device
  ends the run with it): the room estimation's second, then the scene.

    /usr/bin/python3 scripts/make_example_ambience_room.py
"""
import struct

import numpy as np

import example_signals as es

ROOM_DELAY = 200  # samples (12.5 ms at 16 kHz)
ROOM_GAIN = 0.5
SENTENCE = "The room was measured before the scene."
RUN_S = 5.5


def main():
    folder = es.example_folder("ambience_room") / "signals"
    folder.mkdir(parents=True, exist_ok=True)
    h = np.zeros(ROOM_DELAY + 1, dtype="<f4")
    h[ROOM_DELAY] = ROOM_GAIN
    with open(folder / "room.fir", "wb") as f:
        f.write(struct.pack("<i", len(h)))
        f.write(h.tobytes())
    print(folder / "room.fir")
    speech = np.concatenate([np.zeros(es.RATE // 4), es.speak(SENTENCE)])
    speech = np.concatenate([speech, np.zeros(-len(speech) % 64)])
    print(es.write_wav16(folder / "lsp_0.wav", es.scale_to_db(speech, -20.0)))
    print(es.write_wav16(folder / "ref_0.wav", es.scale_to_db(speech, -26.0)))
    print(es.write_wav16(folder / "aux_microphone.wav", es.noise(int(RUN_S * es.RATE), seed=1825, level_db=-70.0)))


if __name__ == "__main__":
    main()
