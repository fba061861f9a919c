# Steering snapping of the transmit beamformer, in exact arithmetic: a
# direction moved on the dial is truncated toward zero to a multiple of the
# resolution; after the resolution changed it goes to the nearest multiple,
# halves away from zero.  Prints "r v toward_zero nearest" per line for
# r = 1 ... 20 and v = -90 ... 90.
from fractions import Fraction
import math


def toward_zero(v, r):
    return math.trunc(Fraction(v, r)) * r


def nearest(v, r):
    q = Fraction(v, r)
    half = Fraction(1, 2)
    return r * math.trunc(q - half if v < 0 else q + half)


for r in range(1, 21):
    for v in range(-90, 91):
        print(r, v, toward_zero(v, r), nearest(v, r))
