#!/usr/bin/python3
"""Reference computations for the combiner tests (numpy, float64).

Usage: combiner_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values whose meaning depends on the command;
the output file receives float64 values.
"""
import sys
import numpy as np


def spd(args, data):
    # args: size n, seed, integer shift.  A symmetric matrix Q diag(l) Q^T
    # with eigenvalues l = m + 0.5 + u (m in 0..3, |u| <= 0.3) minus the
    # shift (no eigenvalue within 0.2 of an integer), rounded to float32
    # (what the module is given).
    n, seed, shift = int(args[0]), int(args[1]), float(args[2])
    rng = np.random.default_rng(seed)
    q, _ = np.linalg.qr(rng.standard_normal((n, n)))
    lam = rng.integers(0, 4, n) + 0.5 + rng.uniform(-0.3, 0.3, n) - shift
    r = (q * lam) @ q.T
    r = 0.5 * (r + r.T)
    return r.astype(np.float32).astype(np.float64).ravel()


def mvdc(args, data):
    # args: inputs n; data: n switches, then R (n x n, row-major).
    # Returns the number of unit loadings that make the active sub-matrix
    # positive definite, the smallest eigenvalue and the condition number of
    # the loaded matrix, then the n weights R_a^-1 1 / (1^T R_a^-1 1) (0 for
    # inactive inputs).
    n = int(args[0])
    act = data[:n] != 0
    r = data[n:n + n * n].reshape(n, n)
    ra = r[np.ix_(act, act)]
    k = ra.shape[0]
    loads = 0
    while np.linalg.eigvalsh(ra + loads * np.eye(k)).min() <= 0.0:
        loads += 1
    loaded = ra + loads * np.eye(k)
    eig = np.linalg.eigvalsh(loaded)
    v = np.linalg.solve(loaded, np.ones(k))
    w = np.zeros(n)
    w[act] = v / v.sum()
    return np.concatenate([[loads, eig.min(), eig.max() / eig.min()], w])


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    data = np.fromfile(fin, dtype=np.float64)
    if cmd == "spd":
        out = spd(args, data)
    elif cmd == "mvdc":
        out = mvdc(args, data)
    else:
        raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
