"""Registration of a street map under a polar plot, with the map modelled
as a Web-Mercator camera (EPSG:3857 through pyproj).

Reads sequences from stdin: lines "W H" (widget size) start a sequence,
"recenter lat lon zoom", "bearingOfMap deg" and "panMap dx dy zoom" are the
map calls in order, and "K lat lon kx ky" ends it: the sonar position and
the widget pixel where the plot draws it.  Prints the pixel error of each
sequence: the distance between kx, ky and where the camera shows the sonar.

The camera: a centre (Mercator metres), a zoom level (256 * 2^zoom pixels
around the world) and a bearing (the compass direction of the widget's up,
clockwise).  panMap moves the centre to the point under the widget pixel
(W/2 + dx, H/2 + dy), then takes the new zoom around the centre.
"""
import math
import sys

from pyproj import Transformer

R = 6378137.0
fwd = Transformer.from_crs("EPSG:4326", "EPSG:3857", always_xy=True)


def mpp(zoom):
    return 2.0 * math.pi * R / (256.0 * 2.0 ** zoom)


def screen_to_world(sx, sy, bearing, zoom):
    b = math.radians(bearing)
    east = sx * math.cos(b) - sy * math.sin(b)
    north = -sx * math.sin(b) - sy * math.cos(b)
    return east * mpp(zoom), north * mpp(zoom)


def world_to_screen(de, dn, bearing, zoom):
    b = math.radians(bearing)
    e, n = de / mpp(zoom), dn / mpp(zoom)
    # Inverse of the rotation above.
    sx = e * math.cos(b) - n * math.sin(b)
    sy = -e * math.sin(b) - n * math.cos(b)
    return sx, sy


cx = cy = 0.0
zoom = 10.0
bearing = 0.0
W = H = 0
for line in sys.stdin:
    p = line.split()
    if not p:
        continue
    if len(p) == 2 and p[0][0].isdigit():
        W, H = int(p[0]), int(p[1])
        cx = cy = 0.0
        zoom, bearing = 10.0, 0.0
    elif p[0] == "recenter":
        cx, cy = fwd.transform(float(p[2]), float(p[1]))
        zoom = float(p[3])
    elif p[0] == "bearingOfMap":
        bearing = float(p[1])
    elif p[0] == "panMap":
        de, dn = screen_to_world(float(p[1]), float(p[2]), bearing, zoom)
        cx, cy = cx + de, cy + dn
        zoom = float(p[3])
    elif p[0] == "K":
        X, Y = fwd.transform(float(p[2]), float(p[1]))
        sx, sy = world_to_screen(X - cx, Y - cy, bearing, zoom)
        px, py = W / 2 + sx, H / 2 + sy
        print(math.hypot(px - float(p[3]), py - float(p[4])))
