#!/usr/bin/python3
"""Independent references of the CTC pre tests (numpy, float64).

  delayest ARGS SPECTRA          model of the delay estimation, step by step
                                 from the analysis spectra (float64 pairs,
                                 [frame][channel][bin]); ARGS is
                                 fs,R,nfft,C,B,s0,dbps,rep_s,dmax,prew,phn.
                                 Prints "frame channel delay_ms" for every
                                 completed estimate.
  gccphat FS X Y                 GCC-PHAT delay of Y against X over the full
                                 band (float64 signals), parabolic peak: ms,
                                 positive when Y lags X
  align R NFFT F FRAC SPECTRUM   exact frame model of the linear-phase
                                 fraction: one spectrum (float64 pairs),
                                 delayed by FRAC of a frame (advanced by
                                 1 - FRAC when FRAC >= 0.5); prints the result
"""
import math
import sys

import numpy as np


def round_away(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


def delayest(args, path):
    fs, R, nfft, C, B, s0, dbps, rep_s, dmax, prew, phn = args
    R, nfft, C, B, s0, prew, phn = int(R), int(nfft), int(C), int(B), int(s0), int(prew), int(phn)
    K = nfft // 2 + 1
    raw = np.fromfile(path, dtype="<f8")
    spec = (raw[0::2] + 1j * raw[1::2]).reshape(-1, C, K)
    N = int(2 ** math.ceil(math.log2(2 * B - 2)))
    H = N // 4
    fscc = float(np.float32(fs) / np.float32(nfft // N))
    M = round_away(dmax * fscc / 1000.0 / H)
    rep = round_away(rep_s / (R / fs))
    L = (2 * M - 1) * H + N
    lag = (np.arange(L) + H // 2 - L // 2) * (1000.0 / fscc)
    i = np.arange(N)
    w = 0.5 * (1.0 + np.cos(2.0 * np.pi * (i + 1) / (N + 1) - np.pi))
    w *= H / np.sum(w * w)
    step = np.exp(2j * np.pi * s0 / nfft)
    phasor = 1.0 + 0j
    nb = N // 2 + 1
    S = C - 1
    master = np.zeros((M, nb), complex)
    sub = np.zeros((S, M, nb), complex)
    cc = np.zeros((S, 2 * M - 1, nb), complex)
    ccc = np.zeros_like(cc)
    full = np.zeros((S, L))
    count = [2 * M] * S
    start = [0] * S
    alpha = 10.0 ** (dbps / 20.0 * H / fscc)
    frame = 0
    widx = 0

    def band(x):
        r = np.zeros(nb, complex)
        r[0] = x[s0].real
        r[1:B] = x[s0 + 1:s0 + B]
        if phn:
            r[1:B] *= phasor
        if prew:
            r[:B] /= np.abs(r[:B]) + 1e-10
        return r

    def add(ch, lf):
        t = np.fft.irfft(ccc[ch, lf], n=N)
        full[ch, lf * H:lf * H + N] += np.roll(t, -(N // 2)) * w

    def peak(ch):
        x = full[ch]
        p = int(np.argmax(np.abs(x)))
        if p < 1 or p > L - 2:
            return lag[p]
        l, c, r = x[p - 1], x[p], x[p + 1]
        den = l + r - 2.0 * c
        d = 0.0 if den == 0.0 else (l - r) / (2.0 * den)
        q = p + d
        n = int(q)
        return (q - n) * 1000.0 / fscc + lag[n]

    for t in range(spec.shape[0]):
        if S > 0:
            frame += 1
        widx = widx + 1 if widx + 1 <= M - 1 else 0
        phasor *= step
        m = np.conj(band(spec[t, 0]))
        master[widx] = m
        for ch in range(S):
            s = band(spec[t, ch + 1])
            sub[ch, widx] = s
            js = (widx - np.arange(M)) % M
            cc[ch, M - 1:] = alpha * cc[ch, M - 1:] + (1 - alpha) * (m[None, :] * sub[ch, js])
            if M > 1:
                js2 = (widx - 1 - np.arange(M - 1)) % M
                cc[ch, M - 2::-1] = alpha * cc[ch, M - 2::-1] + (1 - alpha) * (master[js2] * s[None, :])
            if start[ch] == 1:
                start[ch] = 0
                full[ch] = 0.0
                add(ch, 0)
                count[ch] = 2
                continue
            c = count[ch]
            if c < 2 * M:
                add(ch, c - 1)
                if c == 2 * M - 1:
                    print("%d %d %.9f" % (t, ch + 1, peak(ch)))
                count[ch] = c + 1
            if frame % rep == 0:
                start[ch] = 1
                frame = 0
                ccc[ch] = cc[ch].copy()


def gccphat(fs, x, y):
    n = 1
    while n < 2 * len(x):
        n *= 2
    X = np.fft.rfft(x, n)
    Y = np.fft.rfft(y, n)
    G = np.conj(X) * Y
    G /= np.abs(G) + 1e-20
    r = np.fft.irfft(G, n)
    r = np.concatenate([r[-(n // 2):], r[:n // 2]])
    p = int(np.argmax(r))
    l, c, rr = r[p - 1], r[p], r[p + 1]
    d = (l - rr) / (2.0 * (l + rr - 2.0 * c))
    return (p + d - n // 2) * 1000.0 / fs


def main():
    cmd = sys.argv[1]
    if cmd == "delayest":
        delayest([float(v) for v in sys.argv[2].split(",")], sys.argv[3])
    elif cmd == "gccphat":
        fs = float(sys.argv[2])
        x = np.fromfile(sys.argv[3], dtype="<f8")
        y = np.fromfile(sys.argv[4], dtype="<f8")
        print("%.9f" % gccphat(fs, x, y))
    elif cmd == "align":
        R, nfft, frac = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[5])
        raw = np.fromfile(sys.argv[6], dtype="<f8")
        x = raw[0::2] + 1j * raw[1::2]
        k = np.arange(len(x))
        if frac < 0.5:
            y = x * np.exp(-2j * np.pi * k * R * frac / nfft)
        else:
            y = x * np.exp(2j * np.pi * k * R * (1.0 - frac) / nfft)
        print(" ".join("%.12g %.12g" % (v.real, v.imag) for v in y))
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
