# Simulated breathing-mask scene and codebook training on the mask's own
# features.
#   mask_scene.py scene <folder> <seed> <seconds>
#     Writes <folder>mic.f32 (float32 at 22050 Hz) and <folder>labels.u8 (one
#     class per sample: 0 breathing in, 1 breathing out, 2 speech, 3 pause).
#     Segments of 0.3 to 0.6 s in a random order: harmonic "speech" (pitch
#     120-220 Hz, 1/h amplitudes, syllabic 4 Hz envelope), breathing in
#     (noise band-passed to 1.5-5 kHz) and out (300-1500 Hz), both 10 dB
#     above the background, and pauses.  Pink background noise throughout,
#     5 dB below the speech.
#   mask_scene.py train <folder>
#     Reads <folder>features.txt (per line: class, then the 11 features of a
#     frame as the mask computed them) and writes the four codebooks by
#     scipy.cluster.vq.kmeans2 (16, 16, 64 and 16 vectors for in, out,
#     speech, pause) as <folder>code_book/<kind>/codebook_col%d.txt.
import os
import sys
import numpy as np
from scipy.cluster.vq import kmeans2
from scipy.signal import butter, sosfilt

fs = 22050.0


def pink(rng, n):
    X = np.fft.rfft(rng.standard_normal(n))
    f = np.arange(len(X))
    f[0] = 1
    return np.fft.irfft(X / np.sqrt(f), n)


def rms(x):
    return np.sqrt(np.mean(x ** 2))


def scene(folder, seed, seconds):
    rng = np.random.default_rng(seed)
    n = int(seconds * fs)
    labels = np.full(n, 3, dtype=np.uint8)
    speech = np.zeros(n)
    breath = np.zeros(n)
    bp_in = butter(4, [1500, 5000], btype='band', fs=fs, output='sos')
    bp_out = butter(4, [300, 1500], btype='band', fs=fs, output='sos')
    pos = 0
    kinds = []
    while pos < n:
        kind = int(rng.integers(0, 4))
        length = min(int(rng.uniform(0.3, 0.6) * fs), n - pos)
        t = np.arange(length) / fs
        if kind == 2:
            f0 = rng.uniform(120, 220)
            x = np.zeros(length)
            for h in range(1, int(4000 / f0)):
                x += np.cos(2 * np.pi * f0 * h * t + rng.uniform(0, 2 * np.pi)) / h
            x *= 0.6 + 0.4 * np.sin(2 * np.pi * 4 * t) ** 2
            speech[pos:pos + length] = x
        elif kind <= 1:
            x = sosfilt(bp_in if kind == 0 else bp_out, rng.standard_normal(length + 2000))[2000:]
            breath[pos:pos + length] = x / rms(x)
        labels[pos:pos + length] = kind
        kinds.append(kind)
        pos += length
    speech *= 0.1 / max(rms(speech[labels == 2]), 1e-12)
    noise = pink(rng, n)
    noise *= 0.1 * 10 ** (-5 / 20) / rms(noise)
    breath *= rms(noise) * 10 ** (10 / 20)
    mic = (speech + noise + breath).astype(np.float32)
    mic.tofile(os.path.join(folder, 'mic.f32'))
    labels.tofile(os.path.join(folder, 'labels.u8'))
    print(' '.join(str(k) for k in kinds))


def train(folder):
    data = np.loadtxt(os.path.join(folder, 'features.txt'), ndmin=2)
    names = ['breathing_codebook', 'outbreathing_codebook', 'speech_codebook', 'pause_codebook']
    for kind in range(4):
        F = data[data[:, 0] == kind, 1:]
        k = 64 if kind == 2 else 16
        cb, _ = kmeans2(F, k, minit='++', seed=kind + 1)
        d = os.path.join(folder, 'code_book', names[kind])
        os.makedirs(d, exist_ok=True)
        for v in range(k):
            with open(os.path.join(d, 'codebook_col%d.txt' % v), 'w') as f:
                f.write('\n'.join('%.9g' % np.float32(c) for c in cb[v]) + '\n')
    print(' '.join(str(int(np.sum(data[:, 0] == k))) for k in range(4)))


if sys.argv[1] == 'scene':
    scene(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]))
else:
    train(sys.argv[2])
