#!/usr/bin/python3
"""Model of a seat's localisation, frame by frame.

Usage: loc_ref.py STEM
STEM.txt (written by the C++ test) holds the parameters ("name value"), the
pair map in pair order (0,1), (0,2), ..., (1,2), ...  STEM.f32 holds per
frame, as float32: voice flag, number of active talkers, voice activity
detected, the long-term instationary flag per microphone, the spectra
(re, im per bin, microphone after microphone), then the module's delay
outputs after the frame in pair order and its direction.

The model keeps the smoothed cross-spectra in float32 like the module,
transforms in float64 and follows the peak search, parabola and gates on
its own outputs.  It prints the largest deviation of the delays (samples)
and of the direction (rad) and the number of frames in which it accepted an
estimate.
"""
import sys

import numpy as np


def main():
    stem = sys.argv[1]
    p = {}
    with open(stem + '.txt') as f:
        for line in f:
            t = line.split()
            p[t[0]] = [float(v) for v in t[1:]] if t[0] == 'map' else float(t[1])
    F, K, M, N = int(p['F']), int(p['K']), int(p['M']), int(p['N'])
    low, high = int(p['low']), int(p['high'])
    f32 = np.float32
    alpha = f32(p['alpha'])
    decay = f32(1) - alpha  # S = decay S + (1 - decay) X_i conj(X_k)
    gain = f32(1) - decay
    phat = int(p['phat']) == 1
    maxdelay = f32(p['maxdelay'])
    pairs = [(i, k) for i in range(M - 1) for k in range(i + 1, M)]
    mapped = [bool(v) for v in p['map']]
    P = len(pairs)
    rec = 3 + M + 2 * M * K + P + 1
    data = np.fromfile(stem + '.f32', dtype=np.float32).reshape(-1, rec)
    ratio = F / N
    half = min(float(maxdelay) / ratio, N // 2 - 1 if N >= 2 else 0)
    half = max(half, 0.0)
    S = [np.full(K, f32(1e-15) + 1j * f32(1e-15), dtype=np.complex64) for _ in pairs]
    W = [np.zeros(N // 2 + 1, dtype=np.complex64) for _ in pairs]
    out = np.zeros(P)
    temp = np.zeros(P)
    direction = 0.0
    dmax = ddir = 0.0
    accepted = 0
    two_pi = 2 * np.pi
    for row in data:
        voice, nact, vad = row[0], row[1], row[2]
        lng = row[3:3 + M] != 0
        X = row[3 + M:3 + M + 2 * M * K].reshape(M, K, 2)
        X = (X[:, :, 0] + 1j * X[:, :, 1]).astype(np.complex64)
        got = row[3 + M + 2 * M * K:3 + M + 2 * M * K + P]
        got_dir = row[-1]
        if int(p['usevad']) and not (voice and vad and int(nact) == 1):
            dmax = max(dmax, np.max(np.abs(got - out)))
            continue
        active = [mapped[q] and not lng[i] and not lng[k] for q, (i, k) in enumerate(pairs)]
        for q, (i, k) in enumerate(pairs):
            if not active[q]:
                continue
            x = (X[i, low:high] * np.conj(X[k, low:high])).astype(np.complex64)
            s = S[q]
            s[low:high] = decay * s[low:high] + gain * x
            if phat:
                a = np.maximum(np.abs(s[low:high]), f32(1e-15))
                W[q][low:high] = s[low:high] / a
            else:
                W[q][low:high] = s[low:high]
            G = np.fft.irfft(W[q].astype(np.complex128), n=N)
            o, gmax = 0, G[0]
            n = 1
            while n < half + 1 and n < N:
                if G[n] > gmax:
                    o, gmax = n, G[n]
                n += 1
            for n in range(max(N - int(np.floor(half)) - 1, 1), N):
                if G[n] > gmax:
                    o, gmax = n, G[n]
            y0, y1, y2 = G[(o - 1) % N], G[o], G[(o + 1) % N]
            c1 = y1 - y0
            c2 = ((y2 - y1) - (y1 - y0)) / 2
            a1, a2 = c1 - c2, c2
            D = None
            if a2 != 0:
                xv = (a1 / -a2) * 0.5
                if 0 < xv < 2:
                    D = o + xv - 1
                    if D > half:
                        D -= N
                    D *= ratio
            temp[q] = D if D is not None else out[q]
        if not any(active):
            dmax = max(dmax, np.max(np.abs(got - out)))
            continue
        m0, m1 = 0, 1
        if M > 1:
            sine = min(max(temp[pairs.index((m0, m1))] * p['delaytosine'], -1.0), 1.0)
            direction = np.arcsin(sine) % two_pi
        lo, hi = p['dirmin'], p['dirmax']
        inside = (lo <= direction <= hi) if hi > lo else (direction <= hi or direction >= lo)
        if not int(p['dircheck']) or inside:
            changed = False
            for q in range(P):
                if active[q] and abs(temp[q]) <= maxdelay:
                    changed = changed or out[q] != temp[q]
                    out[q] = temp[q]
            accepted += 1 if changed else 0
        dmax = max(dmax, np.max(np.abs(got - out)))
        ddir = max(ddir, abs(got_dir - direction))
    print('delay %.3g' % dmax)
    print('direction %.3g' % ddir)
    print('accepted %d' % accepted)


main()
