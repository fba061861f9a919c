#!/usr/bin/env python3
"""Draws the four marker pictures of the GPS map views (24 x 24 pixels,
RGBA): a filled disc with a darker rim, anti-aliased over 1 pixel.

    dot_cur_active.png    current position while the fix is valid (red)
    dot_cur_inactive.png  current position without a valid fix (grey)
    dot_pri.png           first marker layer (blue)
    dot_post.png          second marker layer (green)
"""
import math
import os
import struct
import zlib

SIZE = 24
MARKERS = {
    "dot_cur_active.png": ((220, 30, 30), (120, 0, 0)),
    "dot_cur_inactive.png": ((150, 150, 150), (70, 70, 70)),
    "dot_pri.png": ((43, 49, 129), (10, 15, 70)),
    "dot_post.png": ((30, 160, 60), (0, 80, 20)),
}


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def disc(fill, rim):
    c = (SIZE - 1) / 2.0
    outer, inner = SIZE / 2.0 - 1.0, SIZE / 2.0 - 3.5
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            r = math.hypot(x - c, y - c)
            alpha = max(0.0, min(1.0, outer - r + 0.5))
            colour = fill if r <= inner else rim
            row += [colour[0], colour[1], colour[2], int(round(255 * alpha))]
        rows.append(row)
    return png(SIZE, SIZE, rows)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (fill, rim) in MARKERS.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(disc(fill, rim))
