# Float64 model of the sonar tracking over a ping sequence, written from
# the rules the tracker follows: PDA updating of every list that holds a
# contact (the likelihood ratio of a contact against clutter of the density
# its gate shows),
# initialisation from the contacts no gate took, extraction and
# cancellation by the product of the association weights (initialisation
# contacts left out), the history bound on every append.
#
# argv: folder.  Writes <folder>/contacts.bin and <folder>/expected.bin
# (little-endian float64) and prints "rmse <m> pings <n>".
#   contacts.bin: pings, then per ping: n, the three targets' true x, y, z,
#                 n x (range, azimuth, elevation) (float32 values)
#   expected.bin: per ping: lists, then per list: confirmed, contacts, then
#                 per contact: number, weight, from-initialisation, x(9)
import math
import sys

import numpy as np

folder = sys.argv[1]
rng = np.random.default_rng(20261216)

PINGS = 60
PD_TARGET = 0.9
CLUTTER = 5
T = 1.0
GAMMA = float(np.float32(11.34))
CN = float(np.float32(4.0 * math.pi / 3.0))
PD = float(np.float32(0.99))
PG = float(np.float32(0.99))
MAXH = 20

# Three constant-velocity targets in the horizontal plane (m, m/s).
starts = np.array([[300.0, 100.0, 0.0], [150.0, -200.0, 0.0], [400.0, 300.0, 0.0]])
vels = np.array([[2.0, -1.0, 0.0], [-1.5, 2.0, 0.0], [0.5, 1.0, 0.0]])


def f32(v):
    return float(np.float32(v))


pings = []
for p in range(PINGS):
    truth = starts + vels * p
    meas = []
    for t in range(3):
        if rng.random() < PD_TARGET:
            pos = truth[t] + np.array([rng.normal(0, 1.0), rng.normal(0, 1.0), 0.0])
            r = math.hypot(pos[0], pos[1])
            meas.append((f32(r), f32(math.degrees(math.atan2(pos[1], pos[0]))), 90.0))
    for _ in range(rng.poisson(CLUTTER)):
        meas.append((f32(rng.uniform(20, 500)), f32(rng.uniform(-60, 60)), 90.0))
    order = rng.permutation(len(meas))
    pings.append((truth.copy(), [meas[i] for i in order]))

out = [float(PINGS)]
for truth, meas in pings:
    out.append(float(len(meas)))
    out.extend(truth.reshape(-1).tolist())
    for m in meas:
        out.extend(m)
np.array(out, dtype="<f8").tofile(folder + "/contacts.bin")

# Motion model: state (x, y, z, vx, vy, vz, ax, ay, az).
A = np.eye(9)
for i in range(9):
    if i + 3 < 9:
        A[i, i + 3] = T
    if i + 6 < 9:
        A[i, i + 6] = T * T / 2
g = [T * T / 2, T, 1.0]
Q = np.zeros((9, 9))
for i in range(9):
    for j in range(9):
        if i % 3 == j % 3:
            Q[i, j] = g[i // 3] * g[j // 3]
H = np.hstack([np.eye(3), np.zeros((3, 6))])


class Contact:
    def __init__(self, num):
        self.num = num
        self.x = np.zeros(9)
        self.P = np.zeros((9, 9))
        self.w = 0.0
        self.init = False


lists = []  # each: {"c": [contacts], "conf": 0}


def append(i):
    """New contact at the end of list i (a missing list opens the next)."""
    if i < len(lists):
        lst = lists[i]
    else:
        lst = {"c": [], "conf": 0}
        lists.append(lst)
    num = lst["c"][-1].num + 1 if lst["c"] else 0
    c = Contact(num)
    lst["c"].append(c)
    if num > MAXH:
        del lst["c"][0]
    return lst, c


def product(lst):
    if not lst["c"]:
        return 1.0
    ws = [c.w for c in lst["c"] if not c.init]
    return float(np.prod(ws)) if ws else 0.0


def zpos(m):
    r, az, el = m
    az, el = math.radians(az), math.radians(el)
    return np.array([r * math.sin(el) * math.cos(az), r * math.sin(el) * math.sin(az), r * math.cos(el)])


lists.append({"c": [], "conf": 0})
expected = []
sq_err, n_err = 0.0, 0
for truth, meas in pings:
    n = len(meas)
    Z = [zpos(m) for m in meas]
    owner = [-1] * n
    if n >= 1:
        L = len(lists)
        for i in range(L):
            if not lists[i]["c"]:
                continue
            lst, c = append(i)
            q = lst["c"][-2]
            x = A @ q.x
            P = A @ q.P @ A.T + Q
            S = H @ P @ H.T + T * np.eye(3)
            zh = H @ x
            Sinv = np.linalg.inv(S)
            K = P @ H.T @ Sinv
            det = max(np.linalg.det(S), 0.0)
            V = CN * GAMMA ** 1.5 * math.sqrt(det)
            lik = {}
            for j in range(n):
                if owner[j] >= 0:
                    continue
                nu = Z[j] - zh
                d2 = float(nu @ Sinv @ nu)
                if d2 <= GAMMA:
                    lik[j] = d2
                    owner[j] = i
            # Likelihood ratio against clutter of density m / V (m contacts
            # in the gate): P_D N(nu; 0, S) V / m.
            for j, d2 in lik.items():
                lik[j] = PD * math.exp(-d2 / 2) / math.sqrt((2 * math.pi) ** 3 * det) * V / len(lik)
            den = sum(lik.values()) + 1 - PD * PG
            B = 0.0
            nu = np.zeros(3)
            Psi = np.zeros((3, 3))
            for j, lj in lik.items():
                b = lj / den
                B += b
                v = Z[j] - zh
                nu += b * v
                Psi += b * np.outer(v, v)
            Psi -= np.outer(nu, nu)
            x = x + K @ nu
            P = (1 - B) * P + B * (P - K @ S @ K.T) + K @ Psi @ K.T
            c.x, c.P, c.w = x, P, B
        a = 0
        for j in range(n):
            if owner[j] >= 0:
                continue
            last = len(lists) - 1
            lst, c = append(a)
            c.x = np.concatenate([Z[j], np.zeros(6)])
            c.P = T * np.eye(9)
            c.init = True
            lists[-1]["conf"] = 0
            a = last + 1
        for lst in lists:
            p = product(lst)
            if p > 0.75:
                lst["conf"] = 1
            elif 0.5 < p < 0.75:
                lst["conf"] = 0
        lists[:] = [lst for lst in lists if not (product(lst) < 0.5 and lst["c"] and lst["c"][-1].num == MAXH)]
    rec = [float(len(lists))]
    for lst in lists:
        rec += [float(lst["conf"]), float(len(lst["c"]))]
        for c in lst["c"]:
            rec += [float(c.num), c.w, 1.0 if c.init else 0.0] + c.x.tolist()
    expected.extend(rec)
    # Position error of each target against the nearest updated track.
    for t in range(3):
        best = min((np.linalg.norm(lst["c"][-1].x[:3] - truth[t]) for lst in lists
                    if lst["c"] and not lst["c"][-1].init), default=None)
        if best is not None:
            sq_err += best * best
            n_err += 1
np.array(expected, dtype="<f8").tofile(folder + "/expected.bin")
print("rmse %.6f pings %d" % (math.sqrt(sq_err / max(n_err, 1)), PINGS))
