# References of the MFC sensor model tests (float64 numpy/scipy).  Usage:
#   medical_mfc_ref.py builtin <folder>
#     reads x.f64 [N] (clamped to the nodes); writes y.f64 [N]: the built-in
#     curve (coefficients +-10^(dB/20) rounded to float32, nodes float32)
#     as the expanded Newton sum in exact arithmetic (rounded once), and yd.f64 [N] the same with
#     the coefficients in float64.
#   medical_mfc_ref.py curve <folder> <L> <n> <prefactor> <sensors>
#     writes "magnetostriction.ini" with <sensors> measured curves of L
#     points (a smooth S-shaped curve over +-2.5 mT, different per sensor),
#     the axes multiplied by <prefactor>; samples the nodes as the reader
#     does (float32 values divided by the prefactor in float32, node k =
#     point trunc(k * float32(L / n)), node n the last point) and writes for
#     each sensor s: idx<s>.i32 (the picked points), bary<s>.f64 at xq.f64
#     (BarycentricInterpolator through the nodes; xq.f64 written too).
#   medical_mfc_ref.py hostile <folder>
#     writes hostile<k>.ini, curve files with one fault each (see the test).
#   medical_mfc_ref.py freqz <folder> <fs> <fc> <B> <g> <att>
#     reads grid.f64 (Hz); writes mag.f64 and phase.f64 (degrees) of att * H,
#     scipy.signal.freqz of the closed-form biquad on the grid; then, when
#     h.f64 (the block's impulse response) exists, prints "<max relative
#     magnitude error> <max phase error in degrees>" of its transform against
#     them, else "ok".
#   medical_mfc_ref.py model <folder> <S> <fs> <gain>
#     reads b.f64 [S][N] (field, T) and y.f64 [S][N] (the model's output);
#     runs the chain (built-in curve with clamping, peak filter 1000 Hz /
#     30 Hz / 10 dB with its float32 coefficients, attenuation 0.0024,
#     gain) in float64 and prints, for the second half, the largest relative
#     difference of the DFT magnitudes at the sidebands 980 and 1000 Hz over
#     all sensors, the same at the carrier (990 Hz), then the two magnitudes
#     at 1000 Hz of sensor 0.
import os
import sys
from fractions import Fraction

import numpy as np
from scipy.interpolate import BarycentricInterpolator
from scipy.signal import freqz, lfilter

DB = [-67.9189, 13.6201, 72.8402, 128.0991, 185.0285, 242.1243, 301.5753, 351.2782, 390.7398, 433.8193, 480.2647,
      544.082]
POS = [False, False, False, False, True, True, False, True, False, False, False, True]
NODES = [-0.0025, -0.00209184014, -0.00158162997, -0.00117347005, -0.00066327001, -0.000255099993, 0.000255099993,
         0.00066327001, 0.00117347005, 0.00158162997, 0.00209184014, 0.0025]


def builtin_curve(single):
    if single:
        mag = [np.float32(10.0) ** (np.float32(d) / np.float32(20.0)) for d in DB]
    else:
        mag = [10.0 ** (d / 20.0) for d in DB]
    c = np.array([float(m) if p else -float(m) for m, p in zip(mag, POS)])
    t = np.array([float(np.float32(x)) for x in NODES])
    return t, c


def newton_sum(t, c, x):
    y = np.zeros_like(x)
    prod = np.ones_like(x)
    for j in range(len(c)):
        y += c[j] * prod
        prod = prod * (x - t[j])
    return y


def newton_exact(t, c, x):
    """The expanded Newton sum in exact rational arithmetic, rounded once."""
    out = []
    for xv in x:
        xf, y, prod = Fraction(float(xv)), Fraction(0), Fraction(1)
        for j in range(len(c)):
            y += Fraction(float(c[j])) * prod
            prod *= xf - Fraction(float(t[j]))
        out.append(float(y))
    return np.array(out)


def builtin(folder):
    x = np.fromfile(folder + "/x.f64", dtype=np.float64)
    t, c = builtin_curve(True)
    x = np.clip(x, t[0], t[-1])  # the block clamps to its (float) end nodes
    newton_exact(t, c, x).tofile(folder + "/y.f64")
    td, cd = builtin_curve(False)
    newton_exact(td, cd, x).tofile(folder + "/yd.f64")
    print("ok")


def node_points(L, n):
    h = np.float32(L) / np.float32(n)
    idx = [min(int(np.float32(k) * h), L - 1) for k in range(n)] + [L - 1]
    return idx


def curve(folder, L, n, pre, sensors):
    lines = ["iNumSensor = %d" % sensors, "iPreFactor = %d" % pre]
    xq = None
    for s in range(1, sensors + 1):
        x = np.linspace(-0.0025, 0.0025, L)
        y = 1e-5 * s * np.tanh(800.0 * x) + 2e-6 * x * 1000.0
        xs = np.float32(x * pre)
        ys = np.float32(y * pre)
        lines.append("iSensor%dMagnetostrictionLengthY = %d" % (s, L))
        lines += ["fSensor%dMagnetostrictionY%d = %r" % (s, m + 1, float(v)) for m, v in enumerate(ys)]
        lines.append("iSensor%dMagnetostrictionLengthX = %d" % (s, L))
        lines += ["fSensor%dMagnetostrictionX%d = %r" % (s, m + 1, float(v)) for m, v in enumerate(xs)]
        idx = node_points(L, n)
        np.array(idx, dtype=np.int32).tofile(folder + "/idx%d.i32" % s)
        tn = np.array([float(xs[i] / np.float32(pre)) for i in idx])
        yn = np.array([float(ys[i] / np.float32(pre)) for i in idx])
        if xq is None:
            xq = np.linspace(tn[0], tn[-1], 257)
            xq.tofile(folder + "/xq.f64")
        BarycentricInterpolator(tn, yn)(xq).tofile(folder + "/bary%d.f64" % s)
    with open(folder + "/magnetostriction.ini", "w") as fh:
        fh.write("\n".join(lines) + "\n")
    print("ok")


def hostile(folder):
    def points(s, L, xs=None, ys=None, lx=None):
        out = ["iSensor%dMagnetostrictionLengthY = %d" % (s, L)]
        for k in range(min(max(L, 0), 50)):
            out.append("fSensor%dMagnetostrictionY%d = %s" % (s, k + 1, ys[k] if ys else k))
        out.append("iSensor%dMagnetostrictionLengthX = %d" % (s, L if lx is None else lx))
        for k in range(min(max(L, 0), 50)):
            out.append("fSensor%dMagnetostrictionX%d = %s" % (s, k + 1, xs[k] if xs else k))
        return out
    head = ["iNumSensor = 1", "iPreFactor = 1000"]
    files = [
        head + points(1, 20, lx=19),                                    # 0 axis lengths differ
        ["iNumSensor = 1", "iPreFactor = 0"] + points(1, 20),           # 1 zero prefactor
        ["iNumSensor = 1"] + points(1, 20),                             # 2 no prefactor
        head + points(1, 5),                                            # 3 fewer points than nodes
        head + points(1, 1000000),                                      # 4 too long
        head + points(1, 20, xs=[20 - k for k in range(20)]),           # 5 descending
        head + points(1, 20, xs=[k // 8 for k in range(20)]),           # 6 repeated nodes
        ["iNumSensor = 2147483647", "iPreFactor = 1"] + points(1, 20),  # 7 huge count, sensor 2 missing
        head + points(1, -5),                                           # 8 negative length
        head + points(1, 20, xs=["1e39"] * 20),                         # 9 overflowing nodes
        ["iNumSensor = 2", "iPreFactor = 1000"] + points(1, 20) + points(2, 40000),  # 10 later sensor longer
        head + points(1, 20, ys=["1e39"] * 20),                         # 11 values overflowing
    ]
    for k, lines in enumerate(files):
        with open(folder + "/hostile%d.ini" % k, "w") as fh:
            fh.write("\n".join(lines) + "\n")
    with open(folder + "/hostile12.ini", "wb") as fh:
        fh.write(bytes(range(256)) * 4 + b"iNumSensor=\xff\xfe\x00 = 1\n")
    print("ok")


def peak_coefficients(fs, fc, bw, g, single):
    f = np.float32 if single else np.float64
    v0 = f(10.0) ** (f(g) / f(20.0))
    k = np.tan(f(np.pi) * f(bw) / f(fs))
    alpha = (k - f(1.0)) / (k + f(1.0)) if v0 >= 1.0 else (k - v0) / (k + v0)
    beta = -np.cos(f(2.0) * f(np.pi) * f(fc) / f(fs)) * (f(1.0) - alpha)
    k0 = (v0 - f(1.0)) / f(2.0)
    alpha, beta, k0 = float(alpha), float(beta), float(k0)
    # H = 1 + k0 (1 - A), A = (-alpha + beta z^-1 + z^-2) / (1 + beta z^-1 - alpha z^-2)
    a = np.array([1.0, beta, -alpha])
    b = a * (1.0 + k0) - k0 * np.array([-alpha, beta, 1.0])
    return b, a


def response(folder, fs, fc, bw, g, att):
    grid = np.fromfile(folder + "/grid.f64", dtype=np.float64)
    b, a = peak_coefficients(fs, fc, bw, g, False)
    _, H = freqz(b, a, worN=grid, fs=fs)
    H = att * H
    np.abs(H).tofile(folder + "/mag.f64")
    np.angle(H, deg=True).tofile(folder + "/phase.f64")
    if not os.path.exists(folder + "/h.f64"):
        print("ok")
        return
    h = np.fromfile(folder + "/h.f64", dtype=np.float64)
    n = np.arange(len(h))
    Hm = np.array([np.sum(h * np.exp(-2j * np.pi * f / fs * n)) for f in grid])
    mag = np.max(np.abs(np.abs(Hm) - np.abs(H)) / np.abs(H))
    ph = np.max(np.abs(np.angle(Hm / H, deg=True)))
    print("%.9g %.9g" % (mag, ph))


def model(folder, S, fs, gain):
    bfield = np.fromfile(folder + "/b.f64", dtype=np.float64).reshape(S, -1)
    yc = np.fromfile(folder + "/y.f64", dtype=np.float64).reshape(S, -1)
    t, c = builtin_curve(True)
    b, a = peak_coefficients(fs, 1000.0, 30.0, 10.0, True)
    att = float(np.float32(0.0024))
    N = bfield.shape[1]
    half = np.arange(N // 2, N)
    worst = 0.0
    carrier = 0.0
    mags = []
    for s in range(S):
        x = np.clip(bfield[s], t[0], t[-1])
        y = gain * att * lfilter(b, a, newton_sum(t, c, x))
        for f in (980.0, 990.0, 1000.0):
            e = np.exp(-2j * np.pi * f / fs * half)
            ref = abs(np.sum(y[half] * e))
            got = abs(np.sum(yc[s][half] * e))
            if f == 990.0:
                carrier = max(carrier, abs(got - ref) / ref)
            else:
                worst = max(worst, abs(got - ref) / ref)
            if s == 0 and f == 1000.0:
                mags = [got, ref]
    print("%.9g %.9g %.9g %.9g" % (worst, carrier, mags[0], mags[1]))


cmd = sys.argv[1]
if cmd == "builtin":
    builtin(sys.argv[2])
elif cmd == "curve":
    curve(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]))
elif cmd == "hostile":
    hostile(sys.argv[2])
elif cmd == "freqz":
    response(sys.argv[2], *[float(v) for v in sys.argv[3:8]])
elif cmd == "model":
    model(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]))
