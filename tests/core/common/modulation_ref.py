#!/usr/bin/python3
"""float64 references for the modulation effects' tests.

Usage: modulation_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values (the command says which); the output
file receives float64 values.  Where the module keeps a state in single
precision by design (the chorus's modulation time), the model keeps that
state in float32 too; everything else is float64.
"""
import sys
import numpy as np
from scipy import signal


def float32_times(n, T, f32):
    """The modulation time before each of n samples: t += T in float32, less
    one period in float32 whenever f t exceeds 1 (sequential cumulative sums
    between the wraps)."""
    out = np.zeros(n, dtype=np.float32)
    t0 = np.float32(0.0)
    i = 0
    while i < n:
        steps = np.full(n - i, T, dtype=np.float32)
        steps[0] = t0
        seg = np.cumsum(steps, dtype=np.float32)  # seg[k]: t before sample i + k
        after = np.cumsum(np.concatenate([[t0], np.full(n - i, T, dtype=np.float32)]).astype(np.float32),
                          dtype=np.float32)[1:]  # t after sample i + k
        wrap = np.nonzero((f32 * after).astype(np.float32) > np.float32(1.0))[0]
        if len(wrap) == 0:
            out[i:] = seg
            break
        k = wrap[0]
        out[i:i + k + 1] = seg[:k + 1]
        t0 = np.float32(after[k] - np.float32(np.float32(1.0) / f32))
        i += k + 1
    return out


def chorus(data, args):
    # args: fs, channels, L, D, A, type, f, gain blend, feedforward, feedback
    fs, C, L, D, A, typ = args[0], int(args[1]), int(args[2]), int(args[3]), int(args[4]), int(args[5])
    f32 = np.float32(args[6])
    gb, gf, gfb = (float(np.float32(g)) for g in args[7:10])
    x = data.reshape(C, -1)
    n = x.shape[1]
    T = np.float32(np.float32(1.0) / np.float32(fs))
    if typ == 1:
        t = float32_times(n, T, f32).astype(np.float64)
        m = (np.sin(2 * np.pi * float(f32) * t) * A).astype(np.float32).astype(np.float64)
    else:
        m = np.zeros(n)
    k = np.trunc(m).astype(int)
    phi = m - k
    w = np.arange(n) % L
    r = (w - D) % L
    j = (r + k) % L
    jp = (j - 1) % L
    y = np.zeros_like(x)
    for c in range(C):
        line = [0.0] * L
        xc = x[c].tolist()
        yc = [0.0] * n
        wl, rl, jl, jpl, pl = w.tolist(), r.tolist(), j.tolist(), jp.tolist(), phi.tolist()
        for i in range(n):
            line[wl[i]] = xc[i] - gfb * line[rl[i]]
            yc[i] = gf * ((1 - pl[i]) * line[jpl[i]] + pl[i] * line[jl[i]]) + gb * line[wl[i]]
        y[c] = yc
    return y.ravel()


def flange(data, args):
    # args: fs, channels, depth, half maximum delay, frequency, sweep
    fs, C, depth, half, freq, sweep = args[0], int(args[1]), args[2], args[3], args[4], args[5]
    x = data.reshape(C, -1)
    n = np.arange(x.shape[1])
    d = (np.sin(2 * np.pi * freq * n / fs) * sweep + 1) * half
    lo = np.floor(d).astype(int)
    hi = np.ceil(d).astype(int)
    frac = d - lo
    y = np.zeros_like(x)
    for c in range(C):
        xp = np.concatenate([np.zeros(2048), x[c]])
        delayed = (1 - frac) * xp[2048 + n - lo] + frac * xp[2048 + n - hi]
        y[c] = (x[c] + depth * delayed) / (1 + depth)
    return y.ravel()


def freqmod(data, args):
    # args: fs, channels, K, power adjustment, a, v, then f_k, m_k, g_k per unit.
    # Closed form: the phases are the exact integrals, without any wrapping.
    fs, C, K, power, a, v = args[0], int(args[1]), int(args[2]), int(args[3]), args[4], args[5]
    units = np.array(args[6:6 + 3 * K]).reshape(K, 3) if K > 0 else np.zeros((0, 3))
    x = data.reshape(C, -1)
    n = x.shape[1]
    tc = np.arange(1, n + 1) / fs
    y = np.zeros_like(x)
    for c in range(C):
        integral = np.cumsum(x[c]) / fs
        s = signal.lfilter([a], [1, -(1 - a)], np.abs(x[c]))
        total = np.zeros(n)
        for f, m, g in units:
            total += g * np.cos(2 * np.pi * f * tc + 2 * np.pi * m * integral)
        y[c] = s * v * total if power else total
    return y.ravel()


def lpcwah_sos(data, args):
    # args: D1, D2, poles, y, x; data: gains [D1*D2], then poles re, im [D1*D2*P*2],
    # then the rest (the signal).  Returns the sos and the rest.
    D1, D2, P = int(args[0]), int(args[1]), int(args[2])
    y, x = min(max(args[3], 0), D1 - 1), min(max(args[4], 0), D2 - 1)
    gains = data[:D1 * D2].reshape(D1, D2)
    poles = data[D1 * D2:D1 * D2 * (1 + 2 * P)].reshape(D1, D2, P, 2)
    poles = poles[..., 0] + 1j * poles[..., 1]
    rest = data[D1 * D2 * (1 + 2 * P):]
    iy, ix = int(y), int(x)
    fy, fx = y - iy, x - ix
    weights = [((iy, ix), (1 - fy) * (1 - fx))]
    if ix + 1 < D2:
        weights.append(((iy, ix + 1), (1 - fy) * fx))
    if iy + 1 < D1:
        weights.append(((iy + 1, ix), fy * (1 - fx)))
    if ix + 1 < D2 and iy + 1 < D1:
        weights.append(((iy + 1, ix + 1), fy * fx))
    G = sum(wt * gains[p] for p, wt in weights)
    pl = sum(wt * poles[p] for p, wt in weights)
    g = G ** 0.25
    sos = []
    for k in range(P // 2):
        p1, p2 = pl[2 * k], pl[2 * k + 1]
        sos.append([g, 0, 0, 1, -(p1.real + p2.real), p1.real * p2.real - p1.imag * p2.imag])
    return np.array(sos), rest


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    data = np.fromfile(fin, dtype=np.float64)
    if cmd == "chorus":
        out = chorus(data, args)
    elif cmd == "flange":
        out = flange(data, args)
    elif cmd == "freqmod":
        out = freqmod(data, args)
    elif cmd == "lpcwah":
        # args as lpcwah_sos, then channels; rest: the input signal
        sos, rest = lpcwah_sos(data, args)
        x = rest.reshape(int(args[5]), -1)
        out = np.vstack([signal.sosfilt(sos, row) for row in x]).ravel()
    elif cmd == "lpcwah_response":
        # rest: an impulse response; out: its FFT in dB, then sosfreqz in dB
        # at the same frequencies (fractions of the sample rate)
        sos, h = lpcwah_sos(data, args)
        spectrum = np.fft.rfft(h)
        freqs = np.arange(len(spectrum)) / len(h)
        _, ref = signal.sosfreqz(sos, worN=freqs, fs=1.0)
        out = np.concatenate([20 * np.log10(np.abs(spectrum)), 20 * np.log10(np.abs(ref))])
    else:
        raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
