"""Reference models of the ME control branch's DC anti-field control.

dcaf <folder> <frames> <channels> <fI> <fP> <alpha> <active,...> <invert,...> <offset,...>
    Reads dcaf_in.f32 ([frames][channels][upper re, upper im, lower re, lower im])
    and dcaf_out.f32 ([frames][channels][cost, smoothed, output, DC value]) that
    the test wrote, runs the sideband ratio, its smoothing and the PI law in
    float32 steps from the reset state, and prints the largest deviation of
    each of the four series, relative to that series' largest magnitude.

plant <kappa> <dcstar> <level> <fI> <fP> <alpha> <offset> <frames> <tol>
    The closed loop with the plant ratio r(DC) = exp(kappa (DC - DC*)) built
    from two sidebands of magnitude level * exp(+-kappa (DC - DC*) / 2), the DC
    value of a frame acting in the next one (0 before the first).  Prints the
    first frame from which |r - 1| <= tol holds to the end (-1: never).
"""
import sys

import numpy as np

f32 = np.float32


def dcaf(args):
    folder = args[0]
    frames, channels = int(args[1]), int(args[2])
    fi, fp, alpha = f32(args[3]), f32(args[4]), f32(args[5])
    active = [int(v) for v in args[6].split(",")]
    invert = [int(v) for v in args[7].split(",")]
    offset = [f32(v) for v in args[8].split(",")]
    x = np.fromfile(folder + "dcaf_in.f32", dtype=np.float32).reshape(frames, channels, 4)
    got = np.fromfile(folder + "dcaf_out.f32", dtype=np.float32).reshape(frames, channels, 4)
    ref = np.zeros((frames, channels, 4), dtype=np.float64)
    cost = [f32(1)] * channels
    smooth = [f32(1)] * channels
    ipart = [f32(0)] * channels
    out = [f32(0)] * channels
    one = f32(1)
    for k in range(frames):
        for c in range(channels):
            ur, ui, lr, li = x[k, c]
            upper = np.sqrt(f32(ur * ur + ui * ui))
            lower = np.sqrt(f32(lr * lr + li * li))
            r = f32(upper / lower)
            cost[c] = r
            smooth[c] = f32(smooth[c] + f32((r - smooth[c]) * alpha))
            if active[c]:
                ipart[c] = f32(ipart[c] + f32((one - smooth[c]) * fi))
                out[c] = f32(f32((one - smooth[c]) * fp) + ipart[c])
                dc = f32(offset[c] - out[c]) if invert[c] else f32(out[c] + offset[c])
            else:
                dc = offset[c]
            ref[k, c] = (cost[c], smooth[c], out[c], dc)
    names = ["cost", "smoothed", "output", "dc"]
    parts = []
    for q in range(4):
        scale = max(np.max(np.abs(ref[:, :, q])), 1e-30)
        parts.append("%s %.3e" % (names[q], np.max(np.abs(got[:, :, q] - ref[:, :, q])) / scale))
    print(" ".join(parts))


def plant(args):
    kappa, dcstar, level, fi, fp, alpha, offset = (float(v) for v in args[:7])
    frames, tol = int(args[7]), float(args[8])
    dc = 0.0
    s, ipart, out = 1.0, 0.0, 0.0
    ratios = []
    for _ in range(frames):
        upper = level * np.exp(kappa * (dc - dcstar) / 2.0)
        lower = level * np.exp(-kappa * (dc - dcstar) / 2.0)
        r = upper / lower
        ratios.append(r)
        s = s + (r - s) * alpha
        ipart += (1.0 - s) * fi
        out = (1.0 - s) * fp + ipart
        dc = out + offset
    first = -1
    for k in range(frames - 1, -1, -1):
        if abs(ratios[k] - 1.0) > tol:
            break
        first = k
    print(first)


if __name__ == "__main__":
    {"dcaf": dcaf, "plant": plant}[sys.argv[1]](sys.argv[2:])
