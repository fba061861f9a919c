# Frame model of the ICC signal analysis in float32, sequential sums:
# mean, block min/max tracking, short- and long-term magnitudes, crest
# factor, clipping counts over blocks, the noise-floor tracker, voice
# activity and the diagnosis, with the default settings.
# Arguments: data file (one line per sample, one value per channel), fs, R.
# Prints per frame and channel:
# "r frame channel mean maxmag peakmin peakmax short long crest clip noise vad
#  pbmean pbclip avail crestifvad".
import sys
import numpy as np

f32 = np.float32
x = np.loadtxt(sys.argv[1], dtype=np.float32, ndmin=2)
fs = f32(float(sys.argv[2]))
R = int(sys.argv[3])
C = x.shape[1]
T = x.shape[0] // R


def alpha(t):
    return f32(1) - f32(10) ** (-f32(t) * f32(R) / (f32(20) * fs))


a_mean, a_short, a_long, a_crest = alpha(10), alpha(25), alpha(10), alpha(10)
inc = f32(10) ** (f32(1.5) / f32(20) * f32(R) / fs)
dec = f32(10) ** (-f32(10) / f32(20) * f32(R) / fs)
vad_lin = f32(10) ** (f32(2) / f32(20))
minlim = f32(10) ** (f32(-100) / f32(20))
per_block = int(f32(0.1) * fs / f32(R))
blocks = int(f32(4) / f32(0.1))
clip_limit, allowed = f32(0.5), 10

mean = np.zeros(C, f32); short = np.zeros(C, f32); long_ = np.zeros(C, f32)
pmax = np.zeros(C, f32); pmin = np.zeros(C, f32); maxmag = np.zeros(C, f32)
crest = np.zeros(C, f32); crest_vad = np.zeros(C, f32); clipdet = np.zeros(C, f32)
noise = np.full(C, f32(0.5), f32); vad = np.zeros(C, f32)
bmax = np.full((C, blocks), f32(-1e10), f32); bmin = np.full((C, blocks), f32(1e10), f32)
bclip = np.zeros((C, blocks), np.int64)
mm_count = mm_block = cl_count = cl_block = 0
inv = f32(1) / f32(R)
for t in range(T):
    fr = x[t * R:(t + 1) * R]
    for c in range(C):
        s = fr[:, c]
        if mm_count == 0:
            pmax[c] = max(f32(-1e11), bmax[c].max())
            pmin[c] = min(f32(1e11), bmin[c].min())
            bmax[c, mm_block] = f32(-1e11)
            bmin[c, mm_block] = f32(1e11)
        for v in s:
            if v > bmax[c, mm_block]:
                bmax[c, mm_block] = v
                if v > pmax[c]:
                    pmax[c] = v
            if v < bmin[c, mm_block]:
                bmin[c, mm_block] = v
                if v < pmin[c]:
                    pmin[c] = v
        am = abs(pmin[c])
        maxmag[c] = am if am > pmax[c] else pmax[c]
        m = np.cumsum(s, dtype=f32)[-1] * inv
        mean[c] = mean[c] + (m - mean[c]) * a_mean
        a = np.cumsum(np.abs(s), dtype=f32)[-1] * inv
        short[c] = short[c] + (a - short[c]) * a_short
        long_[c] = long_[c] + (a - long_[c]) * a_long
        crest[c] = maxmag[c] / long_[c] if long_[c] > 0 else f32(0)
        n = int(np.sum(np.abs(s) > clip_limit))
        if cl_count == 0:
            clipdet[c] = clipdet[c] - f32(bclip[c, cl_block])
            bclip[c, cl_block] = 0
        if n != 0:
            clipdet[c] = clipdet[c] + f32(n)
            bclip[c, cl_block] += n
        if short[c] > noise[c]:
            noise[c] = noise[c] * inc
        elif short[c] < noise[c]:
            noise[c] = noise[c] * dec
        vad[c] = f32(1) if short[c] > noise[c] * vad_lin else f32(0)
        pbm = 1 if abs(mean[c]) <= f32(0.01) else 0
        pbc = 1 if clipdet[c] > allowed else 0
        avail = 1 if (pbm == 1 and pbc == 0 and short[c] > minlim) else 0
        if vad[c] == 1:
            crest_vad[c] = crest_vad[c] + (crest[c] - crest_vad[c]) * a_crest
        print('r %d %d %.9e %.9e %.9e %.9e %.9e %.9e %.9e %.9e %.9e %.9e %d %d %d %.9e' % (
            t, c, mean[c], maxmag[c], pmin[c], pmax[c], short[c], long_[c], crest[c], clipdet[c], noise[c],
            vad[c], pbm, pbc, avail, crest_vad[c]))
    if mm_count < per_block - 1:
        mm_count += 1
    else:
        mm_count = 0
        mm_block = (mm_block + 1) % blocks
    if cl_count < per_block - 1:
        cl_count += 1
    else:
        cl_count = 0
        cl_block = (cl_block + 1) % blocks
