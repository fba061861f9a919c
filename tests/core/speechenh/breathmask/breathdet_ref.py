# Fixture and reference of the breathing detection.
# Arguments: folder, file of the mel weights as applied (10 rows of K values,
# text), sample rate (Hz), frame length N (K = N/2 + 1), number of test
# frames per channel.
# 1. Synthetic frames of four classes at the sample rate (Hann window, real
#    FFT): breathing in (noise band-passed to 1.5-5 kHz, rising envelope),
#    breathing out (noise band-passed to 300-1500 Hz), harmonic "speech"
#    (pitch 120-220 Hz, 1/h amplitudes, syllabic amplitude), pause (white
#    noise 40 dB below).
# 2. Features in float64: L1 magnitudes |re| + |im|, mel bands by the given
#    weights, 20 log10 with the mean over the bands removed, frame level
#    10 log10(mean L1 magnitude).
# 3. Codebooks by scipy.cluster.vq.kmeans2 (seeded) on training frames:
#    16, 16, 16 and 64 vectors, written as <folder>code_book/<kind>/codebook_col%d.txt.
# 4. A test sequence of two channels (each frame's class drawn at random),
#    its complex spectra as float32 (frame, channel, bin, re/im) in
#    <folder>spectra.bin, and per frame: the truth of each channel, the
#    reference decision of each channel (class carried from channel to
#    channel, strict comparisons, thresholds 0 and 1.8, both codebooks on),
#    and the 11 features of each channel.
import os
import sys
import numpy as np
from scipy.cluster.vq import kmeans2
from scipy.signal import butter, sosfilt

folder, melfile, fs, N, T = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
W = np.loadtxt(melfile, ndmin=2)
K = N // 2 + 1
rng = np.random.default_rng(20261215)
win = np.hanning(N)
t = np.arange(N) / fs
bp_in = butter(4, [1500, 5000], btype='band', fs=fs, output='sos')
bp_out = butter(4, [300, 1500], btype='band', fs=fs, output='sos')


def frame(kind):
    if kind == 0 or kind == 1:
        x = sosfilt(bp_in if kind == 0 else bp_out, rng.standard_normal(4 * N))[-N:]
        x *= 10 ** (rng.uniform(-3, 3) / 20) * 0.3
    elif kind == 2:
        f0 = rng.uniform(120, 220)
        x = np.zeros(N)
        for h in range(1, int(4000 / f0)):
            x += np.cos(2 * np.pi * f0 * h * t + rng.uniform(0, 2 * np.pi)) / h
        x *= 0.1 * (0.5 + 0.5 * rng.uniform()) 
        x += 1e-4 * rng.standard_normal(N)
    else:
        x = 1e-3 * 10 ** (rng.uniform(-3, 3) / 20) * rng.standard_normal(N)
    return np.fft.rfft(x * win)


def features(X):
    m = np.abs(X.real) + np.abs(X.imag)
    level = 10 * np.log10(np.mean(m))
    b = 20 * np.log10(W @ m)
    return np.concatenate([b - np.mean(b), [level]])


sizes = [16, 16, 16, 64]
names = ['breathing_codebook', 'outbreathing_codebook', 'speech_codebook', 'pause_codebook']
# Training order by class: in, out, speech, pause; sizes of in, out, pause 16, speech 64.
books = []
for kind in range(4):
    F = np.array([features(frame(kind)) for _ in range(400)])
    k = 64 if kind == 2 else 16
    cb, _ = kmeans2(F, k, minit='++', seed=kind + 1)
    books.append(cb)
    d = os.path.join(folder, 'code_book', names[kind])
    os.makedirs(d, exist_ok=True)
    for v in range(k):
        with open(os.path.join(d, 'codebook_col%d.txt' % v), 'w') as f:
            f.write('\n'.join('%.9g' % np.float32(c) for c in cb[v]) + '\n')
books = [np.array([[np.float32(c) for c in v] for v in cb], dtype=np.float64) for cb in books]


def dmin(f, cb):
    r = 10000.0
    for v in cb:
        d = np.sqrt(np.sum((f - v) ** 2))
        if d < r:
            r = d
    return r


spectra = np.zeros((T, 2, K, 2), dtype=np.float32)
for n in range(T):
    c = 0
    out = []
    for ch in range(2):
        truth = int(rng.integers(0, 4))
        X = frame(truth)
        spectra[n, ch, :, 0] = X.real
        spectra[n, ch, :, 1] = X.imag
        X32 = spectra[n, ch, :, 0].astype(np.float64) + 1j * spectra[n, ch, :, 1].astype(np.float64)
        f = features(X32)
        di, do, ds, dp = (dmin(f, books[0]), dmin(f, books[1]), dmin(f, books[2]), dmin(f, books[3]))
        r = 10000.0
        if di < r:
            r, c = di, 0
        if do < r:
            r, c = do, 1
        if ds < r:
            r, c = ds, 2
        if dp < r:
            c, dec = 3, 3
        elif c == 0:
            dec = 0 if ds - di >= 0.0 else 2
        elif c == 1:
            dec = 1 if ds - do >= 1.8 else 2
        else:
            dec = c
        out.append('%d %d %s' % (truth, dec, ' '.join('%.9e' % v for v in f)))
    print(' '.join(out))
spectra.tofile(os.path.join(folder, 'spectra.bin'))
