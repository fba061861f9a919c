# Model of the HRV parameter extraction for one channel, in double precision
# except where the module rounds on purpose (RR values as float32, beat times
# as int(1000 x float32)).  Per window k (newest W = (L / K)(k + 1) beats):
# SDNN (population deviation), NN50 / pNN50 / SDSD from the successive
# differences, both of the newest min(W, stored) values, the triangular index from
# the counts given, and the Welch LF / HF shares of the 1 ms-interpolated,
# 1 Hz-resampled tachogram (N = 256, 50 % overlap, wrapping segments).
# Arguments: the input file and the rate of the RR counts (1000 Hz).
# Input file (text): "L K p S span_limit", the ring, then K lines of counts.
# Prints one line per window: SDNN SDSD NN50 pNN50 TRI LF HF.
import sys
import numpy as np

f32 = np.float32
lines = open(sys.argv[1]).read().split("\n")
fs = float(sys.argv[2]) if len(sys.argv) > 2 else 1000.0  # rate of the RR counts
L, K, p, S, limit = (int(v) for v in lines[0].split())
ring = np.array([f32(v) for v in lines[1].split()], dtype=np.float32)
counts = [np.array([float(v) for v in lines[2 + k].split()]) for k in range(K)]
N = 256
lf = hf = 0.0
for k in range(K):
    W = (L // K) * (k + 1)
    n = min(W, S)
    v = ring[(p - n + np.arange(n)) % L]
    sdnn = 1000.0 * np.sqrt(np.var(v.astype(np.float64))) if n > 0 else 0.0
    d = np.diff(v.astype(np.float64))
    # RR values are whole samples at fs: the differences are compared in
    # whole samples with 50 ms at that rate.
    nn50 = int(np.sum(np.rint(np.abs(d) * fs) * 1000.0 >= 50.0 * fs))
    pnn50 = nn50 / W * 100.0
    m = np.sum(d) / W
    sdsd = 1000.0 * np.sqrt(np.sum((m - d) ** 2) / (W - 1)) if W > 1 else 0.0
    tri = counts[k].sum() / counts[k].max() if counts[k].max() > 0 else 0.0
    x = np.cumsum([int(f32(1000.0) * f32(r)) for r in v]) if n > 0 else np.array([0])
    if n > 0 and x[-1] != 0:
        span = min(int(x[-1] - x[0] + 1), limit)
        if span / 1000.0 >= N:
            grid = x[0] + np.arange(span)
            inter = np.interp(grid, x, v.astype(np.float64))
            inter = inter.mean() - inter
            P = span // 1000
            down = inter[1000 * np.arange(int(np.ceil(span / 1000.0)))]
            psd = np.zeros(N)
            segs = 0
            while segs < (span / 1000.0) / (N // 2):
                seg = down[(N // 2 * segs + np.arange(N)) % P]
                X = np.fft.rfft(seg)
                psd[:N // 2 + 1] += 2.0 * np.abs(X) ** 2 / 1.0 / N
                segs += 1
            psd /= segs
            df = 1.0 / N
            b1, b2, b3 = int(0.04 / df), int(0.15 / df), int(0.4 / df)
            s1, s2, s3 = psd[:b1].sum(), psd[:b2].sum(), psd[:b3].sum()
            band = s3 - s1
            lf = (s2 - s1) / band * 100.0 if band > 0 else 0.0
            hf = (s3 - s2) / band * 100.0 if band > 0 else 0.0
        else:
            lf = hf = 0.0
    else:
        lf = hf = 0.0
    print("%.9g %.9g %d %.9g %.9g %.9g %.9g" % (sdnn, sdsd, nn50, pnn50, tri, lf, hf))
