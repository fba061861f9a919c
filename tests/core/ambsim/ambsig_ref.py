# Reference of the ambiance signals.  "write <folder> <frames>" writes the
# scene's wave files with numpy (16-bit PCM, 44.1 kHz): lsp0.wav, lsp1.wav
# and ref0.wav.  "snr <file>" reads the loudspeaker frames the module chain
# synthesised (first line: wave file, delay in samples, channel; then the
# samples) and prints the SNR in dB of the synthesis against the wave
# file's samples delayed by the filterbank latency.
import sys
import wave
import numpy as np


def write(folder, n):
    rng = np.random.RandomState(7)
    t = np.arange(n)
    signals = {
        "lsp0": 0.3 * np.sin(2 * np.pi * 440.0 / 44100 * t) + 0.1 * rng.uniform(-1, 1, n),
        "lsp1": 0.2 * np.sin(2 * np.pi * 1234.5 / 44100 * t + 1.0) + 0.2 * rng.uniform(-1, 1, n),
        "ref0": 0.25 * rng.uniform(-1, 1, n),
    }
    for name, x in signals.items():
        pcm = np.clip(np.floor(x * 32768.0), -32768, 32767).astype("<i2")
        with wave.open(folder + "/" + name + ".wav", "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(44100)
            w.writeframes(pcm.tobytes())
    print("ok")


def snr(path):
    with open(path) as f:
        name, delay, _ = f.readline().split()
        delay = int(delay)
        y = np.array([float(v) for v in f.read().split()])
    with wave.open(name, "rb") as w:
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    n = len(y)
    ref = x[: n - delay]
    out = y[delay:n]
    skip = 256  # the filterbank's first window
    err = out[skip:] - ref[skip:]
    print("%.3f" % (10 * np.log10(np.sum(ref[skip:] ** 2) / np.sum(err ** 2))))


if sys.argv[1] == "write":
    write(sys.argv[2], int(sys.argv[3]))
else:
    snr(sys.argv[2])
