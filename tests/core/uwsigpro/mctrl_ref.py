# Model of the sonar main control unit, replayed on the log a test wrote
# (arguments: this folder, the log).  Maps in float64 (prediction shares,
# mode offset with its cache, reduction), compared relative to the largest
# magnitude of the map; the MCU filter steps of every track in float64,
# compared relative to the largest magnitude of x and of P; the search-area
# decision in float32 with an explicit stack in the growth's probe order,
# compared exactly.  Prints "<map> <filter> <decision mismatches>" and the
# line of the worst map difference.
import sys
import numpy as np

sys.path.insert(0, sys.argv[1])
from kalman_model import process_noise, transition  # noqa: E402

DEG = np.pi / 180.0
geo = None
maps = {}
cache = [None]
tracks = {}
q_last = np.zeros((9, 9))
worst = {"map": (0.0, ""), "filter": (0.0, "")}
dec_bad = 0
plists = []


def note(kind, err, where):
    if not np.isfinite(err) or err > worst[kind][0]:
        worst[kind] = (err if np.isfinite(err) else float("inf"), where)


def rel(got, want):
    scale = max(np.max(np.abs(want)), 1e-12)
    return np.max(np.abs(np.asarray(got) - want)) / scale


def positions():
    Nr, Na, Ne, rr, ra, re, _ = geo
    k, j, i = np.meshgrid(np.arange(Nr), np.arange(Na), np.arange(Ne), indexing="ij")
    rho, phi, th = k * rr, j * ra * DEG, (i * re + 90.0) * DEG
    return np.stack([rho * np.sin(th) * np.cos(phi), rho * np.sin(th) * np.sin(phi), rho * np.cos(th)], axis=-1)


def gauss(mean, cinv):
    d = positions() - mean
    return np.exp(-0.5 * np.einsum("...a,ab,...b->...", d, cinv, d))


def mode_offset(w, mode, sigma):
    Nr, Na, Ne, rr, ra, re, span = geo
    if cache[0] == (mode, w, sigma):
        return
    k = np.arange(Nr)[:, None, None] / Nr
    j = np.arange(Na)
    a = np.where(j < Na // 2, j * ra, j * ra - span)[None, :, None]
    g = np.exp(-0.5 * (a / sigma) ** 2)
    one = np.ones((Nr, Na, Ne))
    v = {1: g * one, 2: (1 - k) * one, 3: (g + 1 - k) * one, 4: k * one, 5: (g + k) * one}.get(mode, 0 * one)
    maps["mo"] = w * v
    cache[0] = (mode, w, sigma)


def reduction(w, mode, S, V, E, rho, phi, theta):
    th = (theta + 90.0) * DEG
    c = rho * np.array([np.sin(th) * np.cos(phi * DEG), np.sin(th) * np.sin(phi * DEG), np.cos(th)])
    v = S * V if mode == 1 else E
    g = gauss(c, np.eye(3) / v) if v > 0 else 0.0
    maps["red"] = 0.5 * maps["red"] + 0.5 - w * g


def grow(work, T, r0, a0, e0, limit):
    Nr, Na, Ne = work.shape
    h = Na // 2
    st = dict(sum=np.float32(0), mn=[r0, a0, e0], mx=[r0, a0, e0], probes=0)
    stack = [[r0, a0, e0, -1]]
    while stack:
        f = stack[-1]
        if f[3] < 0:
            r, a, e = f[0], f[1], f[2]
            ok = -Nr < r < Nr and -h <= a < h + Na and 0 <= e < Ne and st["probes"] < limit
            if ok:
                st["probes"] += 1
                k = r
                if r < 0:
                    k, a = -r, a - h
                    f[1] = a
                j = a + Na if a < 0 else a if a < Na else a - Na
                ok = work[k, j, e] > T
            if not ok:
                stack.pop()
                continue
            st["sum"] = np.float32(st["sum"] + work[k, j, e])
            work[k, j, e] = np.float32(1.17549435e-38)
            for d, v in enumerate((r, a, e)):
                if v > st["mx"][d]:
                    st["mx"][d] = v
                elif v < st["mn"][d]:
                    st["mn"][d] = v
            f[3] = 0
        c = f[3]
        f[3] += 1
        r, a, e = f[0], f[1], f[2]
        if c < 5:
            stack.append([[r + 1, a, e], [r - 1, a, e], [r, a + 1, e], [r, a - 1, e], [r, a, e + 1]][c] + [-1])
        else:
            f[2], f[3] = e - 1, -1
    return st


def decide(m, mode, q, prev):
    # prev: the previous cycle's 15 outputs (sum, centre 3, indices 3, extents 3, cells 3, max, threshold)
    Nr, Na, Ne, rr, ra, re, _ = geo
    out = list(prev)
    flat = int(np.argmax(m))
    k0, j0, i0 = np.unravel_index(flat, m.shape)
    M = m[k0, j0, i0]
    T = np.float32(M * np.float32(q))
    out[13], out[14] = M, T
    res = (rr, ra, re)

    def extents(st):
        cells = [st["mx"][d] - st["mn"][d] for d in range(3)]
        out[7:10] = [np.float32(cells[d] * np.float32(res[d])) for d in range(3)]
        out[10:13] = cells

    if mode in (0, 1):
        out[4:7] = [k0, j0, i0]
        out[1:4] = [np.float32(k0 * np.float32(rr)), np.float32(j0 * np.float32(ra)), np.float32(i0 * np.float32(re))]
    if mode == 1:
        st = grow(m.copy(), T, k0, j0, i0, m.size)
        out[0] = st["sum"]
        extents(st)
    elif mode == 2:
        best = 0.0
        for xp, x in plists:
            r = int(np.floor(np.sqrt(sum(v * v for v in xp)) / rr + 0.5))
            a = int(np.floor(abs(np.arctan2(x[1], x[0]) / DEG) / ra + 0.5))
            out[4:7] = [r, a, 0]
            st = grow(m.copy(), T, r, a, 0, m.size)
            out[0] = st["sum"]
            if best <= st["sum"]:
                extents(st)
                best = st["sum"]
    return out


prev = [0.0] * 15
for lineno, line in enumerate(open(sys.argv[2]), 1):
    f = line.split()
    if not f:
        continue
    op, v = f[0], [float(x) for x in f[1:]]
    where = "line %d (%s)" % (lineno, op)
    if op == "geo":
        geo = (int(v[0]), int(v[1]), int(v[2]), v[3], v[4], v[5], v[6])
        shape = geo[:3]
        maps = {"pred": np.zeros(shape), "mo": np.zeros(shape), "red": np.zeros(shape)}
        cache[0] = None
        tracks.clear()
        prev = [0.0] * 15
    elif op == "kstep":  # id new T z0 z1 z2
        tid, new, t, z = int(v[0]), int(v[1]), v[2], np.array(v[3:6])
        if new:
            tracks[tid] = dict(x=np.zeros(9), P=np.eye(9))
            tracks[tid]["x"][:3] = z
        if t <= 0:  # time standing still or running back: the step is refused
            continue
        x, P = tracks[tid]["x"], tracks[tid]["P"]
        A, Q, H = transition(9, 3, t), process_noise(9, 3, t), np.eye(3, 9)
        x, P = A @ x, A @ P @ A.T + Q
        S = H @ P @ H.T + 2000 * t * np.eye(3)
        K = P @ H.T @ np.linalg.inv(S)
        tracks[tid] = dict(x=x + K @ (z - H @ x), P=(np.eye(9) - K @ H) @ P)
        q_last = Q
    elif op == "kgot":  # id x(9) P(81)
        tid = int(v[0])
        note("filter", rel(v[1:10], tracks[tid]["x"]), where)
        note("filter", rel(v[10:91], tracks[tid]["P"].ravel()), where)
    elif op == "predstart":
        maps["pred"] = np.zeros(geo[:3])
    elif op == "share":  # w c x(9) P(81) from the unit's state
        w, c, x, P = v[0], v[1], np.array(v[2:11]), np.array(v[11:92]).reshape(9, 9)
        tau = np.linalg.norm(x[:3]) / c
        A = transition(9, 3, tau)
        xp, Pp = A @ x, A @ P @ A.T + q_last
        maps["pred"] += w * gauss(xp[:3], np.linalg.inv(Pp[:3, :3]))
    elif op == "mo":
        mode_offset(v[0], int(v[1]), v[2])
    elif op == "red":
        reduction(v[0], int(v[1]), *v[2:])
    elif op == "plists":  # count, then per list xp(3) x(3)
        n = int(v[0])
        plists = [(v[1 + 6 * i:4 + 6 * i], v[4 + 6 * i:7 + 6 * i]) for i in range(n)]
    elif op in ("gotpred", "gotmo", "gotred", "gotdec"):
        name = op[3:]
        want = maps["pred"] + maps["mo"] + maps["red"] if name == "dec" else maps[name]
        note("map", rel(np.array(v).reshape(want.shape), want), where)
    elif op == "decide":  # mode q, then the unit's map (float32) and its 15 outputs
        mode, q = int(v[0]), v[1]
        n = geo[0] * geo[1] * geo[2]
        m = np.array(v[2:2 + n], dtype=np.float32).reshape(geo[:3])
        got = v[2 + n:17 + n]
        want = decide(m, mode, q, prev)
        for a, b in zip(got, want):
            if np.float32(a) != np.float32(b):
                dec_bad += 1
                print("decision differs at %s: got %s want %s" % (where, got, [float(x) for x in want]),
                      file=sys.stderr)
                break
        prev = got
    elif op == "grow":  # Nr Na Ne T r a e limit, map; then sum, min 3, max 3, probes
        Nr, Na, Ne = int(v[0]), int(v[1]), int(v[2])
        n = Nr * Na * Ne
        m = np.array(v[8:8 + n], dtype=np.float32).reshape(Nr, Na, Ne)
        st = grow(m, np.float32(v[3]), int(v[4]), int(v[5]), int(v[6]), int(v[7]))
        want = [st["sum"]] + st["mn"] + st["mx"] + [st["probes"]]
        got = v[8 + n:]
        if any(np.float32(a) != np.float32(b) for a, b in zip(got, want)) or len(got) != len(want):
            dec_bad += 1
            print("growth differs at %s: got %s want %s" % (where, got, want), file=sys.stderr)

print("%.3g %.3g %d %s" % (worst["map"][0], worst["filter"][0], dec_bad, worst["map"][1]))
