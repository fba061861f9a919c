# The reference curve of a stock FSK receiver: continuous-phase 8-N-1 FSK at
# a given baud rate and tone pair, white noise at each Eb/N0 (N0/2 the noise
# variance, Eb half the squared amplitude times the samples per bit), written
# to 16-bit WAV files and read back by the minimodem program.  Prints one
# line "<dB> <bit errors> <bits compared> <characters sent> <characters
# read>" per point; data bits are compared character by character wherever
# the two texts line up.
import difflib
import subprocess
import sys
import wave

import numpy as np

folder, rate, baud, mark, space, chars, seed = sys.argv[1:8]
points = [float(x) for x in sys.argv[8:]]
rate, baud, mark, space, chars, seed = int(rate), int(baud), float(mark), float(space), int(chars), int(seed)
S = rate // baud
rng = np.random.default_rng(seed)
# Printable characters only, so that the text read back is the bytes.
text = bytes(rng.integers(0x21, 0x7F, chars, dtype=np.uint8))
bits = [1] * 20  # leader: mark tone
for c in text:
    bits += [0] + [(c >> i) & 1 for i in range(8)] + [1]
bits += [1] * 20
freq = np.repeat(np.where(np.array(bits) == 1, mark, space), S)
phase = 2.0 * np.pi * np.cumsum(freq) / rate
clean = np.sin(phase)
Eb = 0.5 * S
for db in points:
    sigma = np.sqrt(Eb / (2.0 * 10.0 ** (db / 10.0)))
    noisy = clean + rng.normal(0.0, sigma, clean.size)
    scale = 32767.0 / (1.0 + 6.0 * sigma)
    pcm = np.clip(np.round(noisy * scale), -32768, 32767).astype("<i2")
    path = "%s/fsk_%g.wav" % (folder, db)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())
    out = subprocess.run(
        ["minimodem", "--rx", "-q", "-f", path, "-R", str(rate), "-M", str(mark), "-S", str(space), str(baud)],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout
    errors = 0
    compared = 0
    matcher = difflib.SequenceMatcher(None, text, out, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            compared += 8 * (i2 - i1)
        elif tag == "replace" and i2 - i1 == j2 - j1:
            for a, b in zip(text[i1:i2], out[j1:j2]):
                errors += bin(a ^ b).count("1")
            compared += 8 * (i2 - i1)
        else:
            # Characters lost or made up: each of their bits counts as a
            # coin toss.
            n = max(i2 - i1, j2 - j1)
            errors += 4 * n
            compared += 8 * n
    print("%g %d %d %d %d" % (db, errors, compared, len(text), len(out)))
