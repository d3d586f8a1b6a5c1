#!/usr/bin/env python3
"""Writes the map mark of the 3D view's orbit centre (24-bit BMP) into
../../bitmaps/: a red ring with a cross through its middle on white, the
map's marker background. orbit_centre_mark.bmp is 16 pixels square, the
_legacy_hd picture 32 for screens that ask for the older, doubled pictures.
Run: python3 orbit_mark.py (from any folder)."""
import os

import bmpfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "bitmaps")

WHITE = (255, 255, 255)
RED = (200, 30, 30)
DARK = (60, 60, 60)


def write_bmp(name, width, height, pixel):
    bmpfile.write_bmp(os.path.join(OUT, name), width, height, pixel)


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
