# A ray in the Munk profile (scipy.integrate.solve_ivp, rtol 1e-10):
#   dr/ds = cos(theta), dz/ds = -sin(theta), dtheta/ds = cos(theta) c'(z) / c(z),
#   dT/ds = 1 / c(z); theta positive upwards, z the depth.
#   ray <dir> z0 theta0_deg range: prints the depth and the travel time where
#   the ray reaches the range.
import sys
import numpy as np
from scipy.integrate import solve_ivp


def c(z):
    eta = (z - 1300.0) / 650.0
    return 1500.0 * (1.0 + 0.00737 * (eta - 1.0 + np.exp(-eta)))


def dc(z):
    eta = (z - 1300.0) / 650.0
    return 1500.0 * 0.00737 * (1.0 - np.exp(-eta)) / 650.0


z0, th0, R = float(sys.argv[3]), np.radians(float(sys.argv[4])), float(sys.argv[5])


def f(s, y):
    r, z, th, T = y
    return [np.cos(th), -np.sin(th), np.cos(th) * dc(z) / c(z), 1.0 / c(z)]


def reach(s, y):
    return y[0] - R


reach.terminal = True
sol = solve_ivp(f, [0, 3 * R], [0.0, z0, th0, 0.0], rtol=1e-10, atol=1e-10, events=reach)
y = sol.y_events[0][0]
print("%.6f %.12f" % (y[1], y[3]))
