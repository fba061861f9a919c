# Double-precision model of the GPS module's smoothing on a fix that moves
# north at a constant rate: predictions every fast tick, corrections by the
# position once a second.  Arguments: this folder, sample rate, frame shift,
# seconds, latitude rate (degrees per second), start latitude, start
# longitude, filter start latitude and longitude.  Prints the speed (km/h), the course
# (degrees) and the filtered latitude after the last frame.
import sys
import numpy as np

sys.path.insert(0, sys.argv[1])
from kalman_model import process_noise, transition  # noqa: E402

fs, F, seconds, rate, lat0, lon0, init_lat, init_lon = map(float, sys.argv[2:10])
F = int(F)
T = 0.1

A, Q = transition(6, 2, T), process_noise(6, 2, T)
H, R = np.eye(2, 6), 1000 * T * np.eye(2)
x, P = np.array([init_lon, init_lat, 0, 0, 0, 0.0]), T * np.eye(6)
fps = fs / F
fast = slow = 0
speed = course = 0.0
for frame in range(int(seconds * fps)):
    # The device's fix as the test sets it before the frame (float32 as the getters give).
    lat = np.float32(lat0 + rate * (frame * F // int(fs)))
    lon = np.float32(lon0)
    if fast >= np.float32(fps) / 10:
        phi, dl, dp = np.radians(x[1]), np.radians(x[2]), np.radians(x[3])
        a = np.sin(dp / 2) ** 2 + np.cos(phi) ** 2 * np.sin(dl / 2) ** 2
        speed = 2 * np.arctan2(np.sqrt(a), np.sqrt(1 - a)) * 6378.137 * 3600
        course = 0.0 if dp == 0 else np.degrees(np.arctan2(dl, dp)) % 360
        x = A @ x
        P = A @ P @ A.T + Q
        fast = 0
    if slow >= np.float32(fps):
        z = np.array([lon, lat], dtype=float)
        S = H @ P @ H.T + R
        K = P @ H.T @ np.linalg.pinv(S)
        x = x + K @ (z - H @ x)
        P = (np.eye(6) - K @ H) @ P
        slow = 0
    fast += 1
    slow += 1
print("%.9g %.9g %.9g" % (speed, course, x[1]))
