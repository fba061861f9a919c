#!/usr/bin/env python3
"""Writes offline map tiles of one colour around a position, as
<folder>/<zoom>/<x>/<y>.png (256 x 256 pixels, a one-pixel darker border).

    make_test_tiles.py <folder> <#rrggbb> <lon> <lat>

The tile numbers come from the position's Web-Mercator coordinates
(pyproj, EPSG:4326 to EPSG:3857): zooms 10 to 14, five tiles each way.
"""
import os
import struct
import sys
import zlib

from pyproj import Transformer

HALF_WORLD = 20037508.342789244  # m, half the Web-Mercator extent
SIZE = 256


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def tile_image(colour):
    dark = bytes(c // 2 for c in colour)
    fill = bytes(colour)
    edge = dark * SIZE
    inner = dark + fill * (SIZE - 2) + dark
    return png([edge] + [inner] * (SIZE - 2) + [edge])


def main():
    folder, colour_text, lon, lat = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    colour = [int(colour_text[i:i + 2], 16) for i in (1, 3, 5)]
    x_m, y_m = Transformer.from_crs("EPSG:4326", "EPSG:3857", always_xy=True).transform(lon, lat)
    image = tile_image(colour)
    count = 0
    for zoom in range(10, 15):
        n = 2 ** zoom
        x0 = int((x_m + HALF_WORLD) / (2 * HALF_WORLD) * n)
        y0 = int((HALF_WORLD - y_m) / (2 * HALF_WORLD) * n)
        for x in range(max(0, x0 - 5), min(n, x0 + 6)):
            os.makedirs(os.path.join(folder, str(zoom), str(x)), exist_ok=True)
            for y in range(max(0, y0 - 5), min(n, y0 + 6)):
                with open(os.path.join(folder, str(zoom), str(x), "%d.png" % y), "wb") as f:
                    f.write(image)
                count += 1
    print("%d tiles" % count)


if __name__ == "__main__":
    main()
