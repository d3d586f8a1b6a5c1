#!/usr/bin/env python3
"""Seeds of the receiver fuzz targets from the frames the driver tests feed.

Run the driver tests with KV_FUZZ_SEED_FRAMES=<folder> (every frame a driver
parses is appended there), then:
    fuzz/make_gnss_seeds.py <folder>
writes fuzz/corpus/gnss_receivers/ (the model's byte, then frames) and
fuzz/corpus/gnss_nmea/ (the plain-NMEA driver's frames).
"""
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TEXT_MODES = {1, 2}
SEED_BYTES = 2048
SEEDS_EACH = 4


def frames_of(path):
    data = open(path, 'rb').read()
    at, out = 0, []
    while at + 4 <= len(data):
        (n,) = struct.unpack_from('<I', data, at)
        out.append(data[at + 4:at + 4 + n])
        at += 4 + n
    return out


def stream(frames, mode):
    for f in frames:
        if mode in TEXT_MODES and not f.endswith(b'\n'):
            f = f + b'\r\n'
        yield f


def seeds(frames, mode, prefix):
    """Distinct frames packed into a few seeds of about SEED_BYTES."""
    unique, seen = [], set()
    for f in frames:
        if f not in seen:
            seen.add(f)
            unique.append(f)
    out, current = [], b''
    for f in stream(unique, mode):
        if current and len(current) + len(f) > SEED_BYTES:
            out.append(prefix + current)
            current = b''
            if len(out) >= SEEDS_EACH:
                return out
        current += f
    if current:
        out.append(prefix + current)
    return out[:SEEDS_EACH]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main():
    source = sys.argv[1]
    files = {}
    for name in os.listdir(source):
        m = re.fullmatch(r'([0-9a-f]+)-(\d+)\.frames', name)
        if m:
            files[(int(m.group(1), 16), int(m.group(2)))] = frames_of(os.path.join(source, name))
    table = re.findall(r'\{(0x[0-9a-fA-F]+),\s*(0x[0-9a-fA-F]+|\d+)\}',
                       open(os.path.join(HERE, 'fuzz_gnss_receivers.cpp')).read())
    corpus = os.path.join(HERE, 'corpus')
    for index, (code, mode) in enumerate(table):
        code, mode = int(code, 16), int(mode, 0)
        brand = code & 0xFFFF0000
        frames = files.get((code, mode))
        if frames is None:
            frames = [f for (c, m), fs in sorted(files.items()) if c & 0xFFFF0000 == brand and m == mode for f in fs]
        if not frames:
            # Drivers made without a profile record code 0: their frame mode
            # tells them apart.
            frames = files.get((0, mode), [])
        for n, seed in enumerate(seeds(frames, mode, bytes([index]))):
            write(os.path.join(corpus, 'gnss_receivers'), 'seed%02d_%x_%d' % (n, code, mode), seed)
    nmea = [f for (c, m), fs in sorted(files.items()) if c & 0xFFFF0000 == 0x400000 and m == 2 for f in fs]
    if not nmea:
        nmea = files.get((0, 2), [])
    for n, seed in enumerate(seeds(nmea, 2, b'')):
        write(os.path.join(corpus, 'gnss_nmea'), 'seed%02d' % n, seed)


if __name__ == '__main__':
    main()
