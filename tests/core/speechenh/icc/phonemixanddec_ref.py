# Frame model of the phone mixer and decorrelation, written from its
# description alone: bands and offsets per output, whole-bin shifts,
# per-frame rotation as a running complex64 product, and the exact
# resynchronisation of one band of one output per frame (float64 phase,
# rounded to complex64).
# Arguments: data file, inputs I, outputs O, bins K, fs, R, frames T.
# Data file: I*O gains (input-major), I*O path switches, then per frame and
# input K lines "re im".
# Prints per frame, output and bin "re im", or "nan nan" for a bin that no
# shifted bin reaches.
import sys
import numpy as np

f32 = np.float32
path = sys.argv[1]
I, O, K = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
fs = float(sys.argv[5])
R = int(sys.argv[6])
T = int(sys.argv[7])
vals = np.array(open(path).read().split(), dtype=np.float64)
gain = vals[:I * O].reshape(I, O).astype(np.float32)
act = vals[I * O:2 * I * O].reshape(I, O) != 0
x = vals[2 * I * O:].reshape(T, I, K, 2)
X = (x[..., 0] + 1j * x[..., 1]).astype(np.complex64)

N = 2 * K - 2
offsets = lambda o: (8.0 + 0.5 * o, 25.0 + 2.0 * o, 60.0 + 3.0 * o)
band = np.zeros((O, K), dtype=int)
shift = np.zeros((O, K), dtype=int)
upd = np.zeros((O, K), dtype=np.complex64)
for o in range(O):
    for k in range(K):
        f = k * fs / N
        b = 0 if f < 900 + 10 * o else (1 if f < 4000 + 50 * o else 2)
        D = offsets(o)[b]
        band[o, k] = b
        s = D * N / fs
        shift[o, k] = int(np.floor(s + 0.5)) if s >= 0 else -int(np.floor(-s + 0.5))
        w = f32(2) * f32(3.1415927) * f32(D) * f32(R) / f32(fs)
        upd[o, k] = np.complex64(complex(np.cos(w), np.sin(w)))

mod = np.ones((O, K), dtype=np.complex64)
n = 0
idx = 0
out_lines = []
for t in range(T):
    mod = (mod * upd).astype(np.complex64)
    n += 1
    mix = np.zeros((O, K), dtype=np.complex64)
    for i in range(I):
        for o in range(O):
            if act[i, o]:
                mix[o] += (gain[i, o] * X[t, i]).astype(np.complex64)
    y = np.full((O, K), np.nan + 1j * np.nan, dtype=np.complex128)
    for o in range(O):
        for k in range(K):
            d = k + shift[o, k]
            if 0 <= d < K:
                y[o, d] = mod[o, k] * mix[o, k]
    b = n % 3
    D = offsets(idx)[b]
    p = 2 * np.pi * ((n * D * R) % fs) / fs
    mod[idx, band[idx] == b] = np.complex64(complex(np.cos(p), np.sin(p)))
    if b == 2:
        idx = (idx + 1) % O
    for o in range(O):
        for k in range(K):
            out_lines.append("%.9g %.9g" % (y[o, k].real, y[o, k].imag))
print("\n".join(out_lines))
