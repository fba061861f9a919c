# Reference of the localisation's Kalman filter, in float64: constant-
# acceleration model of 18 states per target (A, H, Q, R as the module
# builds them from dt), states 0.1 and P = 10 I at the start, the first
# frame's measurement copied into the first six states, then predict and
# update every frame.
# Mode "track": arguments data file (float32: frames x targets x 6
# measurements, then frames x targets x 6 module outputs), frames, targets,
# dt.  Prints the largest difference per frame relative to the largest
# reference value of that frame.
# Mode "dare": argument dt.  Prints the steady-state gain K (18 x 6, row by
# row) from scipy.linalg.solve_discrete_are(A.T, H.T, Q, R).
import sys
import numpy as np
from scipy import linalg

N, M = 18, 6


def model(dt):
    A = np.eye(N)
    for i in range(12):
        A[i, i + 6] = dt
    for i in range(6):
        A[i, i + 12] = dt * dt / 2.0
    H = np.zeros((M, N))
    H[:, :M] = np.eye(M)
    Q = np.zeros((N, N))
    for c in range(M):
        p, v, a = c, c + 6, c + 12
        Q[p, p] = dt ** 4 / 4.0
        Q[p, v] = Q[v, p] = dt ** 3 / 2.0
        Q[p, a] = Q[a, p] = dt ** 2 / 2.0
        Q[v, v] = dt ** 2 / 2.0
        Q[v, a] = Q[a, v] = dt
        Q[a, a] = 1.0
    return A, H, Q, np.eye(M)


if sys.argv[1] == "dare":
    A, H, Q, R = model(float(sys.argv[2]))
    P = linalg.solve_discrete_are(A.T, H.T, Q, R)
    K = P @ H.T @ np.linalg.inv(H @ P @ H.T + R)
    print(" ".join("%.9e" % k for k in K.ravel()))
    sys.exit(0)

path, frames, targets, dt = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
A, H, Q, R = model(dt)
data = np.fromfile(path, dtype=np.float32).astype(np.float64)
z = data[:frames * targets * M].reshape(frames, targets, M)
out = data[frames * targets * M:].reshape(frames, targets, M)
x = np.full((targets, N), 0.1)
P = np.array([10.0 * np.eye(N)] * targets)
x[:, :M] = z[0]
worst = 0.0
for f in range(frames):
    ref = np.zeros((targets, M))
    for t in range(targets):
        xt = A @ x[t]
        Pt = A @ P[t] @ A.T + Q
        S = H @ Pt @ H.T + R
        K = Pt @ H.T @ np.linalg.pinv(S)
        xt = xt + K @ (z[f, t] - H @ xt)
        Pt = (np.eye(N) - K @ H) @ Pt
        x[t], P[t] = xt, Pt
        ref[t] = xt[:M]
    worst = max(worst, np.max(np.abs(out[f] - ref)) / np.max(np.abs(ref)))
print("%.3e" % worst)
