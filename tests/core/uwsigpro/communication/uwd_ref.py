# Reference values of the data modem's generator, from the formulas with
# numpy in double precision.  Requests on the command line, one output line
# each:
#   hop H                  -> the 2H frequency numbers of the hop table
#   chirp TYPE N FS F0 F1 WIN C -> the N chirp samples, windowed
#   window WIN M C         -> the M window values
#   bit FS F S WIN C       -> one bit waveform of frequency F, windowed
import math
import sys

import numpy as np


def hop(h):
    step = h // int(math.ceil(math.sqrt(h)))
    v = [1]
    row = 1
    for _ in range(1, h):
        c = v[-1] + step
        if c > h:
            row += 1
            v.append(row)
        else:
            v.append(c)
    out = []
    for x in v:
        out += [x, x + h]
    return out


def window(kind, m_len, c):
    m = np.arange(m_len, dtype=np.float64)
    if kind == "c":
        return np.sin(np.pi * m / (m_len - 1))
    if kind == "h":
        return 0.54 - 0.46 * np.cos(2 * np.pi * m / (m_len - 1))
    if kind == "t":
        a = m_len * c / 2.0
        w = np.ones(m_len)
        if a <= 0:
            return w
        lo = m < a
        hi = (~lo) & (m > (1 - c / 2.0) * m_len)
        w[lo] = np.sin(np.pi / 2 * m[lo] / a)
        w[hi] = np.sin(np.pi / 2 * (m[hi] - (1 - c) * (m_len - 1)) / a)
        return w
    return np.ones(m_len)


def chirp(kind, n, fs, f0, f1):
    j = np.arange(n, dtype=np.float64)
    t = j / fs
    big_t = n / fs
    if kind == "l":
        return np.sin(2 * np.pi * (f0 + (f1 - f0) * j / n) * t)
    if kind in ("e", "r"):
        if kind == "r":
            f0, f1 = f1, f0
        return np.sin(2 * np.pi * f0 * big_t / np.log(f1 / f0) * ((f1 / f0) ** (t / big_t) - 1))
    return np.ones(n)


args = sys.argv[1:]
i = 0
while i < len(args):
    what = args[i]
    if what == "hop":
        print(" ".join(str(x) for x in hop(int(args[i + 1]))))
        i += 2
    elif what == "chirp":
        kind, n, fs, f0, f1, win, c = args[i + 1:i + 8]
        n = int(n)
        x = chirp(kind, n, float(fs), float(f0), float(f1)) * window(win, n, float(c))
        print(" ".join("%.17g" % v for v in x))
        i += 8
    elif what == "window":
        win, m_len, c = args[i + 1:i + 4]
        print(" ".join("%.17g" % v for v in window(win, int(m_len), float(c))))
        i += 4
    elif what == "bit":
        fs, f, s, win, c = args[i + 1:i + 6]
        s = int(s)
        m = np.arange(s, dtype=np.float64)
        x = np.sin(2 * np.pi * float(f) * m / float(fs)) * window(win, s, float(c))
        print(" ".join("%.17g" % v for v in x))
        i += 6
    else:
        raise SystemExit("unknown request " + what)
