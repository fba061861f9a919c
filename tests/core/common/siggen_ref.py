#!/usr/bin/python3
"""Reference computations for the signal generator tests (float64 numpy/scipy).

Usage: siggen_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values whose meaning depends on the command;
the output file receives float64 values.

Commands:
  chirp fs f0 T f1 method n phi   scipy.signal.chirp at t = (k + 1) / fs, k = 0 ... n-1
                                  (method 0 linear, 1 logarithmic; phi in degrees);
                                  no input values
  lpc L                           input: an autocorrelation r (at least L values); output:
                                  the prediction-error filter of order L - 1 from
                                  scipy.linalg.solve_toeplitz, [1, -a] / sqrt(error power)
  welch fs nperseg                input: the signal; output: the one-sided Welch
                                  power density (Hann window, half overlap) at
                                  nperseg / 2 + 1 frequencies, then the frequencies
"""
import sys
import numpy as np
from scipy import linalg, signal


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    x = np.fromfile(fin, dtype=np.float64)
    if cmd == 'chirp':
        fs, f0, t1, f1, method, n, phi = args
        t = (np.arange(int(n)) + 1.0) / fs
        out = signal.chirp(t, f0, t1, f1, method='linear' if method == 0 else 'logarithmic', phi=phi)
    elif cmd == 'lpc':
        n = int(args[0])
        a = linalg.solve_toeplitz(x[:n - 1], x[1:n])
        err = x[0] - np.dot(a, x[1:n])
        out = np.concatenate([[1.0], -a]) / np.sqrt(err)
    elif cmd == 'welch':
        fs, nperseg = args[0], int(args[1])
        f, p = signal.welch(x, fs=fs, window='hann', nperseg=nperseg, return_onesided=True, scaling='density')
        out = np.concatenate([p, f])
    else:
        raise SystemExit('unknown command ' + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == '__main__':
    main()
