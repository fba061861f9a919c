#!/usr/bin/env python3
"""Draws the default background picture of the track scene compiled into the
plotter: a 300 x 300 sea chart (deep water in the south, shallows and a
coast in the north, depth contours every 40 pixels).  The track scene
stretches it over its 3000 m x 3000 m grid.  Run it from anywhere:
    /usr/bin/python3 plotter/track_scene/make_tracking_pic.py
"""
import os
import struct
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
N = 300


def write_png(path, rgb):
    h, w, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].astype(np.uint8).tobytes() for y in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


ys, xs = np.mgrid[0:N, 0:N].astype(float)
# Depth grows towards the south; the coast line bends with x.
coast = 40 + 18 * np.sin(xs / 47.0) + 10 * np.sin(xs / 13.0 + 1.0)
depth = np.clip((ys - coast) / (N - coast), 0.0, 1.0)
shallow = np.array([178, 214, 230], dtype=float)
deep = np.array([70, 120, 170], dtype=float)
rgb = shallow + (deep - shallow) * depth[..., None]
# Depth contours, quantised so the picture stays small.
band = np.floor(depth * 8)
edge = np.zeros_like(band, dtype=bool)
edge[1:, :] |= band[1:, :] != band[:-1, :]
rgb[edge & (depth > 0)] = [110, 150, 190]
land = ys < coast
rgb[land] = [222, 210, 170]
rgb = np.round(rgb / 4) * 4
write_png(os.path.join(HERE, "default_tracking_pic.png"), rgb)
