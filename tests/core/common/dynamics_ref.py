#!/usr/bin/python3
"""Reference computations for the gain, mixing and limiter tests (numpy).

Usage: dynamics_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values whose meaning depends on the command;
the output file receives float64 values.
"""
import sys
import numpy as np


def mix(args, data):
    # args: inputs, outputs, samples; data: switches, linear gains (both
    # inputs x outputs, row-major), then the input rows.
    n_in, n_out, n = int(args[0]), int(args[1]), int(args[2])
    pairs = n_in * n_out
    act = data[:pairs].reshape(n_in, n_out) != 0
    gains = data[pairs:2 * pairs].reshape(n_in, n_out).astype(np.float32).astype(np.float64)
    x = data[2 * pairs:].reshape(n_in, n)
    return (np.where(act, gains, 0.0).T @ x).ravel()


def hybrid(args, data):
    # args: fs, soft threshold dB, hard threshold dB, channels, samples per
    # channel; data: the channel rows.  The per-sample recursion in float32,
    # non-finite inputs taken as 0 before the envelope; returns the output
    # rows followed by the final envelope of each channel.
    f32 = np.float32
    fs, soft_db, hard_db = f32(args[0]), f32(args[1]), f32(args[2])
    nch, n = int(args[3]), int(args[4])

    def coeff(rate):
        return f32(1.0 - 10.0 ** float(f32(-f32(rate) / f32(20.0) / fs)))

    def lin(db):
        return f32(10.0 ** float(f32(-db / f32(20.0))))

    att, rel = coeff(40000.0), coeff(1000.0)
    soft, hard = lin(soft_db), lin(hard_db)
    x = data.reshape(nch, n).astype(np.float32)
    y = np.zeros_like(x)
    env = np.zeros(nch, dtype=np.float32)
    tiny = f32(1e-10)
    for c in range(nch):
        e = f32(0.0)
        for k in range(n):
            v = x[c, k]
            if not np.isfinite(v):
                v = f32(0.0)
            g = f32(abs(v) + tiny)
            if g > e:
                e = f32(e + f32((g - e) * att))
            else:
                e = f32(e + f32((g - e) * rel))
            if e > soft:
                v = f32(f32(soft / e) * v)
            if v > hard:
                v = hard
            if v < -hard:
                v = -hard
            y[c, k] = v
        env[c] = e
    return np.concatenate([y.astype(np.float64).ravel(), env.astype(np.float64)])


def nonlin(args, data):
    # args: curve type, power adjustment, mean removal, aP, aM, weight,
    # start magnitude, start mean; data: one channel.  The level stages of the
    # waveshaper in float64 (type 0 no curve, 2 sigmoid with slopes 1, 3 the
    # added absolute value).
    typ, pw, mr = int(args[0]), args[1] != 0, args[2] != 0
    a_p, a_m, w = args[3], args[4], args[5]
    mag_in = mag_out = args[6]
    mean = args[7]
    y = np.empty_like(data)
    for n, s in enumerate(data):
        mag_in += (abs(s) - mag_in) * a_p
        if pw:
            s = s / (mag_in + 1e-15)
        if typ == 2:
            s = np.tanh(0.5 * s)
        elif typ == 3:
            s = s + w * abs(s)
        mean += (s - mean) * a_m
        if mr:
            s = s - mean
        mag_out += (abs(s) - mag_out) * a_p
        mag_out = max(mag_out, 1e-15)
        if pw:
            s = mag_in / mag_out * s
        if typ != 0:
            s = min(1.0, max(-1.0, s))
        y[n] = s
    return y


def fdn(args, data):
    # args: samples n; data: the 8 delays, the 8 gains, the 8 x 8 matrix
    # (row-major), then the input.  Eight delay lines read D samples after
    # they were written; y = x + sum of the line outputs, the lines fed
    # g * (M s + x).
    lines = 8
    delays = data[:lines].astype(int)
    gains = data[lines:2 * lines]
    m = data[2 * lines:2 * lines + lines * lines].reshape(lines, lines)
    x = data[2 * lines + lines * lines:]
    n = int(args[0])
    hist = [np.zeros(d) for d in delays]
    pos = [0] * lines
    y = np.empty(n)
    for i in range(n):
        s = np.array([hist[k][pos[k]] for k in range(lines)])
        y[i] = x[i] + s.sum()
        v = gains * (m @ s + x[i])
        for k in range(lines):
            hist[k][pos[k]] = v[k]
            pos[k] = (pos[k] + 1) % delays[k]
    return y


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    data = np.fromfile(fin, dtype=np.float64)
    with np.errstate(all="ignore"):
        if cmd == "mix":
            out = mix(args, data)
        elif cmd == "hybrid":
            out = hybrid(args, data)
        elif cmd == "nonlin":
            out = nonlin(args, data)
        elif cmd == "fdn":
            out = fdn(args, data)
        else:
            raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
