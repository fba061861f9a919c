# References of the delta-E model tests.  Usage:
#   medical_deltae_ref.py lp <folder> <c>
#     reads x.f64 [S][N]; writes y.f64 [S][N] = lfilter of the allpass-based
#     first-order lowpass, b = (1 + c) / 2 [1, 1], a = [1, c].
#   medical_deltae_ref.py lpgain <c> <fcnorm>
#     prints |H(e^{j 2 pi fcnorm})| in dB with 17 digits.
# Prints "ok" (lp) or the number (lpgain).
import sys

import numpy as np
from scipy.signal import lfilter


def lowpass(folder, c):
    x = np.fromfile(folder + "/x.f64", dtype=np.float64)
    S = int(sys.argv[4])
    x = x.reshape(S, -1)
    b = 0.5 * (1.0 + c) * np.array([1.0, 1.0])
    a = np.array([1.0, c])
    y = np.stack([lfilter(b, a, row) for row in x])
    y.astype(np.float64).tofile(folder + "/y.f64")
    print("ok")


def lowpass_gain(c, fcnorm):
    z = np.exp(-2j * np.pi * fcnorm)
    h = 0.5 * (1.0 + c) * (1.0 + z) / (1.0 + c * z)
    print("%.17g" % (20.0 * np.log10(abs(h))))


if sys.argv[1] == "lp":
    lowpass(sys.argv[2], float(sys.argv[3]))
elif sys.argv[1] == "lpgain":
    lowpass_gain(float(sys.argv[2]), float(sys.argv[3]))


# --- inverse magnetostriction -------------------------------------------
#   medical_deltae_ref.py newton <folder> <n>
#     reads nodes.f64 [n+1], coeffs.f64 [n+1], x.f64 [N]; writes
#     y.f64 [N] = sum_j c_j prod_{k<j} (x - x_k) (the expanded Newton form,
#     not Horner).
#   medical_deltae_ref.py curve <folder> <L> <n> <prefactor> <sensors>
#     writes "inv_magnetostriction.ini" with <sensors> measured curves of L
#     points (a smooth resonance-frequency curve over +-2 mT, different per
#     sensor), the axes multiplied by <prefactor>; then samples the nodes as
#     the reader does (float32 values divided by the prefactor in float32,
#     node k = point trunc(k * float32(L / n)), node n the last point) and
#     writes for each sensor s: bary<s>.f64 [M] = BarycentricInterpolator at
#     xq.f64 [M] (which it also writes, inside the nodes).
#   medical_deltae_ref.py hostile <folder>
#     writes hostile<k>.ini, curve files with one fault each (see the test).


def newton(folder, n):
    t = np.fromfile(folder + "/nodes.f64", dtype=np.float64)
    c = np.fromfile(folder + "/coeffs.f64", dtype=np.float64)
    x = np.fromfile(folder + "/x.f64", dtype=np.float64)
    y = np.zeros_like(x)
    for j in range(n + 1):
        term = np.full_like(x, c[j])
        for k in range(j):
            term = term * (x - t[k])
        y = y + term
    y.tofile(folder + "/y.f64")
    print("ok")


def curve_values(s, L):
    b = np.linspace(-0.002, 0.002, L)
    f = 7390.0 + 3.0 * s - 9.0e6 * b * b + 1.5e9 * b ** 3 - 2.0e11 * b ** 4
    return b, f


def curve(folder, L, n, pre, sensors):
    from scipy.interpolate import BarycentricInterpolator
    lines = ["% measured inverse magnetostriction curves", "iNumSensor = %d" % sensors,
             "iPreFactor = %d" % pre, "fThresholdBias = 0.003"]
    f32 = np.float32
    for s in range(1, sensors + 1):
        b, f = curve_values(s, L)
        lines.append("fSensor%dOperationPointB = %.9g" % (s, -0.0006 + 1e-4 * s))
        lines.append("iSensor%dOperationPointBIdx = %d" % (s, 10 + s))
        lines.append("iSensor%dMagnetostrictionLengthY = %d" % (s, L))
        for k in range(L):
            lines.append("fSensor%dMagnetostrictionY%d = %.9g" % (s, k + 1, f[k] * pre))
        lines.append("iSensor%dMagnetostrictionLengthX = %d" % (s, L))
        for k in range(L):
            lines.append("fSensor%dMagnetostrictionX%d = %.9g" % (s, k + 1, b[k] * pre))
        xs = np.array([f32("%.9g" % (v * pre)) / f32(pre) for v in b], dtype=np.float32)
        ys = np.array([f32("%.9g" % (v * pre)) / f32(pre) for v in f], dtype=np.float32)
        h = f32(L) / f32(n)
        idx = [int(f32(k) * h) for k in range(n)] + [L - 1]
        xn = xs[idx].astype(np.float64)
        yn = ys[idx].astype(np.float64)
        xq = np.linspace(xn[0], xn[-1], 37)
        xq.tofile(folder + "/xq.f64")
        BarycentricInterpolator(xn, yn)(xq).astype(np.float64).tofile(folder + "/bary%d.f64" % s)
    with open(folder + "/inv_magnetostriction.ini", "w") as fh:
        fh.write("\r\n".join(lines) + "\r\n")
    print("ok")


def hostile(folder):
    def points(s, L, xs=None, ys=None, lx=None):
        out = ["iSensor%dMagnetostrictionLengthY = %d" % (s, L),
               "iSensor%dMagnetostrictionLengthX = %d" % (s, L if lx is None else lx)]
        for k in range(min(L, 50)):
            out.append("fSensor%dMagnetostrictionY%d = %s" % (s, k + 1, ys[k] if ys else 7000 + k))
            out.append("fSensor%dMagnetostrictionX%d = %s" % (s, k + 1, xs[k] if xs else k))
        return out
    head = ["iNumSensor = 1", "iPreFactor = 1000"]
    files = [
        head + points(1, 20, lx=19),                                   # 0 axis lengths differ
        ["iNumSensor = 1", "iPreFactor = 0"] + points(1, 20),          # 1 zero prefactor
        ["iNumSensor = 1"] + points(1, 20),                            # 2 no prefactor
        head + points(1, 1),                                           # 3 one point
        head + points(1, 1000000),                                     # 4 too long
        head + points(1, 20, xs=[20 - k for k in range(20)]),          # 5 descending
        head + points(1, 20, xs=[k // 8 for k in range(20)]),          # 6 repeated nodes
        ["iNumSensor = 2147483647", "iPreFactor = 1"] + points(1, 20), # 7 huge count, sensor 2 missing
        head + points(1, -5),                                          # 8 negative length
        head + points(1, 20, xs=["1e39"] * 20),                        # 9 overflowing nodes
    ]
    for k, lines in enumerate(files):
        with open(folder + "/hostile%d.ini" % k, "w") as fh:
            fh.write("\n".join(lines) + "\n")
    # 10: bytes that are no text at all
    with open(folder + "/hostile10.ini", "wb") as fh:
        fh.write(bytes(range(256)) * 4 + b"iNumSensor=\xff\xfe\x00 = 1\n")
    print("ok")


if sys.argv[1] == "newton":
    newton(sys.argv[2], int(sys.argv[3]))
elif sys.argv[1] == "curve":
    curve(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]))
elif sys.argv[1] == "hostile":
    hostile(sys.argv[2])


# --- resonance curve -----------------------------------------------------
#   medical_deltae_ref.py res <folder> <S> <fs> <fixed>
#     reads x.f64 [S][N], f.f64 [S][N] (resonance frequency per sample) and
#     par.f64 [S][2][4] (alpha, gamma, centre at the operation point,
#     operation point) of the Bp and Br filters.  Writes y.f64 [S][N], the
#     two peak filters in cascade (before the attenuation):
#     with <fixed> 1, f is constant per sensor and each filter is the
#     closed-form biquad b = (1 + g) D - g N, a = D with D = [1, beta, -alpha],
#     N = [-alpha, beta, 1], run through lfilter; with 0 a direct loop with
#     beta recomputed every sample.  A filter with |g| <= 0.001 is skipped.


def resonance(folder, S, fs, fixed):
    x = np.fromfile(folder + "/x.f64", dtype=np.float64).reshape(S, -1)
    f = np.fromfile(folder + "/f.f64", dtype=np.float64).reshape(S, -1)
    par = np.fromfile(folder + "/par.f64", dtype=np.float64).reshape(S, 2, 4)
    y = x.copy()
    for i in range(S):
        for j in range(2):
            al, g, fres, op = par[i, j]
            if -0.001 <= g <= 0.001:
                continue
            if fixed:
                beta = -np.cos(2.0 * np.pi * (f[i, 0] - op + fres) / fs) * (1.0 - al)
                D = np.array([1.0, beta, -al])
                Nn = np.array([-al, beta, 1.0])
                y[i] = lfilter((1.0 + g) * D - g * Nn, D, y[i])
            else:
                x1 = x2 = y1 = y2 = 0.0
                row = y[i].copy()
                for k in range(row.size):
                    beta = -np.cos(2.0 * np.pi * (f[i, k] - op + fres) / fs) * (1.0 - al)
                    xv = row[k]
                    ap = -al * xv + beta * x1 + x2 - beta * y1 + al * y2
                    row[k] = xv + g * (xv - ap)
                    x2, x1, y2, y1 = x1, xv, y1, ap
                y[i] = row
    y.tofile(folder + "/y.f64")
    print("ok")


if sys.argv[1] == "res":
    resonance(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]))


# --- mechanical resonance ------------------------------------------------
#   medical_deltae_ref.py mres <folder> <S> <fs>
#     reads x.f64 [S][N], f.f64 [S][N] and par.f64 [S][2] (bandwidth Hz,
#     gain dB); writes y.f64 [S][N]: the peak filter retuned to f before
#     every sample, coefficients from the textbook formulas in float64.


def mres(folder, S, fs):
    x = np.fromfile(folder + "/x.f64", dtype=np.float64).reshape(S, -1)
    f = np.fromfile(folder + "/f.f64", dtype=np.float64).reshape(S, -1)
    par = np.fromfile(folder + "/par.f64", dtype=np.float64).reshape(S, 2)
    y = x.copy()
    for i in range(S):
        bw, gdb = par[i]
        V = 10.0 ** (gdb / 20.0)
        g = (V - 1.0) / 2.0
        t = np.tan(np.pi * bw / fs)
        al = (t - 1.0) / (t + 1.0) if V >= 1.0 else (t - V) / (t + V)
        x1 = x2 = y1 = y2 = 0.0
        for k in range(x.shape[1]):
            beta = -np.cos(2.0 * np.pi * f[i, k] / fs) * (1.0 - al)
            xv = x[i, k]
            ap = -al * xv + beta * x1 + x2 - beta * y1 + al * y2
            y[i, k] = xv + g * (xv - ap)
            x2, x1, y2, y1 = x1, xv, y1, ap
    y.tofile(folder + "/y.f64")
    print("ok")


if sys.argv[1] == "mres":
    mres(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]))


# --- the whole model -----------------------------------------------------
#   medical_deltae_ref.py model <folder> <S> <fs> <F> [<seed> <sections>]
#     reads elec.f64, magn.f64, cel.f64, cmech.f64 [S][N] (electric and
#     magnetic inputs, coupled electric and mechanical noise handed in each
#     frame), lp.f64 [1] (c), inv.f64 [S][2][5] (nodes, Newton coefficients),
#     res.f64 [S][2][4] (alpha, gamma, centre, operation point) and
#     att.f64 [S], mres.f64 [S][2] (float alpha, gain g), amp.f64 [1];
#     writes out.f64 [S][N]: lowpass -> clamp + Newton -> resonance of the
#     electric input -> + peak-filtered coupled mechanical noise -> gain ->
#     + coupled electric noise.  All float64; the mechanical resonance's
#     centre coefficient is formed in float32 as the block forms it.
#     With a seed, the three noise generators run too (see generators()):
#     their noise is added to the magnetic input, to the electric input and
#     to the output, and written to noise.f64 [3][S][N].


def generators(folder, S, F, N, seed, sections):
    """The noise of the magnetic, electronic and amplifier generators, in
    the order the model draws them each frame (each generator's channels,
    F uniform values each, from the shared uniform generator seeded with
    <seed>).  gens.f64 holds per generator [S][sections][b0 b1 b2 a1 a2]
    and the mixing factors [S][S]; each channel's uniform noise
    ((x / 2^31 - 1) * 1.7334033, bit for bit as the core draws it) runs
    through its sections in float64 and is mixed to the sensors."""
    from random_ref import Uniform
    from scipy.signal import sosfilt
    par = np.fromfile(folder + "/gens.f64", dtype=np.float64)
    per = S * sections * 5 + S * S
    frames = N // F
    white = Uniform(seed).symmetric(3 * S * N, 1.7334033).astype(np.float64)
    white = white.reshape(frames, 3, S, F).transpose(1, 2, 0, 3).reshape(3, S, N)
    noise = np.zeros((3, S, N))
    for g in range(3):
        p = par[g * per:(g + 1) * per]
        coeffs = p[:S * sections * 5].reshape(S, sections, 5)
        mix = p[S * sections * 5:].reshape(S, S)
        for i in range(S):
            sos = np.column_stack([coeffs[i, :, :3], np.ones(sections), coeffs[i, :, 3:]])
            filtered = sosfilt(sos, white[g, i])
            for j in range(S):
                noise[g, j] += mix[i, j] * filtered
    noise.tofile(folder + "/noise.f64")
    return noise


def model(folder, S, fs, F, seed=None, sections=0):
    rd = lambda n: np.fromfile(folder + "/" + n, dtype=np.float64)
    elec = rd("elec.f64").reshape(S, -1)
    magn = rd("magn.f64").reshape(S, -1)
    cel = rd("cel.f64").reshape(S, -1)
    cmech = rd("cmech.f64").reshape(S, -1)
    c = rd("lp.f64")[0]
    inv = rd("inv.f64").reshape(S, 2, 5)
    res = rd("res.f64").reshape(S, 2, 4)
    att = rd("att.f64")
    mres = rd("mres.f64").reshape(S, 2)
    gain = rd("amp.f64")[0]
    N = elec.shape[1]
    out = np.zeros_like(elec)
    if seed is not None:
        mag_noise, elec_noise, amp_noise = generators(folder, S, F, N, seed, sections)
        magn = magn + mag_noise
        elec = elec + elec_noise
        cel = cel + amp_noise
    for i in range(S):
        b = lfilter(0.5 * (1.0 + c) * np.array([1.0, 1.0]), np.array([1.0, c]), magn[i])
        t, co = inv[i]
        x = np.clip(b, t[0], t[4])
        f = np.full_like(x, co[4])
        for k in range(3, -1, -1):
            f = f * (x - t[k]) + co[k]
        y = elec[i].copy()
        for j in range(2):
            al, g, fres, op = res[i, j]
            if -0.001 <= g <= 0.001:
                continue
            x1 = x2 = y1 = y2 = 0.0
            for k in range(N):
                beta = -np.cos(2.0 * np.pi * (f[k] - op + fres) / fs) * (1.0 - al)
                xv = y[k]
                ap = -al * xv + beta * x1 + x2 - beta * y1 + al * y2
                y[k] = xv + g * (xv - ap)
                x2, x1, y2, y1 = x1, xv, y1, ap
        y = y * att[i]
        al, g = mres[i]
        w = np.float32(np.float32(2.0 * np.pi) / np.float32(fs))
        m = cmech[i].copy()
        x1 = x2 = y1 = y2 = 0.0
        for k in range(N):
            cs = np.cos(np.float32(w * np.float32(f[k])), dtype=np.float32)
            beta = float(np.float32(-cs * np.float32(np.float32(1.0) - np.float32(al))))
            xv = m[k]
            ap = -al * xv + beta * x1 + x2 - beta * y1 + al * y2
            m[k] = xv + g * (xv - ap)
            x2, x1, y2, y1 = x1, xv, y1, ap
        out[i] = (y + m) * gain + cel[i]
    out.tofile(folder + "/out.f64")
    print("ok")


if sys.argv[1] == "model":
    extra = (int(sys.argv[6]), int(sys.argv[7])) if len(sys.argv) > 7 else ()
    model(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), *extra)
