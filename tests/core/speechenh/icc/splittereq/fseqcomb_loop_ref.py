# Twin of the closed-loop harness without the control: every subband k is
# the recursion x[n] = t[n] + g H[k] x[n - 2], whose output power in steady
# state is E[k]^2 / (1 - |g H[k]|^2) for a talker of power E[k]^2 (infinite
# when |g H[k]| >= 1).  Prints the largest gain of the harness's grid (dB
# relative to 1 / max |H|) at which the mean output power stays below
# +20 dB over g^2 times the talker power.
import sys
import numpy as np

tok = open(sys.argv[1]).read().split()
K = int(tok[0])
vals = np.array([float(t) for t in tok[1:1 + 3 * K]]).reshape(K, 3)
H = vals[:, 0] + 1j * vals[:, 1]
E2 = vals[:, 2] ** 2
grid = [float(t) for t in tok[1 + 3 * K:]]
gmax = 1.0 / np.max(np.abs(H))
best = None
for gdb in grid:
    g = gmax * 10.0 ** (gdb / 20.0)
    c2 = np.abs(g * H) ** 2
    if np.any(c2 >= 1.0):
        break
    ratio = np.sum(E2 / (1.0 - c2)) / np.sum(E2)
    if ratio >= 100.0:
        break
    best = gdb
print("offStable", best)
