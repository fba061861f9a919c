#!/usr/bin/python3
"""Float64 model of the seat's instationarity detection, line by line from
its description: mel levels (smoothed, dB), per-microphone VAD on last
frame's band decisions, neighbour-coherence wind estimate, offset
correction, reference minimum, band and bin decisions with the E-bin
extension, wind overrides, scores and long-term decisions.

Usage: instatdet_ref.py DIR
DIR/params.txt: "name value" lines, "mel" (dense [B][K] weights) and "edges";
DIR/in.f32 per frame: X [M][K][re, im], Nn [M][K], F [M][K];
DIR/out.bin per frame: D [M][K] u8, L [M] u8, S [M][K] f32, detect [M] f32.
Prints "frames", "short_mismatch", "long_mismatch", "long_true",
"short_true", "detect_dev", "spec_dev" (relative, ambiguous bins excluded).
"""
import sys

import numpy as np

d = sys.argv[1]
P = {}
mel = None
edges = None
for line in open(d + "/params.txt"):
    f = line.split()
    if f[0] == "mel":
        mel = np.array([float(v) for v in f[1:]])
    elif f[0] == "edges":
        edges = [int(v) for v in f[1:]]
    else:
        P[f[0]] = float(f[1])
M, K, B = int(P["M"]), int(P["K"]), int(P["B"])
mel = mel.reshape(B, K)
E = int(P["E"])
lo, hi = int(P["lo"]), int(P["hi"])
alpha, dec = P["alpha"], P["decay"]
fin = np.fromfile(d + "/in.f32", dtype=np.float32).astype(np.float64)
per_in = M * K * 4
frames = fin.size // per_in
raw_out = np.fromfile(d + "/out.bin", dtype=np.uint8)
per_out = M * K + M + 4 * M * K + 4 * M

smooth = np.zeros((M, B))
offset = np.zeros((M, B))
band_dec = np.zeros((M, B), dtype=bool)
# The score is a running sum of equal steps whose threshold the defaults hit
# exactly (250 x 0.3 = 75): it is kept as the module stores it, in float32.
score = np.zeros(M, dtype=np.float32)
cpsd = np.zeros((M, M, K), dtype=complex)
cnorm = np.zeros((M, K))
detect = np.zeros(M)
short_mis = long_mis = long_true = short_true = 0
detect_dev = 0.0
spec_dev = 0.0
tiny = 1e-15
for n in range(frames):
    blk = fin[n * per_in:(n + 1) * per_in]
    X = blk[:2 * M * K].reshape(M, K, 2)
    X = X[:, :, 0] + 1j * X[:, :, 1]
    Nn = blk[2 * M * K:3 * M * K].reshape(M, K)
    F = blk[3 * M * K:].reshape(M, K)
    o = raw_out[n * per_out:(n + 1) * per_out]
    D_c = o[:M * K].reshape(M, K).astype(bool)
    L_c = o[M * K:M * K + M].astype(bool)
    S_c = np.frombuffer(o[M * K + M:M * K + M + 4 * M * K].tobytes(), dtype=np.float32).reshape(M, K)
    det_c = np.frombuffer(o[M * K + M + 4 * M * K:].tobytes(), dtype=np.float32)

    A = np.abs(X)
    lev = A @ mel.T
    with np.errstate(divide="ignore"):
        nlev = 20 * np.log10(Nn @ mel.T)
        flev = 20 * np.log10(F @ mel.T)
    smooth += alpha * (lev + tiny - smooth)
    lev = 20 * np.log10(smooth)
    mean = lev.mean(axis=0)
    vad = np.zeros(M, dtype=bool)
    for m in range(M):
        cnt = np.sum((~band_dec[m]) & (lev[m] > nlev[m] + P["snr"]) & (lev[m] > flev[m] + P["sfr"]))
        vad[m] = cnt >= B * P["act"]
    wind_on = P["wind"] > 0
    wind = np.full((M, K), tiny)
    ambiguous = np.zeros((M, K), dtype=bool)
    if wind_on and M >= 2:
        for i in range(M):
            for j in range(M - i):
                cpsd[i, j] = dec * cpsd[i, j] + (1 - dec) * X[i] * np.conj(X[i + j])
        for i in range(M):
            P0 = np.abs(cpsd[i, 0]) + tiny + tiny
            if i == 0:
                P1 = np.abs(cpsd[0, 1])
            elif i == M - 1:
                P1 = np.abs(cpsd[i - 1, 1])
            else:
                P1 = 0.5 * (np.abs(cpsd[i - 1, 1]) + np.abs(cpsd[i, 1]))
            C = P1 / P0
            ambiguous[i] = np.abs(C - P["speech"]) < 1e-4
            C = np.where(C > P["speech"], 1.0, C)
            cnorm[i] = 1 - C
            detect[i] = np.sum(cnorm[i, lo:hi + 1]) / (hi - lo + 1)
            if detect[i] >= P["dthr"]:
                wind[i] = A[i] * cnorm[i]
    for m in range(M):
        if vad[m]:
            up = mean - lev[m] > offset[m]
            offset[m] = np.clip(offset[m] + np.where(up, P["change"], -P["change"]), -P["maxcorr"], P["maxcorr"])
        if P["apply"] > 0:
            lev[m] += offset[m]
    ref = lev.min(axis=0)
    S = np.zeros((M, K))
    D = np.zeros((M, K), dtype=bool)
    L = np.zeros(M, dtype=bool)
    w = P["weight"]
    for m in range(M):
        prev = False
        ssum = 0.0
        for b in range(B):
            s = edges[b]
            t = edges[b + 1] if b < B - 1 else edges[B + 1]
            diff = lev[m, b] - ref[b]
            ssum += diff
            band_dec[m, b] = False
            inst = diff > P["tdiff"] or prev
            if wind_on:
                S[m, s:t] = (1 - w) * A[m, s:t] + w * wind[m, s:t] if inst else wind[m, s:t]
            else:
                S[m, s:t] = A[m, s:t] if inst else tiny
            if inst and lev[m, b] - nlev[m, b] > P["cthr"]:
                band_dec[m, b] = True
            prev = diff > P["tdiff"]
        mexc = ssum / B
        dd = np.zeros(K, dtype=bool)
        dd[0:edges[1]] = band_dec[m, 0]
        for b in range(1, B):
            dd[edges[b]:edges[b + 1]] = band_dec[m, b - 1] or band_dec[m, b]
        dd[edges[B]:edges[B + 1]] = band_dec[m, B - 1]
        if E > 0:
            k = 1
            while k < K:
                if not dd[k - 1] and dd[k]:
                    for i in range(1, E):
                        if k - i >= 0:
                            dd[k - i] = True
                    k += 1
                elif dd[k - 1] and not dd[k]:
                    c = 0
                    while c < E and k + c <= K - 1:
                        dd[k + c] = True
                        c += 1
                    k += c + 1
                else:
                    k += 1
        if wind_on and detect[m] >= P["dthr"]:
            dd |= cnorm[m] > P["sbb"]
        D[m] = dd
        score[m] = np.float32(score[m] + np.float32(P["inc"] if mexc > P["ithr"] else -P["dec"]))
        score[m] = np.float32(min(max(score[m], P["lower"]), P["upper"]))
        L[m] = score[m] > P["sthr"]
    short_mis += int(np.sum(D != D_c))
    long_mis += int(np.sum(L != L_c))
    long_true += int(np.sum(L))
    short_true += int(np.sum(D))
    if wind_on and M >= 2:
        detect_dev = max(detect_dev, float(np.max(np.abs(detect - det_c))))
    ok = ~ambiguous
    rel = np.abs(S - S_c) / np.maximum(np.abs(S), 1e-12)
    spec_dev = max(spec_dev, float(np.max(rel[ok])))
print("frames", frames)
print("short_mismatch", short_mis)
print("long_mismatch", long_mis)
print("long_true", long_true)
print("short_true", short_true)
print("detect_dev", detect_dev)
print("spec_dev", spec_dev)
