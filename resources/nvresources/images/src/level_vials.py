#!/usr/bin/env python3
"""Writes the electronic level's pictures (24-bit BMP) into images/.

The level page combines them with AND: white leaves what lies below visible,
so the vial outlines are drawn dark on white and each bubble is a coloured
disc or bar on white. Geometry in picture pixels: the circular vial is centred
on (58, 58), where a centred 20-pixel bubble drawn at (48, 48) sits; the
length tube lies along y 128..144 and the cross tube along x 128..144.
Run: python3 level_vials.py (from any folder)."""
import os

import bmpfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..")

WHITE = (255, 255, 255)


def write_bmp(name, width, height, pixel):
    bmpfile.write_bmp(os.path.join(OUT, name), width, height, pixel)


def vials(x, y):
    dark = (40, 40, 40)
    grid = (150, 150, 150)
    d = ((x - 58) ** 2 + (y - 58) ** 2) ** 0.5
    if 55.5 <= d <= 57.5:
        return dark
    if abs(d - 18) < 0.7:
        return grid
    if (x in (57, 58) and abs(y - 58) <= 4) or (y in (57, 58) and abs(x - 58) <= 4):
        return grid
    # length tube
    if 8 <= x <= 108 and y in (127, 128, 144, 145):
        return dark
    if x in (7, 8, 108, 109) and 127 <= y <= 145:
        return dark
    if x in (47, 69) and 129 <= y <= 143:
        return grid
    # cross tube
    if 8 <= y <= 108 and x in (127, 128, 144, 145):
        return dark
    if y in (7, 8, 108, 109) and 127 <= x <= 145:
        return dark
    if y in (47, 69) and 129 <= x <= 143:
        return grid
    return WHITE


def disc(colour, w, h):
    def pixel(x, y):
        cx, cy = (w - 1) / 2, (h - 1) / 2
        rx, ry = w / 2 - 0.5, h / 2 - 0.5
        if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
            return colour
        return WHITE
    return pixel


GREEN = (40, 170, 60)
RED = (220, 40, 40)

write_bmp("level_vials.bmp", 150, 150, vials)
write_bmp("level_circle_in.bmp", 20, 20, disc(GREEN, 20, 20))
write_bmp("level_circle_out.bmp", 20, 20, disc(RED, 20, 20))
write_bmp("level_htube_in.bmp", 20, 12, disc(GREEN, 20, 12))
write_bmp("level_htube_out.bmp", 20, 12, disc(RED, 20, 12))
write_bmp("level_vtube_in.bmp", 12, 20, disc(GREEN, 12, 20))
write_bmp("level_vtube_out.bmp", 12, 20, disc(RED, 12, 20))
