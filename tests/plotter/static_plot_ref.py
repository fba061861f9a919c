#!/usr/bin/python3
"""Reference computations for the static plot tests (float64 numpy/scipy).

Usage: static_plot_ref.py <command> <input.bin> <output.bin> [numbers...]
Input and output files hold float64 values whose meaning depends on the
command.

  sections:         input  the number of cascades, then per cascade: fs, sign,
                    n, n x (b0 b1 b2 a1 a2), the number of frequencies m and
                    m frequencies in Hz (sign +1: denominator
                    1 + a1 z^-1 + a2 z^-2, -1: 1 - a1 z^-1 - a2 z^-2)
                    output per cascade m levels in dB, then m group delays
                    in samples
  equalizer fs:     input  n, then n x (kind K alpha beta), then frequencies in Hz
                    (kind 0 low shelf, 1 peak, 2 high shelf; closed forms
                    1 + K (1 + A1), 1 + K (1 - A2), 1 + K (1 - A1))
                    output level in dB, then phase in degrees (sum of the
                    stages' principal angles)
  dft N:            input  samples; output |rfft(x, 2N)[:N]|
  tvb:              input  a binary data file (".tvb", float elements), read
                    with this script's own header parser; output the number
                    of dimensions, the sizes and the elements; the info
                    text goes to <output.bin>.txt
"""
import struct
import sys
import warnings

import numpy as np
from scipy import signal


def sections(data):
    out = []
    pos = 1
    for _ in range(int(data[0])):
        fs, sign, n = data[pos], data[pos + 1], int(data[pos + 2])
        pos += 3
        coef = data[pos:pos + 5 * n].reshape(n, 5) if n > 0 else np.zeros((0, 5))
        pos += 5 * n
        m = int(data[pos])
        f = data[pos + 1:pos + 1 + m]
        pos += 1 + m
        out.append(cascade(coef, f, fs, sign))
    return np.concatenate(out) if out else np.zeros(0)


def cascade(coef, f, fs, sign):
    level = np.zeros_like(f)
    gd = np.zeros_like(f)
    for b0, b1, b2, a1, a2 in coef:
        b = [b0, b1, b2]
        a = [1.0, sign * a1, sign * a2]
        _, h = signal.freqz(b, a, worN=f, fs=fs)
        level += 20 * np.log10(np.maximum(np.abs(h), 1e-300))
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            _, g = signal.group_delay((b, a), w=f, fs=fs)
        gd += g
    return np.concatenate([level, gd])


def equalizer(data, fs):
    n = int(data[0])
    st = data[1:1 + 4 * n].reshape(n, 4) if n > 0 else np.zeros((0, 4))
    f = data[1 + 4 * n:]
    z1 = np.exp(-2j * np.pi * f / fs)
    level = np.zeros_like(f)
    phase = np.zeros_like(f)
    for kind, k, al, be in st:
        if kind == 0:
            h = 1 + k * (1 + (al + z1) / (1 + al * z1))
        elif kind == 1:
            h = 1 + k * (1 - (-al + be * z1 + z1 ** 2) / (1 + be * z1 - al * z1 ** 2))
        else:
            h = 1 + k * (1 - (al + z1) / (1 + al * z1))
        level += 20 * np.log10(np.abs(h))
        phase += np.angle(h) * 180 / np.pi
    return np.concatenate([level, phase])


def tvb(path, out):
    with open(path, "rb") as fh:
        raw = fh.read()
    assert raw[:8] == b"ToVIXdat", "magic"
    offset, = struct.unpack("<I", raw[8:12])
    fmt, size, ndims = raw[12], raw[13], raw[14]
    dims = struct.unpack("<%di" % ndims, raw[15:15 + 4 * ndims])
    info = raw[15 + 4 * ndims:offset]
    text = info.split(b"\0", 1)[0] if info else b""
    assert raw[offset:offset + 4] == b"data", "marker"
    count = int(np.prod(dims))
    assert fmt == 2 and size == 4, "float elements"
    values = np.frombuffer(raw, dtype="<f4", count=count, offset=offset + 4)
    assert len(raw) == offset + 4 + 4 * count, "file length"
    with open(out + ".txt", "wb") as fh:
        fh.write(text)
    return np.concatenate([[ndims], dims, values.astype(np.float64)])


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    if cmd == "tvb":
        np.asarray(tvb(fin, fout), dtype=np.float64).tofile(fout)
        return
    data = np.fromfile(fin, dtype=np.float64)
    if cmd == "sections":
        out = sections(data)
    elif cmd == "equalizer":
        out = equalizer(data, args[0])
    elif cmd == "dft":
        n = int(args[0])
        out = np.abs(np.fft.rfft(data, 2 * n)[:n])
    else:
        raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
