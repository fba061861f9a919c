#!/usr/bin/python3
"""Reference computations for the noise estimation tests (float64 numpy/scipy).

Usage: noiseest_ref.py <command> <input.bin> <output.bin> [numbers...]
The input file holds float64 values whose meaning depends on the command;
the output file receives float64 values.
"""
import sys
import numpy as np
from scipy import signal


def smooth_across(marks, beta):
    """First-order smoothing along the last axis, upwards from bin 0 (which
    stays), then downwards from the last bin (which stays)."""
    a = [1.0, -(1.0 - beta)]
    up = marks.copy()
    zi = (1.0 - beta) * marks[..., :1]
    up[..., 1:], _ = signal.lfilter([beta], a, marks[..., 1:], axis=-1, zi=zi)
    rev = up[..., ::-1]
    down = rev.copy()
    zi = (1.0 - beta) * rev[..., :1]
    down[..., 1:], _ = signal.lfilter([beta], a, rev[..., 1:], axis=-1, zi=zi)
    return down[..., ::-1]


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    data = np.fromfile(fin, dtype=np.float64)
    if cmd == "trend":
        # args: frames, channels, bins, beta (across frequency), gamma (over
        # time); data: the raw trend marks (+1 / -4) left by every frame,
        # [frames][channels][bins].  Frame n smooths the marks of frame n - 1
        # across frequency (none before the first frame: zeros) and the time
        # trend follows them with weight gamma from 0.  Output: the time trend
        # after every frame, [frames][channels][bins].
        frames, channels, bins = int(args[0]), int(args[1]), int(args[2])
        beta, gamma = args[3], args[4]
        marks = data.reshape(frames, channels, bins)
        previous = np.concatenate([np.zeros((1, channels, bins)), marks[:-1]])
        smoothed = smooth_across(previous, beta)
        out = signal.lfilter([gamma], [1.0, -(1.0 - gamma)], smoothed, axis=0)
    else:
        raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
