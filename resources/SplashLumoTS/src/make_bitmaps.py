#!/usr/bin/env python3
"""Remakes the splash pictures (../landscape.bmp, ../portrait.bmp) from the
SVG sources beside this script: drawn by rsvg-convert, read back as PPM and
written as 8-bit bitmaps with a palette of the 256 most used colours, every
pixel taking its nearest palette colour. Needs rsvg-convert and a PNG to PPM
converter (`convert FILE.png ppm:-`). Commit what it writes."""
import os, struct, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))

def ppm(png):
    data = subprocess.run(["convert", png, "ppm:-"], check=True, capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P6" and fields[3] == b"255"
    w, h = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + w * h * 3]
    return w, h, [tuple(pixels[i:i + 3]) for i in range(0, len(pixels), 3)]

def quantise(pixels):
    counts = {}
    for p in pixels:
        key = (p[0] >> 2, p[1] >> 2, p[2] >> 2)
        counts[key] = counts.get(key, 0) + 1
    top = sorted(counts, key=lambda k: -counts[k])[:256]
    palette = [((r << 2) | (r >> 4), (g << 2) | (g >> 4), (b << 2) | (b >> 4)) for r, g, b in top]
    cache = {}
    def nearest(p):
        if p not in cache:
            cache[p] = min(range(len(palette)),
                           key=lambda i: (palette[i][0] - p[0]) ** 2 + (palette[i][1] - p[1]) ** 2 + (palette[i][2] - p[2]) ** 2)
        return cache[p]
    return palette, [nearest(p) for p in pixels]

def write_bmp(path, w, h, palette, indices):
    stride = (w + 3) // 4 * 4
    rows = b"".join(bytes(indices[y * w:(y + 1) * w]) + b"\0" * (stride - w) for y in range(h - 1, -1, -1))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette) + b"\0\0\0\0" * (256 - len(palette))
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    with open(path + ".tmp", "wb") as f:
        f.write(header + info + pal + rows)
    os.replace(path + ".tmp", path)

for name in ("landscape", "portrait"):
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, name + ".png")
        subprocess.run(["rsvg-convert", "-o", png, os.path.join(here, name + ".svg")], check=True)
        w, h, pixels = ppm(png)
    palette, indices = quantise(pixels)
    write_bmp(os.path.join(here, "..", name + ".bmp"), w, h, palette, indices)
    print(name, w, h, len(palette), "colours")
