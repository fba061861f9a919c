#!/usr/bin/env python3
"""Model of the predictor view's time-stamp choice.

Each input line: "interval t0 t1 ... tn-1" (a track's point times, oldest
first).  Each output line: the chosen stamp indices, "|", the indices left for
hit tests (indices into the line's times).

The newest and the oldest point are set aside; then for every stamp s from 1
to k - 1, k = round-half-away(0.5 - (tLast - tFirst) / interval), the point
nearest in time to |s * interval + tLast| among those after the front one is
taken (the last of equals wins; the front one only sets the starting
distance and leaves), unless it is the last remaining point.  The choice stops
when no point remains.
"""
import math
import sys

import numpy as np

f32 = np.float32


def round_half_away(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def choose(interval, times):
    n = len(times)
    idx = list(range(n))
    if n < 2 or not interval <= -0.1:
        return [], idx
    t_last = times[idx.pop()]
    t_first = times[idx.pop(0)]
    # The view's arithmetic: float32 times, the count in double.
    k = round_half_away(0.5 - float(f32(t_last) - f32(t_first)) / float(f32(interval)))
    stamps = []
    s = 1
    while s <= k - 1 and idx:
        target = abs(f32(s) * f32(interval) + f32(t_last))
        best = abs(target - abs(f32(times[idx.pop(0)])))
        found = None
        for j, i in enumerate(idx):
            d = abs(target - f32(times[i]))
            if d <= best:
                best, found = d, j
        if found is not None and found != len(idx) - 1:
            stamps.append(idx[found])
        s += 1
    return stamps, idx


for line in sys.stdin:
    if not line.strip():
        continue
    vals = [float(f32(x)) for x in line.split()]
    stamps, rest = choose(vals[0], vals[1:])
    print(" ".join(map(str, stamps)), "|", " ".join(map(str, rest)))
