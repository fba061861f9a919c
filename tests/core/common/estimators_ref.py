#!/usr/bin/python3
"""Reference computations for the estimator tests (float64 numpy).

Usage: estimators_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values whose meaning depends on the command;
the output file receives float64 values.

Commands:
  correlate N              input x1 (N) then x2 (N); output numpy.correlate(x1, x2, 'full')
                           (2N - 1 values, lag -(N-1) first)
  histwin N U Nb min res   input: the sequence of values, taken one by one as the newest.
                           Per value: the Nb counts of the values seen among the last U
                           (bin l: the first l with min + l res > v, float32 edges;
                           values at or above the last edge have no bin), then the mean,
                           the mean square and the variance of the last U ring entries
                           (a ring of N zeros before the first value).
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
        edges = np.float32(vmin) + np.arange(nb, dtype=np.float32) * np.float32(res)
        x32 = x.astype(np.float32)
        bins = np.searchsorted(edges, x32, side='right')
        padded = np.concatenate([np.zeros(n_buf), x])
        rows = []
        for i in range(len(x)):
            lo = max(0, i + 1 - u)
            b = bins[lo:i + 1]
            counts = np.bincount(b[b < nb], minlength=nb)[:nb].astype(np.float64)
            w = padded[n_buf + i + 1 - u:n_buf + i + 1]
            m = w.mean()
            msq = (w * w).mean()
            rows.append(np.concatenate([counts, [m, msq, msq - m * m]]))
        out = np.concatenate(rows)
    else:
        raise SystemExit('unknown command ' + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == '__main__':
    main()
