#!/usr/bin/env python3
"""Writes the gate's digit atlas, content/bundles/stage/Textures/StageGate_Numbers.png.

A 4 x 4 grid of 64-pixel cells: the digits 0 to 9 in cells 0 to 9, the boss mark (a skull) in cell 10, the
rest empty. The gate shows cell k with the texture offset (k mod 4 x 0.25, -(k div 4) x 0.25) on a repeating
texture whose first row is the image's top, so the image holds the cells' rows in the order 1, 2, 3, 0 from
the top. White on clear; the gate's material gives the colour. Run it after changing a glyph; the output is
checked in.
"""
import pathlib
import struct
import zlib

CELL = 64
SCALE = 7  # pixels of one glyph dot
OUT = pathlib.Path(__file__).resolve().parents[2] / "content" / "bundles" / "stage" / "Textures" / "StageGate_Numbers.png"

# 5 x 7 glyphs, one text row per dot row.
GLYPHS = {
    0: ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    1: ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    2: ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    3: ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    4: ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    5: ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    6: ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    7: ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    8: ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    9: ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    10: ["01110", "11111", "10101", "11111", "01110", "01010", "01010"],  # the boss mark
}


def image_band(row):
    """The band of the image, counted from the top, that holds the atlas row `row`."""
    return (row + 3) % 4


def pixels():
    size = CELL * 4
    rgba = bytearray(size * size * 4)
    for cell, glyph in GLYPHS.items():
        left = (cell % 4) * CELL + (CELL - 5 * SCALE) // 2
        top = image_band(cell // 4) * CELL + (CELL - 7 * SCALE) // 2
        for gy, line in enumerate(glyph):
            for gx, dot in enumerate(line):
                if dot != "1":
                    continue
                for y in range(top + gy * SCALE, top + (gy + 1) * SCALE):
                    for x in range(left + gx * SCALE, left + (gx + 1) * SCALE):
                        rgba[(y * size + x) * 4:(y * size + x) * 4 + 4] = b"\xff\xff\xff\xff"
    return size, bytes(rgba)


def png(size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_bytes(png(*pixels()))


if __name__ == "__main__":
    main()
