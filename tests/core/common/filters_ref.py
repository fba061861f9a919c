#!/usr/bin/python3
"""Reference computations for the filter tests (float64 scipy).

Usage: filters_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values whose meaning depends on the command;
the output file receives float64 values.
"""
import sys
import numpy as np
from scipy import signal


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    data = np.fromfile(fin, dtype=np.float64)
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
    else:
        raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
