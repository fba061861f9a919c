#!/usr/bin/python3
"""Model of a seat's microphone calibration, frame by frame.

Usage: miccomb_calib_ref.py DATA
DATA (written by the C++ test): parameters (P name value), the use table
(used ...), then per frame "F voice invn", "long ...", the input spectra
"X re im ..." per microphone, and the module's outputs "Y ..." and gains
"G ..." after the frame.  The model keeps its state in float32 like the
module (gains multiplied by the stored float32 factors), runs on the inputs
alone and prints the largest relative deviation of outputs and gains.
"""
import sys

import numpy as np


def main():
    p, used, frames, cur = {}, None, [], None
    with open(sys.argv[1]) as f:
        for line in f:
            t = line.split()
            if t[0] == 'P':
                p[t[1]] = float(t[2])
            elif t[0] == 'used':
                used = np.array([int(v) for v in t[1:]], dtype=bool)
            elif t[0] == 'F':
                cur = {'voice': int(t[1]), 'invn': np.float32(t[2]), 'X': [], 'Y': [], 'G': []}
                frames.append(cur)
            elif t[0] == 'long':
                cur['long'] = np.array([int(v) for v in t[1:]], dtype=bool)
            else:
                v = np.array([float(x) for x in t[1:]])
                if t[0] in ('X', 'Y'):
                    v = (v[0::2] + 1j * v[1::2]).astype(np.complex64)
                else:
                    v = v.astype(np.float32)
                cur[t[0]].append(v)
    K, M = int(p['K']), int(p['M'])
    U = int(used.sum())
    f32 = np.float32
    beta, inc, dec = f32(p['beta']), f32(p['inc']), f32(p['dec'])
    off, fmax, fmin = f32(p['offset']), f32(p['max']), f32(p['min'])
    F = np.ones((U, K), np.float32)
    S = np.zeros((U, K), np.float32)
    avrS = np.zeros(K, np.float32)
    dev_y, dev_g = 0.0, 0.0
    for fr in frames:
        X = fr['X']
        update = fr['voice'] and fr['invn'] > 0
        if update:
            avr = np.zeros(K, np.float32)
            for m in range(M):
                if used[m] and not fr['long'][m]:
                    avr += np.abs(X[m]).astype(np.float32)
            avr *= fr['invn']
        Y, c = [], 0
        for m in range(M):
            if used[m]:
                Y.append((F[c] * X[m]).astype(np.complex64))
                c += 1
            else:
                Y.append(X[m])
        if update:
            avrS += beta * (avr - avrS)
            c = 0
            for m in range(M):
                if not used[m]:
                    continue
                S[c] += beta * (np.abs(Y[m]).astype(np.float32) - S[c])
                up = (S[c] < (f32(1) - off) * avrS) & (F[c] <= fmax)
                down = ~up & (S[c] > (f32(1) + off) * avrS) & (F[c] >= fmin)
                F[c] = np.where(up, F[c] * inc, np.where(down, F[c] * dec, F[c]))
                c += 1
        for m in range(M):
            scale = np.maximum(np.abs(X[m]), 1e-6)
            dev_y = max(dev_y, float(np.max(np.abs(Y[m] - fr['Y'][m]) / scale)))
        for c in range(U):
            dev_g = max(dev_g, float(np.max(np.abs(F[c] - fr['G'][c]) / F[c])))
    print('frames', len(frames))
    print('output_dev', dev_y)
    print('gain_dev', dev_g)


main()
