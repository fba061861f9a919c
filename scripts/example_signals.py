"""Writes the input signals of the shipped examples (resources/examples/):
one mono 16-bit PCM WAV file below an example's folder.  Used by the
scripts make_example_*.py beside this file."""
import os
import wave


def write_example_wav(example, name, rate, pcm):
    """Writes pcm (little-endian 16-bit samples as bytes) at rate Hz to
    resources/examples/<example>/signals/<name>; returns the path."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "resources", "examples", example, "signals")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(pcm)
    return path
