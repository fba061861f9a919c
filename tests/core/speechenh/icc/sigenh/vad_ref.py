#!/usr/bin/python3
"""Float64 model of the seats' voice activity detection, frame by frame.

Usage: vad_ref.py DATA
DATA is written by the C++ test: the parameters (P), the seats per row and the
band bins (A), then per frame the L1 magnitudes |re| + |im| of every seat's
spectrum (X, seats in sequence) and the module's scores, flags and detection.
The model keeps the basic noise estimation's smoothed magnitudes and
estimates, the module's float32 state, rounded to float32 after each update;
the rest is float64.  It prints the number of frames whose scores, flags or
detection differ from the module's.
"""
import sys

import numpy as np


def read(path):
    params, arrays, frames = {}, {}, []
    with open(path) as f:
        cur = None
        for line in f:
            t = line.split()
            if not t:
                continue
            if t[0] == 'P':
                params[t[1]] = float(t[2])
            elif t[0] == 'A':
                arrays[t[1]] = np.array([float(v) for v in t[2:]])
            elif t[0] == 'F':
                cur = {}
                frames.append(cur)
            else:
                cur[t[0]] = np.array([float(v) for v in t[1:]])
    return params, arrays, frames


def main():
    p, a, frames = read(sys.argv[1])
    seats = a['seats'].astype(int)
    S = int(seats.sum())
    B = int(p['B'])
    first = a['first'].astype(int)
    end = a['end'].astype(int)
    inv_bw = 1.0 / (end - first)
    f32 = np.float32
    a_s, inc, dec = f32(p['a']), f32(p['inc']), f32(p['dec'])
    snr, sir = p['snr'], p['sir']
    nmin, nmax = p['nmin'], p['nmax']
    thr = int(p['threshold'])
    sm = np.full((S, B), 0.5, dtype=np.float32)
    ne = np.full((S, B), 0.5, dtype=np.float32)
    flags = a['flags0'].astype(int)
    bad_scores = bad_flags = bad_detected = 0
    for fr in frames:
        X = fr['X'].reshape(S, -1)
        acc = np.array([[X[s, first[b]:end[b]].sum() * inv_bw[b] for b in range(B)] for s in range(S)])
        sm = (sm + a_s * (acc.astype(np.float32) + f32(1e-10) - sm)).astype(np.float32)
        ne = np.maximum(np.where(sm > ne, ne * inc, ne * dec).astype(np.float32), f32(1e-10))
        mean = ne.astype(np.float64).mean(axis=0) if S > 0 else np.zeros(B)
        q = mean / ne
        g = np.where(q < nmin, nmin, np.minimum(nmax, q))
        nn = ne * g
        nsm = g * sm
        score = np.zeros(S, dtype=int)
        for s in range(S):
            for b in range(B):
                if not nsm[s, b] > nn[s, b] * snr:
                    continue
                if S == 1:
                    score[s] += 1
                    continue
                for o in range(S):
                    if o != s and nsm[s, b] > nsm[o, b] * sir:
                        score[s] += 1
        detected = bool(np.any(score >= thr))
        if detected:
            flags = (score >= thr).astype(int)
        bad_scores += int(np.any(score != fr['score'].astype(int)))
        bad_flags += int(np.any(flags != fr['flags'].astype(int)))
        bad_detected += int(detected != bool(fr['detected'][0]))
    print('frames %d' % len(frames))
    print('score_mismatch %d' % bad_scores)
    print('flag_mismatch %d' % bad_flags)
    print('detected_mismatch %d' % bad_detected)


if __name__ == '__main__':
    main()
