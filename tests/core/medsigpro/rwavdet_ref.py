# Frame-by-frame model of the adaptive R-wave detector in float32: a delay
# line that records each frame's maximum (not below 0) and delays the ECG,
# the threshold factor x the largest recorded maximum, the smoother that
# falls at the first two samples of a frame and rises where the smoothed
# threshold rose, strict comparisons, the refractory time counted in frames.
# State as after a reset (smoother at -1, times 0).
# Arguments: ECG file (float32), F, fs, factor, falling a1, falling b0,
# rising a1, rising b0, delay (s), refractory time (s), peak detection (0/1),
# delay line active (0/1).  Prints the marker positions, one line.
import math
import sys
import numpy as np

f32 = np.float32
args = sys.argv[1:]
x = np.fromfile(args[0], dtype=np.float32)
F = int(args[1])
fs = f32(args[2])
factor, fa1, fb0, ra1, rb0, delay, mindist = (f32(a) for a in args[3:10])
peak = args[10] == "1"
delay_active = args[11] == "1"

frames = int(math.ceil(float(fs * delay / f32(F))))
D = max(frames * F, 1)
D = ((D + F - 1) // F) * F
slots = D // F + 1
ring = np.zeros(D + F, dtype=np.float32)
maxima = np.zeros(slots, dtype=np.float32)
ms = delay * f32(1000.0)
d = int(ms * fs / f32(1000.0))
d = min(max(d, 0), D)
k = 0

smoothed = f32(-1.0)
since = f32(0.0)
old = f32(0.0)
frame_time = f32(F) / fs
markers = []
R = np.zeros(F, dtype=np.float32)
for s in range(0, len(x) - F + 1, F):
    frame = x[s:s + F].copy()
    if delay_active:
        ring[k * F:(k + 1) * F] = frame
        maxima[k] = max(f32(0.0), frame.max())
        k_new = k + 1 if k * F < D else 0
        k = k_new
        start = F * (k_new - 1) - d
        if start < 0:
            start += D + F
        idx = (start + np.arange(F)) % (D + F)
        frame = ring[idx]
        M = maxima.max()
    else:
        M = f32(0.0)
    T = f32(M * factor)
    for j in range(F):
        if j < 2:
            smoothed = f32(f32(fb0 * T) + f32(fa1 * smoothed))
        elif R[j - 1] > R[j - 2]:
            smoothed = f32(f32(rb0 * T) + f32(ra1 * smoothed))
        R[j] = smoothed
        v = frame[j]
        if v > smoothed and since > mindist and (not peak or old > v):
            markers.append(s + j)
            since = f32(0.0)
        old = v
    since = f32(since + frame_time)
print(" ".join(str(m) for m in markers))
