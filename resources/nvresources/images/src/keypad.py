#!/usr/bin/env python3
"""Writes the on-screen keypad's four pictures (landscape and portrait, each
with the first and the second character set) as SVG beside this file.

The keys are read from the table kKeys of app/mainframe/KeyPadDlg.cpp, so a
key drawn here lies exactly where the dialog takes a tap for it. Key
rectangles there are design pixels of the dialog's client area; the picture
is drawn from the bottom of the 20-pixel header, at two screen pixels a
design pixel.

usage: keypad.py KeyPadDlg.cpp OUTPUT_FOLDER
"""
import re
import sys
from xml.sax.saxutils import escape

HEADER = 20  # design pixels above the picture
SCALE = 2    # screen pixels a design pixel
CLIENT = {"landscape": (320, 240), "portrait": (240, 320)}

KEY = re.compile(r"\{L'((?:\\.|[^'\\]))', L'((?:\\.|[^'\\]))', \{([0-9, ]+)\}, \{([0-9, ]+)\}\}")


def unescape(c):
    return c[1] if c.startswith("\\") else c


def read_keys(source):
    text = open(source, encoding="utf-8").read()
    table = text[text.index("kKeys["):]
    table = table[:table.index("};")]
    keys = []
    for first, second, landscape, portrait in KEY.findall(table):
        keys.append({
            "first": unescape(first),
            "second": unescape(second),
            "landscape": [int(v) for v in landscape.split(",")],
            "portrait": [int(v) for v in portrait.split(",")],
        })
    if len(keys) != 48:
        sys.exit(f"{source}: expected 48 keys in kKeys, found {len(keys)}")
    return keys


def picture(keys, layout, second):
    width, height = CLIENT[layout]
    height -= HEADER
    face = "#dbe8f7" if second else "#f7f8f9"
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width * SCALE}" height="{height * SCALE}" '
        f'viewBox="0 0 {width} {height}">',
        f"  <!-- Made by keypad.py from the key table of KeyPadDlg.cpp: {layout}, "
        f"{'second' if second else 'first'} character set. -->",
        '  <defs><linearGradient id="face" x1="0" y1="0" x2="0" y2="1">'
        f'<stop offset="0" stop-color="{face}"/><stop offset="1" stop-color="#c9d0d6"/></linearGradient></defs>',
    ]
    for key in keys:
        x, y, w, h = key[layout]
        y -= HEADER
        label = key["second" if second else "first"]
        size = 12
        if label == " ":
            label, size = "space", 8
        out.append(
            f'  <rect x="{x + 0.5}" y="{y + 0.5}" width="{w - 1}" height="{h - 1}" rx="3" '
            'fill="url(#face)" stroke="#7d8891" stroke-width="1"/>')
        out.append(
            f'  <text x="{x + w / 2}" y="{y + h / 2 + size * 0.36:.2f}" font-family="DejaVu Sans" '
            f'font-weight="bold" font-size="{size}" text-anchor="middle" fill="#222a31">{escape(label)}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    keys = read_keys(sys.argv[1])
    for layout in ("landscape", "portrait"):
        for second in (False, True):
            name = f"{sys.argv[2]}/keypad_{layout}{'_shift' if second else ''}.svg"
            with open(name, "w", encoding="utf-8") as f:
                f.write(picture(keys, layout, second))


if __name__ == "__main__":
    main()
