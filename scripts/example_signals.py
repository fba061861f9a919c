"""Signals of the shipped speech and audio examples (resources/examples/).

Shared by the scripts/make_example_<name>.py scripts, which make each
example's inputs reproducibly: speech from espeak-ng (fixed voice, rate and
text), noise from numpy's generator with a fixed seed, 16-bit PCM mono WAV
files at 16 kHz.  Run the scripts with /usr/bin/python3 (numpy, scipy).
"""

import os
import subprocess
import tempfile
import wave
from pathlib import Path

import numpy as np
from scipy.signal import resample_poly

RATE = 16000
ROOT = Path(__file__).resolve().parent.parent


def example_folder(name):
    return ROOT / "resources" / "examples" / name


def speak(text, voice="en", words_per_minute=150, amplitude=None, pitch=None):
    """The text spoken by espeak-ng, at RATE, peak-normalised to 1
    (amplitude and pitch: espeak-ng's -a and -p, when given)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "speech.wav")
        extra = (["-a", str(amplitude)] if amplitude is not None else []) + (["-p", str(pitch)] if pitch is not None else [])
        subprocess.run(["espeak-ng", "-v", voice, "-s", str(words_per_minute)] + extra + ["-w", path, text],
                       check=True)
        with wave.open(path, "rb") as w:
            rate = w.getframerate()
            x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    if rate != RATE:
        g = np.gcd(rate, RATE)
        x = resample_poly(x, RATE // g, rate // g)
    return x / np.max(np.abs(x))


def rms_db(x):
    return 10 * np.log10(np.mean(np.square(x)) + 1e-30)


def scale_to_db(x, level_db):
    """x scaled so that its RMS is level_db dBFS."""
    return x * 10 ** ((level_db - rms_db(x)) / 20)


def noise(n, seed, level_db):
    return scale_to_db(np.random.default_rng(seed).standard_normal(n), level_db)


def write_wav16(path, x):
    """16-bit PCM mono (rows: channels for a 2-D array), floor(32768 x)
    clamped, as the program writes its 16-bit files."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    x = np.atleast_2d(np.asarray(x, dtype=np.float64))
    pcm = np.clip(np.floor(32768 * x), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(x.shape[0])
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.T.tobytes())
    return path


def write_example_wav(example, name, rate, pcm):
    """Writes pcm (little-endian 16-bit samples as bytes) as a mono WAV file
    at rate Hz to resources/examples/<example>/signals/<name>; returns the
    path (the underwater examples make their samples themselves)."""
    path = example_folder(example) / "signals" / name
    path.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(pcm)
    return str(path)
