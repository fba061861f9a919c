#!/usr/bin/python3
"""Float64 model of the head-orientation feature front end: recursive
Wiener noise reduction (G = 1 - o N^2 / (X^2 max(0.5, G') + 1e-10), floored),
smoothing of |re| + |im| at alpha, mel bands, 20 log10.

Usage: headori_ref.py DIR
DIR/params.txt: "name value" lines and "mel" (dense [B][K] weights);
DIR/in.f32 per frame: nr_on, X [M][K][re, im], Sm [M][K], Nn [M][K];
DIR/out.f32 per frame: features [M][B].
Prints "frames" and "feature_dev_db" (largest absolute difference).
"""
import sys

import numpy as np

d = sys.argv[1]
P = {}
mel = None
for line in open(d + "/params.txt"):
    f = line.split()
    if f[0] == "mel":
        mel = np.array([float(v) for v in f[1:]])
    else:
        P[f[0]] = float(f[1])
M, K, B = int(P["M"]), int(P["K"]), int(P["B"])
mel = mel.reshape(B, K)
fin = np.fromfile(d + "/in.f32", dtype=np.float32).astype(np.float64)
fout = np.fromfile(d + "/out.f32", dtype=np.float32).astype(np.float64)
per_in = 1 + 4 * M * K
frames = fin.size // per_in
G = np.ones((M, K))
spec = np.zeros((M, K), dtype=complex)  # the module starts from zeros (no reset)
sm = np.full((M, K), 0.5)
dev = 0.0
for n in range(frames):
    blk = fin[n * per_in:(n + 1) * per_in]
    on = blk[0] > 0
    X = blk[1:1 + 2 * M * K].reshape(M, K, 2)
    X = X[:, :, 0] + 1j * X[:, :, 1]
    S = blk[1 + 2 * M * K:1 + 3 * M * K].reshape(M, K)
    N = blk[1 + 3 * M * K:].reshape(M, K)
    if on:
        g = 1 - P["overest"] * N * N / (S * S * np.maximum(0.5, G) + 1e-10)
        G = np.maximum(g, P["floor"])
        spec = X * G
    sm += P["alpha"] * (np.abs(spec.real) + np.abs(spec.imag) + 1e-10 + 1e-10 - sm)
    feat = 20 * np.log10(sm @ mel.T)
    got = fout[n * M * B:(n + 1) * M * B].reshape(M, B)
    dev = max(dev, float(np.max(np.abs(feat - got))))
print("frames", frames)
print("feature_dev_db", dev)
