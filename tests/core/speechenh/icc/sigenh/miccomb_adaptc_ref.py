#!/usr/bin/python3
"""Model of a seat's adaptation control, frame by frame (one row of two
seats, the model's seat at position 0).

Usage: miccomb_adaptc_ref.py STEM
STEM.txt (written by the C++ test) holds the parameters ("name value").
STEM.f32 holds per frame, as float32: the other seat's voice flag, the
long-term instationary flags (NB + 1), the per-subband counts of active
seats (K), the fixed beamformer output and the NB fixed blocking outputs
(re, im per subband), the noise estimate magnitude the module used (K),
then the module's noise-only, blocking and canceller subband flags (K
each), its normalised power ratios (K), its own voice flag and its
blocking and canceller adaptation flags.

The model keeps every state in float32 like the module.  It prints the
number of differing decisions, the largest relative deviation of the
normalised ratios, and the frames with blocking adaptation, canceller
adaptation and own voice.
"""
import sys

import numpy as np

f32 = np.float32


def main():
    stem = sys.argv[1]
    p = {}
    with open(stem + '.txt') as f:
        for line in f:
            t = line.split()
            p[t[0]] = float(t[1])
    K, NB = int(p['K']), int(p['NB'])
    inc, dec = f32(p['inc']), f32(p['dec'])
    thr, thrsbb = f32(p['thr']), f32(p['thrsbb'])
    low, high = int(p['low']), int(p['high'])
    invbins, invblock = f32(p['invbins']), f32(p['invblock'])
    hblock, hinterfc = f32(p['hblock']), f32(p['hinterfc'])
    rec = 1 + (NB + 1) + K + 2 * K * (1 + NB) + K + 4 * K + 3
    data = np.fromfile(stem + '.f32', dtype=np.float32).reshape(-1, rec)
    eps, rmax, amin, amax = f32(1e-10), f32(1e12), f32(1e-6), f32(1e6)
    smooth = np.zeros(K, dtype=f32)
    bf = np.zeros(K, dtype=f32)
    bl = np.zeros(K, dtype=f32)
    avg = np.ones(K, dtype=f32)
    talker_detected = False
    adapt_block = adapt_interfc = False
    cblock, cinterfc = hblock, hinterfc
    flags = 0
    ratio_dev = 0.0
    nblock = ninterfc = nvoice = 0
    for row in data:
        o = 0
        other = int(row[o])
        o += 1
        lng = row[o:o + NB + 1] != 0
        o += NB + 1
        counts = row[o:o + K].astype(int)
        o += K
        X = row[o:o + 2 * K]
        o += 2 * K
        B = []
        for b in range(NB):
            B.append(row[o:o + 2 * K])
            o += 2 * K
        noise = row[o:o + K]
        o += K
        g_noise_only = row[o:o + K] != 0
        o += K
        g_block_sbb = row[o:o + K] != 0
        o += K
        g_interfc_sbb = row[o:o + K] != 0
        o += K
        g_norm = row[o:o + K]
        o += K
        g_voice, g_ab, g_ai = int(row[o]), int(row[o + 1]), int(row[o + 2])

        xr, xi = X[0::2], X[1::2]
        pX = (xr * xr + xi * xi).astype(f32)
        smooth = (smooth + f32(0.01) * (pX - smooth)).astype(f32)
        npow = (noise * noise).astype(f32)
        noise_only = f32(2) * npow > smooth
        bf = (bf + f32(0.3) * (pX - bf)).astype(f32)
        P = np.zeros(K, dtype=f32)
        for b in range(NB):
            if not lng[b] and not lng[b + 1]:
                br, bi = B[b][0::2], B[b][1::2]
                P = (P + (br * br + bi * bi).astype(f32)).astype(f32)
        bl = (bl + f32(0.3) * ((P * invblock).astype(f32) - bl)).astype(f32)
        ratio = ((bf + eps) / (bl + eps)).astype(f32)
        ratio = np.clip(ratio, f32(0), rmax).astype(f32)
        upd = smooth < f32(4) * npow
        stepped = (avg * np.where(ratio > avg, inc, dec)).astype(f32)
        avg = np.where(upd, np.clip(stepped, amin, amax), avg).astype(f32)
        norm = (ratio / avg).astype(f32)
        sbb = norm >= thrsbb
        block_sbb = sbb & (counts == 1)
        interfc_sbb = ~sbb
        S = f32(0)
        for k in range(low, high + 1):
            S = f32(S + norm[k])
        a = f32(S * invbins) >= thr
        T = int(a) + other
        if a and T == 1:
            talker_detected = True
            adapt_block = True
            cblock = f32(0)
        elif (a and T >= 2) or (not a and T > 0):
            cblock = hblock
            adapt_block = False
        elif cblock < hblock:
            adapt_block = True
            cblock = f32(cblock + f32(1))
        else:
            adapt_block = False
        if not talker_detected:
            adapt_interfc = False
        elif a:
            cinterfc = f32(0)
            adapt_interfc = False
        elif T > 0:
            cinterfc = hinterfc
            adapt_interfc = True
        elif cinterfc >= hinterfc:
            adapt_interfc = True
        else:
            cinterfc = f32(cinterfc + f32(1))
            adapt_interfc = False

        flags += int(np.sum(noise_only != g_noise_only)) + int(np.sum(block_sbb != g_block_sbb))
        flags += int(np.sum(interfc_sbb != g_interfc_sbb))
        flags += int(int(a) != g_voice) + int(int(adapt_block) != g_ab) + int(int(adapt_interfc) != g_ai)
        ratio_dev = max(ratio_dev, float(np.max(np.abs(norm - g_norm) / np.maximum(np.abs(g_norm), 1e-30))))
        nblock += int(adapt_block)
        ninterfc += int(adapt_interfc)
        nvoice += int(a)
    print('flags %d' % flags)
    print('ratio %.3g' % ratio_dev)
    print('blockframes %d' % nblock)
    print('interfcframes %d' % ninterfc)
    print('voiceframes %d' % nvoice)


main()
