#!/usr/bin/python3
"""Standard Web-Mercator (slippy map) tile indices, for the start-tile test.

Written independently of the window's code: double precision throughout and
the asinh form of the Mercator ordinate.  Prints one C++ table row per case:
{latitude, longitude, zoom, x, y}.
"""
import math

CASES = [
    (0.0, 0.0, 13),
    (43.323293, 5.122765, 13),
    (54.3233, 10.1228, 15),
    (-33.8688, 151.2093, 12),
    (60.1699, 24.9384, 10),
    (-70.5, -120.25, 7),
    (51.4779, -0.0015, 17),
    (1.0, 1.0, 0),
    (85.0, 179.5, 20),
    (85.0511, 0.0, 20),
    (85.051, 10.0, 18),
    (0.0, 180.0, 13),
    (-71.509637, 45.625054, 19),
    (-75.925209, -137.795389, 20),
    (-78.898609, -59.140907, 20),
]


def tile(lat, lon, zoom):
    n = 2.0 ** zoom
    x = int(math.floor((lon + 180.0) / 360.0 * n))
    y = int(math.floor((1.0 - math.asinh(math.tan(math.radians(lat))) / math.pi) / 2.0 * n))
    return min(max(x, 0), int(n) - 1), min(max(y, 0), int(n) - 1)


for lat, lon, zoom in CASES:
    x, y = tile(lat, lon, zoom)
    print("    {%r, %r, %d, %d, %d}," % (lat, lon, zoom, x, y))
