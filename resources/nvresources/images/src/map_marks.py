#!/usr/bin/env python3
"""Writes the map's marks of the figure tools, of two-solution
intersections and of an alignment element's start and end (24-bit BMPs) into
../../bitmaps/, on white, the map's marker background. Each is 16 pixels
square; the intersection's and the element's marks also at 32 (_legacy_hd)
for screens that ask for the older, doubled pictures, as are the first and
second point marks, doubled from their 16-pixel pictures.
Run: python3 map_marks.py (from any folder)."""
import os

import bmpfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "bitmaps")

WHITE = (255, 255, 255)
BLUE = (29, 79, 145)
RED = (200, 30, 30)
ORANGE = (230, 120, 0)
GREEN = (30, 130, 60)
DARK = (60, 60, 60)


def write(name, side, pixel):
    bmpfile.write_bmp(os.path.join(OUT, name), side, side, pixel)


def square_node(colour, ring=None):
    """A figure's node: a filled square; the active figure's open end has a ring round it."""
    def pixel(x, y):
        dx, dy = abs(x - 7.5), abs(y - 7.5)
        if dx <= 2.5 and dy <= 2.5:
            return colour
        if ring and 5.0 <= max(dx, dy) <= 6.5:
            return ring
        return WHITE
    return pixel


def round_node(colour, dot):
    """A node on an arc: a ring, with a dot for the middle point of a three-point arc."""
    def pixel(x, y):
        d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
        if 3.6 <= d <= 5.4:
            return colour
        if dot and d <= 1.6:
            return colour
        return WHITE
    return pixel


def diamond_node(colour):
    """A node of a spline: a filled diamond."""
    def pixel(x, y):
        return colour if abs(x - 7.5) + abs(y - 7.5) <= 5.0 else WHITE
    return pixel


def solution(side):
    """One of two intersection solutions: a ring with a cross."""
    k = side / 16.0
    c = (side - 1) / 2.0

    def pixel(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        if 5.2 * k <= d <= 7.0 * k:
            return ORANGE
        if abs(abs(x - c) - abs(y - c)) <= 0.7 * k and d <= 4.6 * k:
            return DARK
        return WHITE
    return pixel


def element_start(side):
    """The start of an element: a ring with a dot, open to the line's way on."""
    k = side / 16.0
    c = (side - 1) / 2.0

    def pixel(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        if 4.8 * k <= d <= 6.6 * k:
            return BLUE
        if d <= 2.2 * k:
            return BLUE
        return WHITE
    return pixel


def element_end(side):
    """The end of an element: a ring round a filled square."""
    k = side / 16.0
    c = (side - 1) / 2.0

    def pixel(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        if 4.8 * k <= d <= 6.6 * k:
            return RED
        if max(abs(x - c), abs(y - c)) <= 2.2 * k:
            return RED
        return WHITE
    return pixel


def read_bmp(name):
    """The pixels of a bottom-up 24-bit BMP of this folder's output, rows from the top."""
    import struct
    data = open(os.path.join(OUT, name), "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    row = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        base = offset + y * row
        rows.append([tuple(reversed(data[base + 3 * x:base + 3 * x + 3])) for x in range(width)])
    return width, height, rows


def doubled(name, out):
    """A 16-pixel mark at 32 pixels, each pixel made four."""
    width, height, rows = read_bmp(name)
    write(out, 2 * width, lambda x, y: rows[y // 2][x // 2])


write("figure_node.bmp", 16, square_node(BLUE))
write("figure_end.bmp", 16, square_node(RED, ring=RED))
write("figure_arc_node.bmp", 16, round_node(GREEN, dot=False))
write("figure_arc_middle.bmp", 16, round_node(GREEN, dot=True))
write("figure_spline_node.bmp", 16, diamond_node(ORANGE))
write("intersection_solution.bmp", 16, solution(16))
write("intersection_solution_legacy_hd.bmp", 32, solution(32))
write("element_start.bmp", 16, element_start(16))
write("element_start_legacy_hd.bmp", 32, element_start(32))
write("element_end.bmp", 16, element_end(16))
write("element_end_legacy_hd.bmp", 32, element_end(32))
doubled("first_point.bmp", "first_point_legacy_hd.bmp")
doubled("second_point.bmp", "second_point_legacy_hd.bmp")
