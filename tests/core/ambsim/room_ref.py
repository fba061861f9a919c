# Room of the closed-loop room-estimation test: one impulse response per
# loudspeaker (a direct path after a delay, then an exponentially decaying
# noise tail), written with numpy as 16-bit PCM wave files room0.wav,
# room1.wav in <folder>.  Fixed seed: the same room on every run.
# "write <folder> <sample rate>" prints "ok".
import sys
import wave
import numpy as np


def write(folder, fs):
    rng = np.random.RandomState(1093)
    rooms = [(128, 0.5, 300, 0.004), (320, 0.3, 400, 0.006)]  # delay, direct gain, tail taps, decay time [s]
    for l, (delay, gain, taps, tau) in enumerate(rooms):
        h = np.zeros(delay + 1 + taps)
        h[delay] = gain
        n = np.arange(1, taps + 1)
        h[delay + 1:] = 0.5 * gain * rng.standard_normal(taps) * np.exp(-n / (tau * fs))
        pcm = np.clip(np.round(h * 32768.0), -32768, 32767).astype("<i2")
        with wave.open("%s/room%d.wav" % (folder, l), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(int(fs))
            w.writeframes(pcm.tobytes())
    print("ok")


if sys.argv[1] == "write":
    write(sys.argv[2], float(sys.argv[3]))
