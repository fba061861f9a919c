#!/usr/bin/python3
"""Model of a seat's adaptive blocking matrix and interference canceller
(type 3: the canceller takes every blocking output), frame by frame.

Usage: miccomb_gsc_ref.py STEM
STEM.txt (written by the C++ test) holds the parameters ("name value").
STEM.f32 holds per frame, as float32: both adaptation flags, the long-term
instationary flags (U + 1), the canceller's subband flags (K), the fixed
beamformer output X, the calibrated microphones Y (U), then the module's
blocking outputs E (U), canceller output and residual interference (complex
as re, im), and the blocking step sizes (U).

The model keeps every state in float32 like the module and runs on the
inputs alone (its canceller takes its own blocking outputs).  It prints the
largest relative deviation per frame (norm of the difference over the norm
of the module's vector) of the blocking outputs, the canceller output, the
residual interference and the step sizes.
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
    K, U, NB, NI, B = int(p['K']), int(p['U']), int(p['NB']), int(p['NI']), int(p['B'])
    basic, maxstep, blimit = f32(p['basic']), f32(p['maxstep']), f32(p['blimit'])
    istep, ilimit = f32(p['istep']), f32(p['ilimit'])
    adaptstep, ilimiton = int(p['adaptstep']), int(p['ilimiton'])
    rec = 2 + (U + 1) + K + 2 * K * (1 + U + U + 2) + U
    data = np.fromfile(stem + '.f32', dtype=np.float32).reshape(-1, rec)

    def cx(v):
        return (v[0::2] + 1j * v[1::2]).astype(np.complex64)

    # Blocking matrix state.
    ring = np.zeros((NB, K), dtype=np.complex64)
    W = np.zeros((U, NB, K), dtype=np.complex64)
    idx = 0
    pfix = f32(0)
    perr = np.zeros(U, dtype=f32)
    avg = np.full(U, f32(0.5), dtype=f32)
    step = np.full(U, basic, dtype=f32)
    # Canceller state.
    sig = np.zeros((U, NI, K), dtype=np.complex64)
    V = np.zeros((U, NI, K), dtype=np.complex64)
    cnt = np.zeros(U, dtype=int)
    eps, rmin, rmax = f32(1e-10), f32(1e-6), f32(1e6)

    def limit(w, lim):
        a2 = (w.real * w.real + w.imag * w.imag).astype(f32)
        over = a2 > lim * lim
        if np.any(over):
            gain = (lim / np.sqrt(a2[over])).astype(f32)
            w[over] = (w[over].real * gain + 1j * (w[over].imag * gain)).astype(np.complex64)

    def rel(a, b):
        return float(np.linalg.norm((a - b).astype(np.complex128)) / max(np.linalg.norm(b.astype(np.complex128)),
                                                                          1e-6))

    dev = {'block': 0.0, 'out': 0.0, 'res': 0.0, 'step': 0.0}
    for row in data:
        o = 0
        adapt_b, adapt_i = row[0] != 0, row[1] != 0
        o = 2
        lng = row[o:o + U + 1] != 0
        o += U + 1
        sbb = row[o:o + K] != 0
        o += K
        X = cx(row[o:o + 2 * K])
        o += 2 * K
        Y = [cx(row[o + 2 * K * b:o + 2 * K * (b + 1)]) for b in range(U)]
        o += 2 * K * U
        Eg = [cx(row[o + 2 * K * b:o + 2 * K * (b + 1)]) for b in range(U)]
        o += 2 * K * U
        outg = cx(row[o:o + 2 * K])
        o += 2 * K
        resg = cx(row[o:o + 2 * K])
        o += 2 * K
        stepg = row[o:o + U]

        # ---- adaptive blocking matrix
        ring[idx] = X
        norm = np.sum((ring.real * ring.real + ring.imag * ring.imag).astype(f32), axis=0, dtype=f32)
        E = []
        for b in range(U):
            if lng[b]:
                E.append(np.zeros(K, dtype=np.complex64))
                continue
            F = np.zeros(K, dtype=np.complex64)
            for j in range(NB):
                F = (F + ring[(idx - j) % NB] * np.conj(W[b, j])).astype(np.complex64)
            E.append((Y[b] - F).astype(np.complex64))
        if adaptstep:
            pX = np.sum((X.real * X.real + X.imag * X.imag).astype(f32), dtype=f32)
            pfix = f32(pfix + f32(0.5) * (pX - pfix))
            for b in range(U):
                if lng[b]:
                    step[b] = basic
                    continue
                pE = np.sum((E[b].real * E[b].real + E[b].imag * E[b].imag).astype(f32), dtype=f32)
                perr[b] = f32(perr[b] + f32(0.5) * (pE - perr[b]))
                ratio = f32((pfix + eps) / (perr[b] + eps))
                a = f32(avg[b] * (f32(1.01) if avg[b] < ratio else f32(0.99)))
                avg[b] = min(max(a, rmin), rmax)
                st = f32(f32(ratio / avg[b]) * basic)
                step[b] = st if st < maxstep else maxstep
        else:
            step[:] = basic
        if adapt_b:
            inv = np.where(norm < f32(1e-5), f32(0), (f32(1) / (norm + f32(1e-15))).astype(f32)).astype(f32)
            for b in range(U):
                if lng[b]:
                    continue
                fac = (inv * step[b]).astype(f32)
                u = (E[b].real * fac - 1j * (E[b].imag * fac)).astype(np.complex64)
                for j in range(NB):
                    W[b, j] = (W[b, j] + ring[(idx - j) % NB] * u).astype(np.complex64)
                    limit(W[b, j], blimit)
        else:
            step[:] = basic
        idx = (idx + 1) % NB

        # ---- interference canceller (type 3: a signal is valid while its
        # own microphone is stationary)
        valid = [not lng[b] for b in range(B)]
        for b in range(B):
            if valid[b]:
                sig[b, cnt[b]] = E[b]
        inorm = np.sum((sig.real * sig.real + sig.imag * sig.imag).astype(f32), axis=(0, 1), dtype=f32)
        F = np.zeros(K, dtype=np.complex64)
        for b in range(B):
            if not valid[b]:
                continue
            for j in range(NI):
                F = (F + sig[b, (cnt[b] - j) % NI] * np.conj(V[b, j])).astype(np.complex64)
        out = (X - F).astype(np.complex64)
        if adapt_i:
            fi = np.where(inorm < f32(1e-5), f32(0), (f32(1) / (inorm + f32(1e-15))).astype(f32)).astype(f32)
            fi = np.where(sbb, (fi * istep).astype(f32), f32(0)).astype(f32)
            u = (out.real * fi - 1j * (out.imag * fi)).astype(np.complex64)
            for b in range(B):
                if not valid[b]:
                    continue
                for j in range(NI):
                    V[b, j] = (V[b, j] + sig[b, (cnt[b] - j) % NI] * u).astype(np.complex64)
                    if ilimiton:
                        limit(V[b, j], ilimit)
        for b in range(B):
            if valid[b]:
                cnt[b] = (cnt[b] + 1) % NI

        dev['block'] = max(dev['block'], max(rel(E[b], Eg[b]) for b in range(U) if not lng[b]))
        dev['out'] = max(dev['out'], rel(out, outg))
        dev['res'] = max(dev['res'], rel(F, resg))
        dev['step'] = max(dev['step'], float(np.max(np.abs(step - stepg) / np.maximum(np.abs(stepg), 1e-12))))
    for name in ('block', 'out', 'res', 'step'):
        print('%s %.3g' % (name, dev[name]))


main()
