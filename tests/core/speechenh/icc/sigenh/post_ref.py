#!/usr/bin/python3
"""Model of a seat's postfilter, frame by frame: the basic noise estimation
on the combined spectrum, the five-term recursive Wiener gain with its floor,
the comfort noise of flagged subbands and the comfort noise against residual
echo, with the uniform generator of the vector layer reproduced bit-exactly
(32-bit LCG, multiplier 2147001325, increment 715136305).

Usage: post_ref.py DATA
DATA is written by the C++ test: parameters (P), then per frame the inputs
and the module's gains, output and comfort flags.  The recursive states the
module keeps in float32 (smoothed magnitude, noise estimate, last gain) are
kept in float32 here, updated in the module's order of operations, and so
are the comfort-noise amplitudes (two float32 products of those states, which
a float64 product would move by up to 1.2e-7); the gain rule, the echo test
and the outputs are computed in float64.  The script prints the
largest relative gain deviation, the largest relative deviation of the
output outside and inside comfort-noise subbands, and the number of frames
whose comfort flags differ.
"""
import sys

import numpy as np

f32 = np.float32


def read(path):
    params, frames = {}, []
    with open(path) as f:
        cur = None
        for line in f:
            t = line.split()
            if not t:
                continue
            if t[0] == 'P':
                params[t[1]] = float(t[2])
            elif t[0] == 'F':
                cur = {}
                frames.append(cur)
            else:
                cur[t[0]] = np.array([float(v) for v in t[1:]])
    return params, frames


class Lcg:
    def __init__(self, state):
        self.state = int(state) & 0xFFFFFFFF

    def symmetric(self):
        self.state = (2147001325 * self.state + 715136305) & 0xFFFFFFFF
        return float(f32(f32(self.state) * f32(4.6566128730773926e-10) - f32(1.0)))


def main():
    p, frames = read(sys.argv[1])
    K = int(p['K'])
    a, inc, dec = f32(p['a']), f32(p['inc']), f32(p['dec'])
    beta = [p['o%d' % i] for i in range(1, 6)]
    term = [int(p['t%d' % i]) for i in range(1, 6)]
    floor = p['floor']
    comfort_on = int(p['comfort'])
    lcg = Lcg(p['seed'])
    S = np.full(K, 0.5, dtype=np.float32)
    N = np.full(K, 0.1, dtype=np.float32)
    G = np.ones(K, dtype=np.float32)
    worst_gain = worst_out = worst_noise = 0.0
    bad_flags = 0
    noise_bins = 0
    for fr in frames:
        x = fr['x'][0::2] + 1j * fr['x'][1::2]
        xr = fr['x'][0::2].astype(np.float32)
        xi = fr['x'][1::2].astype(np.float32)
        D = [None, fr['instat'], fr['echo'], fr['feedback'], fr['interf']]
        flags = fr['flags_in'] > 0.5
        t = (np.abs(xi) + np.abs(xr)) + f32(1e-10)
        S = (S + a * (t - S)).astype(np.float32)
        N = np.maximum(np.where(S > N, N * inc, N * dec).astype(np.float32), f32(1e-10))
        Sd, Nd = S.astype(np.float64), N.astype(np.float64)
        s = np.zeros(K)
        if term[0]:
            s += beta[0] * Nd * Nd / (np.maximum(G.astype(np.float64), 0.5) + 1e-10)
        for i in range(1, 5):
            if term[i]:
                s += beta[i] * D[i] * D[i]
        with np.errstate(divide='ignore', invalid='ignore'):
            g = np.where(s > 0, 1.0 - s / (Sd * Sd), 1.0)
        g = np.where(g > floor, g, floor)
        G = g.astype(np.float32)
        out = x * g
        noise = np.zeros(K, dtype=bool)
        if comfort_on:
            for k in range(K):
                if flags[k]:
                    amp = float(f32(f32(floor) * N[k]) * f32(1.7355))
                    out[k] = lcg.symmetric() * amp + 1j * lcg.symmetric() * amp
                    noise[k] = True
        if comfort_on and term[2]:
            E = D[2]
            for k in range(K):
                with np.errstate(divide='ignore', invalid='ignore'):
                    ge = 1.0 - beta[2] * E[k] * E[k] / (Sd[k] * Sd[k])
                if not ge > 0:
                    ge = 0.0
                A = (abs(x[k].real) + abs(x[k].imag)) * ge
                C32 = f32(N[k] * f32(floor))
                C = float(C32)
                if C > A and E[k] > C:
                    flags[k] = True
                    amp = float(f32(1.7355) * C32)
                    out[k] = lcg.symmetric() * amp + 1j * lcg.symmetric() * amp
                    noise[k] = True
        got = fr['out'][0::2] + 1j * fr['out'][1::2]
        worst_gain = max(worst_gain, float(np.max(np.abs(fr['gain'] - g) / g)))
        scale = np.abs(out) + 1e-30
        dev = np.abs(got - out) / scale
        if (~noise).any():
            worst_out = max(worst_out, float(np.max(dev[~noise])))
        if noise.any():
            worst_noise = max(worst_noise, float(np.max(dev[noise])))
        noise_bins += int(noise.sum())
        bad_flags += int(np.any(flags != (fr['flags_out'] > 0.5)))
    print('frames %d' % len(frames))
    print('gain_dev %.3e' % worst_gain)
    print('out_dev %.3e' % worst_out)
    print('noise_dev %.3e' % worst_noise)
    print('flag_mismatch %d' % bad_flags)
    print('noise_bins %d' % noise_bins)


if __name__ == '__main__':
    main()
