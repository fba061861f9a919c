# CTest fixture of the breathing detection's codebooks.
#   codebook_fixture.py <folder>
# Writes, for 22050 Hz, frame length N = 256 (K = 129 subbands) and the
# detection's 10 mel bands:
#   <folder>code_book/{breathing,outbreathing,speech,pause}_codebook/codebook_col%d.txt
#       16, 16, 64 and 16 code vectors of 11 features, trained by
#       scipy.cluster.vq.kmeans2 (seeded) on 400 synthetic frames per class;
#   <folder>breathdet.ini  the detection switched on, codebook rate 22050 Hz;
#   <folder>mel_weights.txt  the 10 mel weight rows (K values each) as the
#       detection applies them, computed here from the closed form;
#   <folder>fresh_spectra.bin  T frames not used in training (their own
#       random stream), complex spectra as float32 (frame, bin, re/im);
#   <folder>fresh_truth.txt  the class each fresh frame was made of
#       (0 breathing in, 1 breathing out, 2 speech, 3 pause).
# Frames (Hann window, real FFT): breathing in is noise band-passed to
# 1.5-5 kHz, breathing out noise band-passed to 300-1500 Hz, "speech" a
# harmonic tone (pitch 120-220 Hz, 1/h amplitudes), a pause white noise some
# 40 dB lower.  Features in float64: L1 magnitudes |re| + |im|, mel bands,
# 20 log10 with the mean over the bands removed, then the frame level
# 10 log10(mean L1 magnitude).
#
# Mel weights: B bands over K bins up to fmax = fs/2 on mel(f) =
# 2595 log10(1 + f/700).  Edges e[0] = 0, e[B+1] = K and, for j = 1..B,
# e[j] = round(K freq(j * step) / fmax) with step = mel(fmax) / (B + 1)
# (float32 step and quotient, halves away from zero), then made
# non-decreasing and at most K.  Band j rises i/n over n = e[j+1] - e[j]
# bins (all 1 in the first band) and falls 1 - i/d over d + 1 bins,
# d = e[j+2] - e[j+1] (all 1 in the last band or for d = 0); it is scaled
# to unit sum over all its weights, and the last weight (past the band)
# is not applied.
import os
import sys
import numpy as np
from scipy.cluster.vq import kmeans2
from scipy.signal import butter, sosfilt

folder = sys.argv[1]
fs, N, B, T = 22050.0, 256, 10, 400
K = N // 2 + 1


def mel_weights():
    fmax = np.float32(fs / 2.0)
    mel_max = np.float32(2595.0 * np.log10(1.0 + float(fmax) / 700.0))
    step = np.float32(mel_max / np.float32(B + 1))
    e = [0] * (B + 2)
    e[B + 1] = K
    for j in range(1, B + 1):
        m = float(np.float32(np.float32(j) * step))
        f = 700.0 * (10.0 ** (m / 2595.0) - 1.0)
        v = float(np.float32(K * f / float(fmax)))
        e[j] = int(np.trunc(v + 0.5))
    for j in range(1, B + 2):
        e[j] = min(e[j], K)
        e[j] = max(e[j], e[j - 1])
    W = np.zeros((B, K))
    for j in range(B):
        n, d = e[j + 1] - e[j], e[j + 2] - e[j + 1]
        w = [1.0 if j == 0 else i / n for i in range(n)]
        w += [1.0 if (j == B - 1 or d == 0) else 1.0 - i / d for i in range(d + 1)]
        w = np.array(w) / np.sum(w)
        W[j, e[j]:e[j] + len(w) - 1] = w[:-1]
    return W


W = mel_weights()
win = np.hanning(N)
t = np.arange(N) / fs
bp_in = butter(4, [1500, 5000], btype='band', fs=fs, output='sos')
bp_out = butter(4, [300, 1500], btype='band', fs=fs, output='sos')


def frame(rng, kind):
    if kind <= 1:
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
    b = 20 * np.log10(W @ m)
    return np.concatenate([b - np.mean(b), [10 * np.log10(np.mean(m))]])


train = np.random.default_rng(51001)
names = ['breathing_codebook', 'outbreathing_codebook', 'speech_codebook', 'pause_codebook']
for kind in range(4):
    F = np.array([features(frame(train, kind)) for _ in range(400)])
    k = 64 if kind == 2 else 16
    cb, _ = kmeans2(F, k, minit='++', seed=kind + 1)
    d = os.path.join(folder, 'code_book', names[kind])
    os.makedirs(d, exist_ok=True)
    for v in range(k):
        with open(os.path.join(d, 'codebook_col%d.txt' % v), 'w') as f:
            f.write('\n'.join('%.9g' % np.float32(c) for c in cb[v]) + '\n')

with open(os.path.join(folder, 'breathdet.ini'), 'w') as f:
    f.write('SigenhMicsigenhBreathdetActive = true\r\nSigenhMicsigenhBreathdetCodebookExist = true\r\n'
            'SigenhMicsigenhBreathdetSampleRateInCodebook = 22050\r\n')
np.savetxt(os.path.join(folder, 'mel_weights.txt'), W, fmt='%.17g')

fresh = np.random.default_rng(51002)
spectra = np.zeros((T, K, 2), dtype=np.float32)
truth = []
for n in range(T):
    kind = int(fresh.integers(0, 4))
    X = frame(fresh, kind)
    spectra[n, :, 0] = X.real
    spectra[n, :, 1] = X.imag
    truth.append(kind)
spectra.tofile(os.path.join(folder, 'fresh_spectra.bin'))
with open(os.path.join(folder, 'fresh_truth.txt'), 'w') as f:
    f.write(' '.join(str(k) for k in truth) + '\n')
