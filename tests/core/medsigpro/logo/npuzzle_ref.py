# Formant vowels and an independent model of the n-puzzle features.
#
#   synth <out.wav> <vowel AIOU> <fs> <seconds> <speaker> <snr dB or inf> <seed> [lead seconds]
#     A sustained vowel, 16-bit mono WAV: a glottal pulse train (f0 of the
#     speaker with 1 % jitter, -12 dB/octave source) through three
#     resonators at the vowel's formants, scaled by the speaker's factor,
#     then white noise at the given SNR.  Speaker 0 is the reference voice.
#     With a lead, the file starts with that long of the same noise alone
#     (the room before the patient starts); the SNR is the vowel's.
#   refs <folder> <fs>
#     Writes <folder>audiofiles/reference_[aiou]_44k1.wav (speaker 0, 2 s,
#     clean) at fs.
#   probes <folder> <fs> <seconds> <lead seconds> <snr> <seed>
#     Writes <folder>probe_<snr>_<speaker>_<vowel>.wav, speakers 1 to 6 and
#     vowels AIOU, as synth does with the seed + speaker.
#   features <in.wav> <out.f32> <bands> <smoothing> <codebook.f32 or ->
#     Frames of N = 16 samples of a file at the analysis rate (11025 Hz):
#     Hann w[i] = (1 + cos(2 pi (i + 1) / (N + 1) - pi)) / 2, rfft, |X|^2,
#     the A curve (IEC 61672 poles, 0 dB at 1 kHz, bin 0 weighted 1e-15),
#     the mel bands (below), + 1e-15, 10 log10 minus 10 log10 of the band
#     mean, recursive smoothing from zero.  Writes per frame the smoothed
#     bands and, with a codebook [4][bands], the index of the nearest entry
#     (squared distance, ties to the lower index) as a last column.
#   train <in.wav> <out.f32> <bands>
#     The training rule: smoothing 0.9, the smoother set to the first
#     frame, frames while start < frames - N; writes the last smoothed bands.
#   quality <fs> <snr>[,<snr>...]
#     Recognition figures of the model, without the level window (every
#     frame of a vowel from the 21st on): codebook from speaker 0's 2 s
#     references, speakers 1 to 6 holding each vowel for 1 s (seeds as the
#     quality benchmark's probes); files at 44100 Hz are brought to
#     11025 Hz by scipy's polyphase decimator, a stand-in for the
#     converter.  Prints per SNR and variant the per-vowel accuracy and the
#     share of A and I frames not taken for the other.  Variants: "rule"
#     as built; "bands with a bin": bands that receive no bin left out of
#     the mean and the distance; "mean entry": each entry the mean of the
#     reference's level-normalised frames instead of the smoother's state
#     after the last frame (with a weight of 0.9 that state is the last
#     one or two frames, 1.5 to 3 ms of the recording).
#   levels <in.wav> <voiced.u8> <out.f32> <capped 0 or 1>
#     The level window per frame of N samples at the analysis rate: the
#     magnitude |re| + |im| of each of the K bins (same window and
#     transform as above) plus 1e-10, smoothed from 0.5 with the weight
#     1 - 10^(-300/20 N/fs); the noise estimate starts at 0.5 and is
#     multiplied per frame by 10^(1/20 N/fs) while the smoothed magnitude
#     lies strictly above it, else by 10^(-10/20 N/fs), never below 1e-10;
#     capped, it is then lowered to the smoothed magnitude where it lies
#     above.  Levels: 20 log10(mean over the bins) + 20 log10(32768) (the
#     16-bit scale at the default offset of 240 dB); threshold = noise +
#     10 dB within [50, 120]; valid = voiced (one byte per frame, given) and
#     threshold <= signal <= 120.  Writes per frame signal, noise,
#     threshold and valid.
#
# Mel weights: B bands over K bins up to fmax = fs/2 on mel(f) =
# 2595 log10(1 + f/700).  Edges e[0] = 0, e[B+1] = K and, for j = 1..B,
# e[j] = round(K freq(j * step) / fmax) with step = mel(fmax) / (B + 1)
# (float32 step and quotient, halves away from zero), then made
# non-decreasing and at most K.  Band j rises i/n over n = e[j+1] - e[j]
# bins (all 1 in the first band) and falls 1 - i/d over d + 1 bins,
# d = e[j+2] - e[j+1] (all 1 in the last band or for d = 0); scaled to unit
# sum over all its weights; the last weight (past the band) is not applied.
import os
import sys
import wave
import numpy as np
from scipy.signal import lfilter

FORMANTS = {'A': (730, 1090, 2440), 'I': (270, 2290, 3010), 'O': (570, 840, 2410), 'U': (300, 870, 2240)}
BANDWIDTHS = (90, 110, 170)
# Speaker: formant scale, f0.
SPEAKERS = [(1.00, 120.0), (0.90, 100.0), (1.12, 220.0), (1.06, 180.0), (0.94, 140.0), (1.10, 250.0),
            (0.88, 90.0)]
N = 16


def write_wav(path, x, fs):
    d = os.path.dirname(path)
    if d:
        os.makedirs(d, exist_ok=True)
    pcm = np.clip(np.round(x * 32767.0), -32768, 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(int(fs))
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, 'rb') as w:
        x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(np.float64) / 32768.0
        return x, w.getframerate()


def resonator(x, f, bw, fs):
    r = np.exp(-np.pi * bw / fs)
    a1, a2 = -2 * r * np.cos(2 * np.pi * f / fs), r * r
    return lfilter([1 + a1 + a2], [1, a1, a2], x)


def synth(vowel, fs, seconds, speaker, snr, seed, lead=0.0):
    rng = np.random.default_rng(seed)
    scale, f0 = SPEAKERS[speaker]
    n = int(round(seconds * fs))
    m = int(round(lead * fs))
    src = np.zeros(n)
    t = 0.0
    while t < n:
        src[int(t)] = 1.0
        t += fs / (f0 * (1.0 + 0.01 * rng.standard_normal()))
    # -12 dB/octave glottal source: two leaky integrators.
    for _ in range(2):
        src = lfilter([1.0], [1.0, -0.97], src)
    src -= np.mean(src)
    y = src
    for f, bw in zip(FORMANTS[vowel], BANDWIDTHS):
        y = resonator(y, min(f * scale, 0.45 * fs), bw, fs)
    y *= 0.3 / np.max(np.abs(y))
    p = np.mean(y ** 2)
    y = np.concatenate([np.zeros(m), y])
    if np.isfinite(snr):
        y = y + np.sqrt(p / 10 ** (snr / 10)) * rng.standard_normal(m + n)
        y *= 0.3 / np.max(np.abs(y[m:]))
    return y


def a_curve(f):
    f2 = f * f
    return (1.4884e8 * f2 * f2 / ((f2 + 424.36) * np.sqrt(f2 + 11599.29) * np.sqrt(f2 + 544496.44)
            * (f2 + 1.4884e8)) * 1.2589254)


def mel_weights(K, B, fs):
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
    W = np.zeros((B, K + 1))
    for j in range(B):
        n, d = e[j + 1] - e[j], e[j + 2] - e[j + 1]
        w = [1.0 if j == 0 else i / n for i in range(n)]
        w += [1.0 if (j == B - 1 or d == 0) else 1.0 - i / d for i in range(d + 1)]
        w = np.array(w) / np.sum(w)
        W[j, e[j]:e[j] + len(w) - 1] = w[:-1]
    return W[:, :K]


def spectra(x):
    frames = x[: len(x) // N * N].reshape(-1, N)
    i = np.arange(N)
    w = 0.5 * (1.0 + np.cos(2.0 * np.pi * (i + 1) / (N + 1) - np.pi))
    return np.fft.rfft(frames * w, axis=1)


def log_mel(x, fs, B, keep=None):
    X = spectra(x)
    K = X.shape[1]
    c = a_curve(np.arange(K) * fs / N)
    c[0] = 1e-15
    P = (np.abs(X) ** 2) * c
    M = P @ mel_weights(K, B, fs).T + 1e-15
    keep = np.ones(B, bool) if keep is None else keep
    return 10 * np.log10(M) - 10 * np.log10(np.mean(M[:, keep], axis=1, keepdims=True))


def levels(x, fs, voiced, capped):
    X = spectra(x)
    mag = np.abs(X.real) + np.abs(X.imag) + 1e-10
    a = 1.0 - 10.0 ** (-300.0 / 20.0 * N / fs)
    up, down = 10.0 ** (1.0 / 20.0 * N / fs), 10.0 ** (-10.0 / 20.0 * N / fs)
    scale = 20.0 * np.log10(32768.0)
    S = np.full(X.shape[1], 0.5)
    E = np.full(X.shape[1], 0.5)
    out = np.zeros((X.shape[0], 4))
    for k in range(X.shape[0]):
        S += a * (mag[k] - S)
        E = np.maximum(E * np.where(S > E, up, down), 1e-10)
        if capped:
            E = np.minimum(E, S)
        signal = 20.0 * np.log10(np.mean(S)) + scale
        noise = 20.0 * np.log10(np.mean(E)) + scale
        threshold = min(max(noise + 10.0, 50.0), 120.0)
        out[k] = signal, noise, threshold, float(voiced[k] != 0 and threshold <= signal <= 120.0)
    return out


def quality(fs, snrs):
    from scipy.signal import resample_poly
    B, fa = 16, 11025.0

    def at_analysis_rate(x):
        x = np.clip(np.round(x * 32767.0), -32768, 32767) / 32768.0
        return resample_poly(x, 1, int(round(fs / fa))) if fs != fa else x

    def train_entry(x, keep, mean):
        count = 0
        while count * N < len(x) - N:
            count += 1
        L = log_mel(x[: count * N], fa, B, keep)
        return L.mean(axis=0) if mean else smooth(L, 0.9, first=L[0])[-1]

    with_bin = mel_weights(N // 2 + 1, B, fa).sum(axis=1) > 0
    refs = [at_analysis_rate(synth(v, fs, 2.0, 0, np.inf, 100 + k)) for k, v in enumerate('AIOU')]
    # How much an entry depends on where its recording ends: the file cut
    # 0 to 19 frames short.
    for k, v in enumerate('AIOU'):
        E = np.array([train_entry(refs[k][: len(refs[k]) - N * c], np.ones(B, bool), False) for c in range(20)])
        print('model entry %s over 20 end points: bands with a bin spread %.1f dB (max - min, mean over bands), '
              'the other bands %.1f dB' % (v, np.mean(np.ptp(E[:, with_bin], axis=0)),
                                            np.mean(np.ptp(E[:, ~with_bin], axis=0))))
    variants = [('rule', np.ones(B, bool), False), ('bands with a bin', with_bin, False),
                ('mean entry', np.ones(B, bool), True)]
    for snr in snrs:
        for name, keep, mean in variants:
            C = np.array([train_entry(r, keep, mean) for r in refs])
            conf = np.zeros((4, 4), int)
            for spk in range(1, 7):
                for v in range(4):
                    S = smooth(log_mel(at_analysis_rate(synth('AIOU'[v], fs, 1.0, spk, snr, 1000 + spk)), fa, B,
                                       keep), 0.5)[20:]
                    d = np.argmin(((S[:, None, keep] - C[None, :, keep]) ** 2).sum(axis=2), axis=1)
                    conf[v] += np.bincount(d, minlength=4)
            acc = 100.0 * np.diag(conf) / conf.sum(axis=1)
            apart = 100.0 * (conf[0].sum() - conf[0, 1] + conf[1].sum() - conf[1, 0]) / (conf[0].sum() + conf[1].sum())
            print('model SNR %g dB, %-16s: A %5.1f %%, I %5.1f %%, O %5.1f %%, U %5.1f %%; A and I apart %5.1f %%'
                  % (snr, name, acc[0], acc[1], acc[2], acc[3], apart))


def smooth(L, a, first=None):
    s = np.zeros(L.shape[1]) if first is None else first.copy()
    out = np.zeros_like(L)
    for k in range(L.shape[0]):
        s += a * (L[k] - s)
        out[k] = s
    return out


def main():
    cmd = sys.argv[1]
    if cmd == 'synth':
        path, vowel, fs, sec, spk, snr, seed = sys.argv[2:9]
        lead = float(sys.argv[9]) if len(sys.argv) > 9 else 0.0
        write_wav(path, synth(vowel, float(fs), float(sec), int(spk), float(snr), int(seed), lead), float(fs))
    elif cmd == 'refs':
        folder, fs = sys.argv[2], float(sys.argv[3])
        for k, v in enumerate('AIOU'):
            write_wav(os.path.join(folder, 'audiofiles', 'reference_%s_44k1.wav' % v.lower()),
                      synth(v, fs, 2.0, 0, np.inf, 100 + k), fs)
    elif cmd == 'probes':
        folder, fs, sec, lead, snr, seed = sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), \
            float(sys.argv[5]), sys.argv[6], int(sys.argv[7])
        for spk in range(1, 7):
            for v in 'AIOU':
                write_wav(os.path.join(folder, 'probe_%s_%d_%s.wav' % (snr, spk, v)),
                          synth(v, fs, sec, spk, float(snr), seed + spk, lead), fs)
    elif cmd == 'features':
        path, out, B, a, cb = sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5]), sys.argv[6]
        x, fs = read_wav(path)
        S = smooth(log_mel(x, fs, B), a)
        if cb != '-':
            C = np.fromfile(cb, dtype=np.float32).astype(np.float64).reshape(4, B)
            D = ((S[:, None, :] - C[None, :, :]) ** 2).sum(axis=2)
            S = np.concatenate([S, np.argmin(D, axis=1)[:, None]], axis=1)
        S.astype(np.float32).tofile(out)
    elif cmd == 'train':
        path, out, B = sys.argv[2], sys.argv[3], int(sys.argv[4])
        x, fs = read_wav(path)
        count = 0
        while count * N < len(x) - N:
            count += 1
        L = log_mel(x[: count * N], fs, B)
        S = smooth(L, 0.9, first=L[0])
        S[-1].astype(np.float32).tofile(out)
    elif cmd == 'quality':
        quality(float(sys.argv[2]), [float(v) for v in sys.argv[3].split(',')])
    elif cmd == 'levels':
        path, vpath, out, capped = sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] == '1'
        x, fs = read_wav(path)
        voiced = np.fromfile(vpath, dtype=np.uint8)
        levels(x, fs, voiced, capped).astype(np.float32).tofile(out)


main()
