# Double-precision model of the underwater Kalman filters, replayed on the
# log a test wrote (arguments: this folder, the log): every result line the
# test logged is compared with the model's value; prints the largest relative difference (to the largest
# magnitude of the compared vector or matrix) and the line where it occurred.
import sys
import numpy as np

sys.path.insert(0, sys.argv[1])
from kalman_model import process_noise, transition  # noqa: E402


def hmat(m, n):
    return np.eye(m, n)


worst = (0.0, "")
model = {}
last = {}


def compare(name, got, lineno):
    global worst
    want = np.asarray(last[name], dtype=float).ravel()
    got = np.asarray(got, dtype=float)
    scale = max(np.max(np.abs(want)), 1e-12)
    err = np.max(np.abs(got - want)) / scale
    if not np.isfinite(err) or err > worst[0]:
        worst = (err if np.isfinite(err) else float("inf"), "line %d (%s)" % (lineno, name))


for lineno, line in enumerate(open(sys.argv[2]), 1):
    f = line.split()
    if not f:
        continue
    op, v = f[0], [float(x) for x in f[1:]]
    if op == "init6d":
        t, lat, lon, vlat, vlon = v
        model = dict(t=t, x=np.array([lon, lat, 0, 0, vlat, vlon]), P=t * np.eye(6),
                     R=1000 * t * np.eye(4), A=transition(6, 2, t), Q=process_noise(6, 2, t), H=hmat(4, 6))
    elif op == "p6":
        model["x"] = model["A"] @ model["x"]
        model["P"] = model["A"] @ model["P"] @ model["A"].T + model["Q"]
        last = dict(x=model["x"], P=model["P"])
    elif op == "u6":
        z = np.array(v)
        H, P, x = model["H"], model["P"], model["x"]
        S = H @ P @ H.T + model["R"]
        K = P @ H.T @ np.linalg.pinv(S)
        model["x"] = x + K @ (z - H @ x)
        model["P"] = (np.eye(6) - K @ H) @ P
        last = dict(x=model["x"], P=model["P"])
    elif op == "eng":
        model = dict(x=np.array(v[:9]), P=np.array(v[9:]).reshape(9, 9), Q=np.zeros((9, 9)), H=hmat(3, 9))
    elif op == "mcu":
        t, z = v[0], np.array(v[1:4])
        A, Q, H = transition(9, 3, t), process_noise(9, 3, t), model["H"]
        x = A @ model["x"]
        P = A @ model["P"] @ A.T + Q
        R = 2000 * t * np.eye(3)
        S = H @ P @ H.T + R
        K = P @ H.T @ np.linalg.inv(S)
        model.update(x=x + K @ (z - H @ x), P=(np.eye(9) - K @ H) @ P, Q=Q)
        last = dict(x=model["x"], P=model["P"], R=R)
    elif op == "mcupred":
        A = transition(9, 3, v[0])
        model["x"] = A @ model["x"]
        model["P"] = A @ model["P"] @ A.T + model["Q"]
        last = dict(x=model["x"], P=model["P"])
    elif op == "mcupos":
        last = dict(pos=(transition(9, 3, v[0]) @ model["x"])[:3], x=model["x"])
    elif op == "trkpred":
        t = v[0]
        A, Q, H = transition(9, 3, t), process_noise(9, 3, t), model["H"]
        x = A @ model["x"]
        P = A @ model["P"] @ A.T + Q
        S = H @ P @ H.T + t * np.eye(3)
        Sinv = np.linalg.inv(S)
        K = P @ H.T @ Sinv
        model.update(x=x, P=P, K=K, S=S)
        last = dict(x=x, P=P, S=S, Sinv=Sinv, K=K, KT=K.T, Hx=H @ x)
    elif op == "pda":
        # Probabilistic data association: contacts (b_j, v_j) -> v, Psi, x, P.
        count = int(v[0])
        c = np.array(v[1:1 + 4 * count]).reshape(count, 4)
        beta, inno = c[:, 0], c[:, 1:]
        B = beta.sum()
        nu = beta @ inno
        psi = (beta[:, None, None] * np.einsum("ja,jb->jab", inno, inno)).sum(axis=0) - np.outer(nu, nu)
        K, S, P = model["K"], model["S"], model["P"]
        model["x"] = model["x"] + K @ nu
        model["P"] = (1 - B) * P + B * (P - K @ S @ K.T) + K @ psi @ K.T
        last = dict(x=model["x"], P=model["P"])
    elif op == "trkupd":
        model["x"] = model["x"] + model["K"] @ np.array(v)
        last = dict(x=model["x"])
    else:
        compare(op, v, lineno)

print("%.3g %s" % worst)
