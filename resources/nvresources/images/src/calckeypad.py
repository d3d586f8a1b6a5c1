#!/usr/bin/env python3
"""Writes the calculator keypad's four pictures (landscape and portrait, each
with the first and the shift page) as SVG beside this file.

The keys are read from the table kKeys of app/cogo/CalculatorDlg.cpp, so a
key drawn here lies exactly where the calculator takes a tap for it. Key
rectangles there are design pixels of the dialog's client area; the picture
is drawn from (5, 23) in landscape and (1, 27) in portrait, at two screen
pixels a design pixel.

usage: calckeypad.py CalculatorDlg.cpp OUTPUT_FOLDER
"""
import re
import sys
from xml.sax.saxutils import escape

SCALE = 2  # screen pixels a design pixel
ORIGIN = {"landscape": (5, 23), "portrait": (1, 27)}

KEY = re.compile(r'\{(\d+), L"((?:\\.|[^"\\])*)", L"((?:\\.|[^"\\])*)", \{([0-9, ]+)\}, \{([0-9, ]+)\}\}')


def unescape(text):
    return re.sub(r"\\u([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)


def read_keys(source):
    text = open(source, encoding="utf-8").read()
    table = text[text.index("::kKeys[40]"):]
    table = table[:table.index("};")]
    keys = []
    for code, first, second, landscape, portrait in KEY.findall(table):
        keys.append({
            "code": int(code),
            "first": unescape(first),
            "second": unescape(second),
            "landscape": [int(v) for v in landscape.split(",")],
            "portrait": [int(v) for v in portrait.split(",")],
        })
    if len(keys) != 40:
        sys.exit(f"{source}: expected 40 keys in kKeys, found {len(keys)}")
    return keys


def picture(keys, layout, shift):
    ox, oy = ORIGIN[layout]
    width = max(k[layout][0] + k[layout][2] for k in keys) - ox + 1
    height = max(k[layout][1] + k[layout][3] for k in keys) - oy + 1
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width * SCALE}" height="{height * SCALE}" '
        f'viewBox="0 0 {width} {height}">',
        f"  <!-- Made by calckeypad.py from the key table of CalculatorDlg.cpp: {layout}, "
        f"{'shift' if shift else 'first'} page. -->",
        '  <defs>'
        '<linearGradient id="face" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#f7f8f9"/><stop offset="1" stop-color="#c9d0d6"/></linearGradient>'
        '<linearGradient id="second" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#fff1d6"/><stop offset="1" stop-color="#f0c46a"/></linearGradient>'
        '</defs>',
    ]
    for key in keys:
        x, y, w, h = key[layout]
        x -= ox
        y -= oy
        label = key["second" if shift else "first"]
        has_second = key["second"] != key["first"]
        fill = "url(#second)" if shift and has_second else "url(#face)"
        size = 10 if len(label) <= 3 else 8
        if layout == "portrait":
            size -= 1
        out.append(
            f'  <rect x="{x + 0.5}" y="{y + 0.5}" width="{w - 1}" height="{h - 1}" rx="3" '
            f'fill="{fill}" stroke="#7d8891" stroke-width="1"/>')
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
        for shift in (False, True):
            name = f"{sys.argv[2]}/calc_keypad_{layout}{'_shift' if shift else ''}.svg"
            with open(name, "w", encoding="utf-8") as f:
                f.write(picture(keys, layout, shift))


if __name__ == "__main__":
    main()
