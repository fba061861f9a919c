# Frame model of the phone state detection's VAD, voice-activity analysis
# and noise analysis, in float32, written from their description: smoothed
# L1 magnitudes, the Wiener-like gain against the noise estimate (0 where
# the smoothed magnitude is 0), its mean as the activity, the threshold and
# grace counter; the largest activity above the threshold; in pauses the
# smoothed magnitudes and atan2(re, im) phases, mel bands from the given
# weights, log10(20 band), and the mean absolute differences of channels 0
# and 1.
# Arguments: data file, K, fs, R, frames, VAD bins, grace, threshold,
# overestimation dB, VAD dB/s, noise dB/s, phase rad/s, mag threshold,
# phase threshold.
# Data file: number of mel bands B, then per band its first bin, its length
# and its weights; then per frame 2 x K lines "re im" and 2 x K noise values.
# Prints per frame: "a0 a1 speech active spatial dsig dphase".
import sys
import numpy as np

f32 = np.float32
a = sys.argv
path = a[1]
K, fs, R, T, nvad, grace = int(a[2]), f32(a[3]), int(a[4]), int(a[5]), int(a[6]), int(a[7])
thr, over_db, vad_dbps, mag_dbps, ph_radps, mthr, pthr = [f32(v) for v in a[8:15]]
tok = open(path).read().split()
pos = 0
B = int(tok[pos]); pos += 1
bands = []
for b in range(B):
    first, length = int(tok[pos]), int(tok[pos + 1]); pos += 2
    w = np.array(tok[pos:pos + length], dtype=np.float32); pos += length
    bands.append((first, w))
rest = np.array(tok[pos:], dtype=np.float64)
per = 2 * K * 2 + 2 * K
rest = rest.reshape(T, per)

over = f32(10) ** (over_db / f32(10))
av = f32(1) - f32(10) ** (-vad_dbps * f32(R) / (f32(20) * fs))
am = f32(1) - f32(10) ** (-mag_dbps * f32(R) / (f32(20) * fs))
ap = f32(1) - f32(R) * ph_radps / fs
M = np.zeros((2, K), np.float32)
cnt = [grace, grace]
NM = np.zeros((2, K), np.float32)
NP = np.zeros((2, K), np.float32)
active = -1
tiny = f32(1.17549435e-38)
for t in range(T):
    x = rest[t, :4 * K].reshape(2, K, 2).astype(np.float32)
    noise = rest[t, 4 * K:].reshape(2, K).astype(np.float32)
    speech = False
    act = np.zeros(2, np.float32)
    for c in range(2):
        s = f32(0)
        for k in range(nvad):
            m = abs(x[c, k, 0]) + abs(x[c, k, 1])
            M[c, k] = M[c, k] + av * (m - M[c, k])
            m2 = M[c, k] * M[c, k]
            W = f32(1) - noise[c, k] * noise[c, k] * over / m2 if m2 > 0 else f32(0)
            if not W > 0:
                W = f32(0)
            s = f32(s + W)
        act[c] = s / f32(nvad) if nvad > 0 else f32(0)
        if act[c] < thr:
            cnt[c] += 1
            if cnt[c] < grace:
                speech = True
            else:
                cnt[c] -= 1
        else:
            speech = True
            cnt[c] = 0
    spatial = 0
    dsig = dph = float('nan')
    if speech:
        i = int(np.argmax(act))
        if act[i] > thr:
            active = i
    else:
        active = -1
        temp = np.zeros((2, B), np.float32)
        for c in range(2):
            for k in range(K):
                m = abs(x[c, k, 0]) + abs(x[c, k, 1])
                ph = np.arctan2(x[c, k, 0], x[c, k, 1]).astype(np.float32)
                NM[c, k] = NM[c, k] + am * (m - NM[c, k])
                NP[c, k] = NP[c, k] + ap * (ph - NP[c, k])
            for b, (first, w) in enumerate(bands):
                v = f32(0)
                for i in range(len(w) - 1):
                    v = f32(v + NM[c, first + i] * w[i])
                v = f32(20) * v
                temp[c, b] = np.log10(max(v, tiny))
        dsig = float(np.mean(np.abs(temp[0] - temp[1]).astype(np.float64)))
        dph = float(np.mean(np.abs(NP[0] - NP[1]).astype(np.float64)))
        spatial = 1 if (dsig > mthr or dph > pthr) else 0
    print("%.9g %.9g %d %d %d %.9g %.9g" % (act[0], act[1], int(speech), active, spatial, dsig, dph))
