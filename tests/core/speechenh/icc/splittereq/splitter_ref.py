# Reference of the adaptive splitter's two distributions (double precision).
# Reads the talker spectra and the NDGC gains the test wrote, prints per
# variant, loudspeaker and bin the expected value and the sum of the
# magnitudes of its terms (the scale of float32 rounding).
import sys
import numpy as np

talkers = [2, 3]
listeners = [2, 2]
L = 5
K = int(sys.argv[2])
# Talker seat -> listener seats (row, position), in list order.
heard = {(0, 0): [(0, 0), (1, 1)], (0, 1): [(0, 0)], (1, 0): [(1, 0)], (1, 1): [],
         (1, 2): [(0, 1), (1, 0), (1, 1)]}
# Listener seat -> loudspeakers of its slots.
slots = {(0, 0): [0, 4], (0, 1): [2], (1, 0): [2, 3], (1, 1): [2]}

X = {}
G = {}
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'x':
        r, t, k = int(f[1]), int(f[2]), int(f[3])
        X.setdefault((r, t), np.zeros(K, complex))[k] = float(f[4]) + 1j * float(f[5])
    else:
        r, p, s, k = int(f[1]), int(f[2]), int(f[3]), int(f[4])
        G.setdefault((r, p, s), np.zeros(K))[k] = float(f[5])

talker_order = [(r, t) for r in range(2) for t in range(talkers[r])]
listener_order = [(r, p) for r in range(2) for p in range(listeners[r])]

for variant in ('both', 'noI', 'noII'):
    lis = {s: np.zeros(K, complex) for s in listener_order}
    lis_mag = {s: np.zeros(K) for s in listener_order}
    if variant != 'noI':
        for t in talker_order:
            for s in heard[t]:
                lis[s] += X[t]
                lis_mag[s] += abs(X[t])
    else:
        for (r, p) in listener_order:
            t = talker_order[p % len(talker_order)]
            lis[(r, p)] += X[t]
            lis_mag[(r, p)] += abs(X[t])
    out = np.zeros((L, K), complex)
    mag = np.zeros((L, K))
    if variant != 'noII':
        for s in listener_order:
            for i, l in enumerate(slots[s]):
                out[l] += lis[s] * G[(s[0], s[1], i)]
                mag[l] += lis_mag[s] * abs(G[(s[0], s[1], i)])
    else:
        for l in range(L):
            s = listener_order[l % len(listener_order)]
            out[l] += lis[s]
            mag[l] += lis_mag[s]
    for l in range(L):
        for k in range(K):
            print(variant, l, k, repr(out[l, k].real), repr(out[l, k].imag), repr(mag[l, k]))
