#!/usr/bin/python3
"""Reference computations for the filter tests (float64 scipy).

Usage: filters_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values whose meaning depends on the command;
the output file receives float64 values.
"""
import sys
import numpy as np


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    data = np.fromfile(fin, dtype=np.float64)
    if cmd in ("butter", "sosfilt"):
        # scipy takes most of a call's time to import: only where it is used.
        from scipy import signal
    if cmd == "butter":
        # args: order, btype (0 low, 1 high, 2 band), fs, f1[, f2]; data: frequencies
        order, btype, fs = int(args[0]), int(args[1]), args[2]
        if btype == 0:
            sos = signal.butter(order, args[3], "low", fs=fs, output="sos")
        elif btype == 1:
            sos = signal.butter(order, args[3], "high", fs=fs, output="sos")
        else:
            # lowpass of the given order at the upper cutoff in series with a
            # highpass of the same order at the lower cutoff
            sos = np.vstack([signal.butter(order, args[4], "low", fs=fs, output="sos"),
                             signal.butter(order, args[3], "high", fs=fs, output="sos")])
        _, h = signal.sosfreqz(sos, worN=data, fs=fs)
        out = 20 * np.log10(np.maximum(np.abs(h), 1e-300))
    elif cmd == "sosfilt":
        # args: number of sections, decimation (1 = none), phase; data: sections*6 then signal
        n, dec, phase = int(args[0]), int(args[1]), int(args[2])
        sos = data[: 6 * n].reshape(n, 6)
        x = data[6 * n:]
        y = signal.sosfilt(sos, x) if n > 0 else x
        out = y[phase::dec]
    elif cmd == "convolve":
        # args: length of x; data: x then h.  The first len(x) samples of
        # the linear convolution.
        nx = int(args[0])
        out = np.convolve(data[:nx], data[nx:])[:nx]
    elif cmd == "toeplitz":
        # args: order m; data: r[0 .. m].  Solves the normal equations
        # R c = r[1 .. m] of linear prediction.
        from scipy.linalg import solve_toeplitz
        m = int(args[0])
        out = solve_toeplitz(data[:m], data[1:m + 1])
    elif cmd == "maxroot":
        # data: polynomial coefficients, highest power first (FIR taps).
        h = np.trim_zeros(data, "b")
        out = [np.max(np.abs(np.roots(h)))] if len(h) > 1 else [0.0]
    elif cmd == "eqflat":
        # args: taps n, fs, f_low, f_high; data: h (n) then x.  Level of
        # |H X| in dB over [f_low, f_high]: minimum, maximum, mean.
        n, fs, f_lo, f_hi = int(args[0]), args[1], args[2], args[3]
        nfft = 1 << 17
        f = np.fft.rfftfreq(nfft, 1.0 / fs)
        g = np.abs(np.fft.rfft(data[:n], nfft) * np.fft.rfft(data[n:], nfft))
        band = (f >= f_lo) & (f <= f_hi)
        db = 20 * np.log10(np.maximum(g[band], 1e-300))
        out = [db.min(), db.max(), db.mean()]
    else:
        raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
