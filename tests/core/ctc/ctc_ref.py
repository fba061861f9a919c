#!/usr/bin/python3
"""Independent references of the channel transmission tests (numpy/scipy).

  bandpass FS FL FH ORDER FREQS OUT   magnitude in dB of butter(ORDER, FH, 'low')
                                      times butter(ORDER, FL, 'high') at the
                                      frequencies of FREQS (float64), to OUT
  fit FS F SIGNAL                     least-squares sinusoid of frequency F in
                                      SIGNAL (float64): prints amplitude and
                                      SNR in dB (fit against residual)
  edges FS IN OUT                     -3 dB edges (Hz) of the Welch transfer
                                      |P_out / P_in| between IN and OUT (float64),
                                      relative to its maximum: prints low, high
"""
import sys

import numpy as np


def main():
    cmd = sys.argv[1]
    if cmd == "bandpass":
        from scipy.signal import butter, sosfreqz
        fs, fl, fh, order = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
        f = np.fromfile(sys.argv[6], dtype="<f8")
        sos = np.vstack([butter(order, fh, "low", fs=fs, output="sos"),
                         butter(order, fl, "high", fs=fs, output="sos")])
        _, h = sosfreqz(sos, worN=f, fs=fs)
        (20.0 * np.log10(np.maximum(np.abs(h), 1e-300))).astype("<f8").tofile(sys.argv[7])
    elif cmd == "fit":
        fs, f = float(sys.argv[2]), float(sys.argv[3])
        x = np.fromfile(sys.argv[4], dtype="<f8")
        n = np.arange(len(x))
        w = 2.0 * np.pi * f / fs
        a = np.column_stack([np.cos(w * n), np.sin(w * n)])
        coef, *_ = np.linalg.lstsq(a, x, rcond=None)
        fit = a @ coef
        res = x - fit
        snr = 10.0 * np.log10(np.sum(fit ** 2) / max(np.sum(res ** 2), 1e-300))
        print("%.9f %.6f" % (np.hypot(coef[0], coef[1]), snr))
    elif cmd == "edges":
        from scipy.signal import welch
        fs = float(sys.argv[2])
        x = np.fromfile(sys.argv[3], dtype="<f8")
        y = np.fromfile(sys.argv[4], dtype="<f8")
        f, px = welch(x, fs=fs, nperseg=8192)
        _, py = welch(y, fs=fs, nperseg=8192)
        g = 10.0 * np.log10(py / px)
        g -= np.max(g)
        above = np.where(g >= -3.0)[0]
        lo, hi = above[0], above[-1]

        # Interpolated crossings on either side of the pass band.
        def cross(i0, i1):
            return f[i0] + (f[i1] - f[i0]) * (-3.0 - g[i0]) / (g[i1] - g[i0])

        print("%.3f %.3f" % (cross(lo - 1, lo), cross(hi, hi + 1)))
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
