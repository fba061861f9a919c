#!/usr/bin/python3
"""Recorded hydrophone signals for the sonar simulation's wave-reader test.

Writes a 4-channel 16-bit PCM WAV of linear chirps (channel c sweeps from
f0 + c * 5 kHz to f1 + c * 5 kHz), the 4 channels split into one mono WAV
each (the wave reader plays one file per hydrophone, each file's first
channel), and the samples as the reader must deliver them: float32, int16 /
32768, channel after channel.

  chirps_wav.py FOLDER RATE FRAMES
"""
import sys
import wave

import numpy as np

folder, rate, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
t = np.arange(frames) / rate
duration = frames / rate
channels = []
for c in range(4):
    f0, f1 = 20000.0 + 5000.0 * c, 60000.0 + 5000.0 * c
    phase = 2.0 * np.pi * (f0 * t + 0.5 * (f1 - f0) / duration * t * t)
    amplitude = 0.9 - 0.2 * c
    channels.append(np.round(amplitude * 32767.0 * np.sin(phase)).astype(np.int16))
pcm = np.stack(channels, axis=1)


def write(name, data):
    with wave.open(folder + name, "wb") as w:
        w.setnchannels(data.shape[1])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.astype("<i2").tobytes())


write("chirps4.wav", pcm)
for c in range(4):
    write("chirps4_ch%d.wav" % c, pcm[:, c:c + 1])
(pcm.T.astype(np.float32) / np.float32(32768.0)).tofile(folder + "chirps4.f32")
print("ok")
