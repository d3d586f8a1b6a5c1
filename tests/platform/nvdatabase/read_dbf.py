#!/usr/bin/env python3
"""Reads a dBase III table with the standard library alone and prints what it
holds, one line per item, for comparison with what the engine wrote."""
import struct
import sys


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    version, yy, mm, dd, count, header_len, record_len = struct.unpack("<BBBBIHH", data[:12])
    print("version %d" % version)
    print("count %d" % count)
    print("date_ok %d" % (1 <= mm <= 12 and 1 <= dd <= 31))
    fields = []
    pos = 32
    while data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b"\0")[0].decode("ascii")
        ftype = chr(data[pos + 11])
        length, dec = data[pos + 16], data[pos + 17]
        fields.append((name, ftype, length, dec))
        print("field %s %s %d %d" % (name, ftype, length, dec))
        pos += 32
    assert pos + 1 == header_len, "terminator at %d, header length %d" % (pos, header_len)
    assert record_len == 1 + sum(f[2] for f in fields), "record length"
    end = header_len + count * record_len
    assert len(data) == end + 1 and data[end] == 0x1A, "end-of-file marker"
    for i in range(count):
        rec = data[header_len + i * record_len:header_len + (i + 1) * record_len]
        assert rec[0:1] in (b" ", b"*"), "deletion flag"
        values = []
        off = 1
        for name, ftype, length, dec in fields:
            raw = rec[off:off + length]
            off += length
            text = raw.decode("cp1252").strip()
            if ftype == "N" and text:
                text = repr(float(text))
            values.append(text)
        print("record %s %s" % ("deleted" if rec[0:1] == b"*" else "live", "|".join(values)))


if __name__ == "__main__":
    main(sys.argv[1])
