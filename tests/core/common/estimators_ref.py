#!/usr/bin/python3
"""Reference computations for the estimator tests (float64 numpy).

Usage: estimators_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values whose meaning depends on the command;
the output file receives float64 values.

Commands:
  correlate N              input x1 (N) then x2 (N); output numpy.correlate(x1, x2, 'full')
                           (2N - 1 values, lag -(N-1) first)
  histwin N U Nb min res   input: the sequence of values; for each value (as the newest)
                           the last U values (zeros before the first) give
                           Nb counts over [min + (l-1) res, min + l res) for l >= 1
                           (values below min count in bin 0 only while they were
                           never there: this command counts bins 1.. only),
                           the mean, the mean square and the variance.
                           Output per value: Nb - 1 counts (bins 1..Nb-1), mean, msq, var.
"""
import sys
import numpy as np


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    x = np.fromfile(fin, dtype=np.float64)
    if cmd == 'correlate':
        n = int(args[0])
        out = np.correlate(x[:n], x[n:2 * n], 'full')
    elif cmd == 'histwin':
        n_buf, u, nb, vmin, res = int(args[0]), int(args[1]), int(args[2]), args[3], args[4]
        padded = np.concatenate([np.zeros(n_buf), x])
        edges = vmin + res * np.arange(0, nb)
        rows = []
        for i in range(len(x)):
            w = padded[n_buf + i + 1 - u:n_buf + i + 1]
            counts, _ = np.histogram(w, bins=edges)
            m = w.mean()
            msq = (w * w).mean()
            rows.append(np.concatenate([counts.astype(np.float64), [m, msq, msq - m * m]]))
        out = np.concatenate(rows)
    else:
        raise SystemExit('unknown command ' + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == '__main__':
    main()
