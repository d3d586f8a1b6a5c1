#!/usr/bin/env python3
"""Writes the map mark of the 3D view's orbit centre (24-bit BMP) into
../../bitmaps/: a red ring with a cross through its middle on white, the
map's marker background. orbit_centre_mark.bmp is 16 pixels square, the
_legacy_hd picture 32 for screens that ask for the older, doubled pictures.
Run: python3 orbit_mark.py (from any folder)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "bitmaps")

WHITE = (255, 255, 255)
RED = (200, 30, 30)
DARK = (60, 60, 60)


def write_bmp(name, width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - width * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + info + data)


def mark(side):
    k = side / 16.0
    c = (side - 1) / 2.0

    def pixel(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        if 5.0 * k <= d <= 6.9 * k:
            return RED
        if (abs(x - c) <= 0.5 * k or abs(y - c) <= 0.5 * k) and d <= 4.6 * k:
            return DARK
        return WHITE

    return pixel


write_bmp("orbit_centre_mark.bmp", 16, 16, mark(16))
write_bmp("orbit_centre_mark_legacy_hd.bmp", 32, 32, mark(32))
