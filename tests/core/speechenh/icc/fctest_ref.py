# Independent references of the feedback-cancellation test.
#   msc <file> <channels> <frames> <bins> <a>: float32 raw source spectra
#       [frames][channel][2 sources][bins][re, im]; prints the MSC of the last
#       frame per channel and bin, recursion in float64.
#   tvb <file>: reads a ".tvb" file with struct only and prints its header
#       and every element as the hex of its float32 bits.
import struct
import sys

import numpy as np


def msc(path, channels, frames, bins, a):
    data = np.fromfile(path, dtype=np.float32).astype(np.float64)
    data = data.reshape(frames, channels, 2, bins, 2)
    x = data[..., 0] + 1j * data[..., 1]
    for c in range(channels):
        p0 = np.zeros(bins)
        p1 = np.zeros(bins)
        cr = np.zeros(bins)
        ci = np.zeros(bins)
        for f in range(frames):
            u = x[f, c, 0]
            v = x[f, c, 1]
            p0 += a * (np.abs(u) ** 2 - p0 + 1e-15)
            p1 += a * (np.abs(v) ** 2 - p1 + 1e-15)
            cr += a * ((u.imag * v.imag + u.real * v.real) - cr + 1e-15)
            ci += a * ((u.imag * v.real - u.real * v.imag) - ci + 1e-15)
        m = (cr ** 2 + ci ** 2) / (p0 * p1)
        print(" ".join("%.9g" % v for v in m))


def tvb(path):
    with open(path, "rb") as f:
        raw = f.read()
    if raw[0:8] != b"ToVIXdat":
        print("bad magic")
        return
    offset, fmt, size, n = struct.unpack_from("<IBBB", raw, 8)
    dims = struct.unpack_from("<%di" % n, raw, 15)
    if raw[offset:offset + 4] != b"data":
        print("no marker")
        return
    print("format", fmt, size, " ".join(str(d) for d in dims))
    count = 1
    for d in dims:
        count *= d
    values = struct.unpack_from("<%dI" % (2 * count), raw, offset + 4)
    print(" ".join("%08x" % v for v in values))


if __name__ == "__main__":
    if sys.argv[1] == "msc":
        msc(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]))
    else:
        tvb(sys.argv[2])
