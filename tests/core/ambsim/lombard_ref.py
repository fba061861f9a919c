# Data set of the Lombard speaker tests, written with numpy: tone bursts
# (1 kHz, Hann-shaped, 16-bit PCM at 44.1 kHz) at four Lombard levels,
# louder for higher levels: burst_l<level>.wav, <samples> samples each.
import sys
import wave
import numpy as np

folder, n = sys.argv[1], int(sys.argv[2])
t = np.arange(n)
env = 0.5 - 0.5 * np.cos(2 * np.pi * (t + 0.5) / n)
for level in range(4):
    amp = 0.05 * 10 ** (level * 6 / 20.0)
    x = amp * env * np.sin(2 * np.pi * 1000.0 / 44100 * t + 0.3)
    pcm = np.clip(np.floor(x * 32768.0), -32768, 32767).astype("<i2")
    with wave.open("%s/burst_l%d.wav" % (folder, level), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(pcm.tobytes())
print("ok")
