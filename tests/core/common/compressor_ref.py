#!/usr/bin/python3
"""Float64 model of the compressors' gain computers.

Usage: compressor_ref.py <command> <input.bin> <output.bin> [numbers...]

td: args F, frames, attack step, release step, 1/ratio, threshold, minimum
    level, auto (0/1), offset, smoothing constant, initial side chain,
    initial automatic threshold; data: side-chain samples, frames * F.
    Output: per frame the gain in dB, then the side chain and the threshold.
fd: args S, frames, attack, release, 1/ratio, threshold, minimum level,
    auto, offset, smoothing, initial side chain, initial automatic threshold;
    data: re, im pairs, frames * S.  Output: per frame and subband the gain
    factor.
"""
import sys
import numpy as np


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    a = [float(x) for x in sys.argv[4:]]
    data = np.fromfile(fin, dtype=np.float64)
    n, frames = int(a[0]), int(a[1])
    att, rel, r, thr, mn, auto, off, smooth, side0, auto0 = a[2:12]
    out = []
    if cmd == "td":
        x = data.reshape(frames, n)
        side, at, t = side0, auto0, thr
        gains, sides, thrs = [], [], []
        for f in range(frames):
            level = 10 * np.log10(np.sum(x[f] ** 2) / n + 1e-15)
            side = min(side + att, level) if level > side else max(side - rel, level)
            if auto and level > mn:
                at += (level - at) * smooth
                t = off + at
            g = -(1 - r) * (side - t) if side > t else 0.0
            gains.append(g)
            sides.append(side)
            thrs.append(t)
        out = gains + sides + thrs
    elif cmd == "fd":
        c = data.reshape(frames, n, 2)
        side = np.full(n, side0)
        at = np.full(n, auto0)
        t = np.full(n, thr)
        for f in range(frames):
            level = 10 * np.log10(np.hypot(c[f, :, 0], c[f, :, 1]) + 1e-15)
            up = level > side
            side = np.where(up, np.minimum(side + att, level), np.maximum(side - rel, level))
            if auto:
                m = level > mn
                at = np.where(m, at + (level - at) * smooth, at)
                t = np.where(m, at + off, t)
            g = np.where(side > t, 10 ** (-(1 - r) * (side - t) / 20), 1.0)
            out.extend(g.tolist())
    else:
        raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
