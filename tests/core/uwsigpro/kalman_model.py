# The constant-acceleration model of the underwater Kalman filters, shared by
# the reference scripts of this folder: a state of s axes with one block of
# s entries per order (position, velocity, acceleration).
import numpy as np


def transition(n, s, t):
    a = np.zeros((n, n))
    for i in range(n):
        for j in range(n):
            d = j - i
            a[i, j] = 1.0 if d == 0 else t if d == s else t * t / 2 if d == 2 * s else 0.0
    return a


def process_noise(n, s, t):
    g = [t * t / 2, t, 1.0]
    q = np.zeros((n, n))
    for i in range(n):
        for j in range(n):
            if i % s == j % s and i // s < 3 and j // s < 3:
                q[i, j] = g[i // s] * g[j // s]
    return q
