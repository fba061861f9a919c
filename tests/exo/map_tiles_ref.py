"""Web-map tile indices from pyproj's Web Mercator (EPSG:3857).

Reads lines "lat lon zoom" from stdin and prints "x y margin" per line: the
tile column and row holding the point at integer zoom z, and how far (in
tiles) the point lies from the nearest tile border.
"""
import math
import sys

from pyproj import Transformer

R = 6378137.0
to_merc = Transformer.from_crs("EPSG:4326", "EPSG:3857", always_xy=True)
for line in sys.stdin:
    parts = line.split()
    if len(parts) != 3:
        continue
    lat, lon, z = float(parts[0]), float(parts[1]), int(parts[2])
    X, Y = to_merc.transform(lon, lat)
    size = 2.0 * math.pi * R / (2 ** z)
    fx = (X + math.pi * R) / size
    fy = (math.pi * R - Y) / size
    x, y = math.floor(fx), math.floor(fy)
    margin = min(fx - x, x + 1 - fx, fy - y, y + 1 - fy)
    print(x, y, repr(margin))
