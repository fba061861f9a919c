#!/usr/bin/python3
"""Float64 model of the SNR-based combination of a seat, frame by frame.

Usage: snrcomb_ref.py DATA
DATA is written by the C++ test: parameters (P name value), the mel weights as
a dense matrix (A mel ...), then per frame the inputs and the module's results.
The model runs on the inputs alone (its own scores and active microphone) and
keeps the scores, the module's float32 state, rounded to float32 after every
step (an exact step sum in float64 would drift from the stored state by up to
3,000 roundings of 5e-7 dB); everything else is float64.  It
prints the largest score deviation in dB and the number of frames whose
active microphone, output source per subband or comfort flags differ.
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
                cur = {'counter': int(t[1]), 'voice': int(t[2])}
                frames.append(cur)
            else:
                cur[t[0]] = np.array([float(v) for v in t[1:]])
    return params, arrays, frames


def main():
    p, a, frames = read(sys.argv[1])
    M, K, L = int(p['M']), int(p['K']), int(p['L'])
    W = a['mel'].reshape(L, K)
    weights = a['weights']
    act_min = p['fActMinSnr']
    act_bands = p['fActThresholdBands']
    qmin, qmax = p['fQualityMinSnr'], p['fQualityMaxSnr']
    step, penalty, hyst = p['fScoreSmoothing'], p['fInstatPenalty'], p['fHysteresisFactor']
    nr_active = int(p['nr_active'])
    o1, o2, floor = p['o1'], p['o2'], p['floor']
    t1, t2 = int(p['t1']), int(p['t2'])
    start = int(p['start'])
    method = int(p['method'])
    active = int(p['active0'])
    score = np.zeros(M, dtype=np.float32)
    f32 = np.float32
    worst_score = 0.0
    bad_active = bad_source = bad_comfort = 0
    for fr in frames:
        S = fr['S'].reshape(M, K)
        N = fr['N'].reshape(M, K)
        Fb = fr['Fb'].reshape(M, K)
        short = fr['short'].reshape(M, K) > 0.5
        long_ = fr['long'] > 0.5
        smel = S @ W.T
        nmel = N @ W.T
        fmel = Fb @ W.T
        if nr_active:
            d = (o1 * nmel ** 2 if t1 else 0.0) + (o2 * fmel ** 2 if t2 else 0.0)
            with np.errstate(divide='ignore', invalid='ignore'):
                g = np.where(d > 0, 1.0 - d / (smel ** 2), 1.0)
            g = np.where(g > floor, g, floor)
            smel = smel * g
        c = np.sum(smel > act_min * nmel, axis=1)
        speech = (fr['voice'] != 0) & (c > act_bands) & ~long_
        if speech.any():
            feat = 20.0 * np.log10(smel / (nmel + 1e-15))
            feat = np.clip(feat, qmin, qmax)
            q = (feat * weights).sum(axis=1) / L
            score = np.where(q > score, score + f32(step), score - f32(step)).astype(np.float32)
        score = np.where(long_, score - f32(penalty), score).astype(np.float32)
        score = np.clip(score, f32(qmin), f32(qmax)).astype(np.float32)
        if method == 1:
            best = int(np.argmax(score))
            if float(score[active]) < float(score[best]) * hyst:
                active = best
        src = np.full(K, active)
        for k in range(K):
            if short[active, k]:
                bs = -1000.0
                for j in range(M):
                    if not short[j, k] and score[j] > bs:
                        bs = score[j]
                        src[k] = j
        comfort = np.array([fr['counter'] > start and (short[src[k], k] or score[src[k]] < 0.0) for k in range(K)])
        worst_score = max(worst_score, float(np.max(np.abs(score - fr['score']))))
        bad_active += int(active != int(fr['active'][0]))
        bad_source += int(np.any(src != fr['source'].astype(int)))
        bad_comfort += int(np.any(comfort != (fr['comfort'] > 0.5)))
    print('frames %d' % len(frames))
    print('score_dev %.3e' % worst_score)
    print('active_mismatch %d' % bad_active)
    print('source_mismatch %d' % bad_source)
    print('comfort_mismatch %d' % bad_comfort)


if __name__ == '__main__':
    main()
