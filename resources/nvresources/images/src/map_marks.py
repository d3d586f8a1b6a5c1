#!/usr/bin/env python3
"""Writes the map's marks of the figure tools and of two-solution
intersections (24-bit BMPs) into ../../bitmaps/, on white, the map's marker
background. Each is 16 pixels square; the intersection's solution mark also
at 32 (_legacy_hd) for screens that ask for the older, doubled pictures.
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


write("figure_node.bmp", 16, square_node(BLUE))
write("figure_end.bmp", 16, square_node(RED, ring=RED))
write("figure_arc_node.bmp", 16, round_node(GREEN, dot=False))
write("figure_arc_middle.bmp", 16, round_node(GREEN, dot=True))
write("figure_spline_node.bmp", 16, diamond_node(ORANGE))
write("intersection_solution.bmp", 16, solution(16))
write("intersection_solution_legacy_hd.bmp", 32, solution(32))
