#!/usr/bin/env python3
"""Draws the two logo pictures compiled into the program.

    tovix.png                 the product picture: a signal emblem and the word "ToVIX"
    zel_logo_only_blue.png    the emblem alone, in one blue

Every shape is a stroke or a disc given by its distance field, so the edges are
antialiased without a font or a drawing library.  Run it from anywhere:
    /usr/bin/python3 resources/images/make_logos.py
"""
import math
import os
import struct
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

BLUE = (0x1F, 0x5F, 0xA8)
NAVY = (0x1B, 0x2F, 0x4B)
WHITE = (0xFF, 0xFF, 0xFF)


class Canvas:
    """RGBA picture, premultiplied while drawing, transparent at start."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        ys, xs = np.mgrid[0:height, 0:width]
        self.x = xs + 0.5
        self.y = ys + 0.5
        self.rgb = np.zeros((height, width, 3))
        self.a = np.zeros((height, width))

    def paint(self, coverage, colour):
        c = np.clip(coverage, 0.0, 1.0)
        col = np.array(colour, dtype=float) / 255.0
        self.rgb = self.rgb * (1.0 - c[..., None]) + col * c[..., None]
        self.a = self.a * (1.0 - c) + c

    # Coverage of a shape from its signed distance (negative inside).
    @staticmethod
    def cover(distance):
        return np.clip(0.5 - distance, 0.0, 1.0)

    def segment_distance(self, x0, y0, x1, y1):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = np.clip(((self.x - x0) * dx + (self.y - y0) * dy) / length2, 0.0, 1.0)
        return np.hypot(self.x - (x0 + t * dx), self.y - (y0 + t * dy))

    def stroke(self, points, width, colour, square=False):
        d = np.full((self.h, self.w), np.inf)
        for (x0, y0), (x1, y1) in zip(points[:-1], points[1:]):
            d = np.minimum(d, self.segment_distance(x0, y0, x1, y1))
        self.paint(self.cover(d - width / 2.0), colour)

    def box(self, x0, y0, x1, y1, colour, radius=0.0):
        # Rounded rectangle.
        cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius
        qx = np.abs(self.x - cx) - hx
        qy = np.abs(self.y - cy) - hy
        outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
        inside = np.minimum(np.maximum(qx, qy), 0.0)
        self.paint(self.cover(outside + inside - radius), colour)

    def disc(self, cx, cy, r, colour):
        self.paint(self.cover(np.hypot(self.x - cx, self.y - cy) - r), colour)

    def ring(self, cx, cy, r, width, colour):
        d = np.abs(np.hypot(self.x - cx, self.y - cy) - r) - width / 2.0
        self.paint(self.cover(d), colour)

    def save(self, path):
        alpha = np.clip(self.a, 0.0, 1.0)
        # Straight (not premultiplied) colour, as PNG stores it.
        straight = np.where(alpha[..., None] > 0, self.rgb / np.maximum(alpha, 1e-9)[..., None], 0.0)
        pixels = np.dstack([np.clip(straight, 0.0, 1.0), alpha])
        data = np.round(pixels * 255.0).astype(np.uint8)
        raw = b"".join(b"\x00" + data[row].tobytes() for row in range(self.h))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def emblem(canvas, cx, cy, r, fill, line):
    """A disc with one and a half periods of a damped sine wave: a signal."""
    canvas.disc(cx, cy, r, fill)
    wave = []
    for k in range(145):
        t = k / 144.0
        envelope = 1.0 - 0.45 * t
        wave.append((cx - 0.64 * r + 1.28 * r * t, cy - 0.42 * r * envelope * math.sin(3.0 * math.pi * t)))
    canvas.stroke(wave, 0.13 * r, line)


def word(canvas, x, top, height, colour):
    """The letters T o V I X as strokes; returns the right edge."""
    s = height / 100.0
    pen = 15.0 * s
    bottom = top + height
    # T
    canvas.stroke([(x, top + pen / 2), (x + 62 * s, top + pen / 2)], pen, colour)
    canvas.stroke([(x + 31 * s, top + pen / 2), (x + 31 * s, bottom - pen / 2)], pen, colour)
    x += 62 * s + 10 * s
    # o (lower case: a ring on the baseline)
    ro = 24 * s
    canvas.ring(x + ro + pen / 2, bottom - ro - pen / 2, ro, pen, colour)
    x += 2 * ro + pen + 12 * s
    # V
    canvas.stroke([(x + pen / 2, top + pen / 2), (x + 32 * s, bottom - pen / 2), (x + 64 * s - pen / 2, top + pen / 2)],
                  pen, colour)
    x += 64 * s + 12 * s
    # I
    canvas.stroke([(x + pen / 2, top + pen / 2), (x + pen / 2, bottom - pen / 2)], pen, colour)
    x += pen + 12 * s
    # X
    canvas.stroke([(x + pen / 2, top + pen / 2), (x + 62 * s - pen / 2, bottom - pen / 2)], pen, colour)
    canvas.stroke([(x + 62 * s - pen / 2, top + pen / 2), (x + pen / 2, bottom - pen / 2)], pen, colour)
    return x + 62 * s


def main():
    # Product picture: emblem and word, transparent background.
    product = Canvas(600, 200)
    emblem(product, 100, 100, 78, BLUE, WHITE)
    right = word(product, 205, 52, 96, NAVY)
    assert right < 590, right
    product.save(os.path.join(HERE, "tovix.png"))

    # The emblem alone in blue: a ring around the signal.
    mark = Canvas(256, 256)
    mark.ring(128, 128, 112, 14, BLUE)
    emblem(mark, 128, 128, 92, BLUE, WHITE)
    mark.save(os.path.join(HERE, "zel_logo_only_blue.png"))


if __name__ == "__main__":
    main()
