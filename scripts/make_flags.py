#!/usr/bin/env python3
"""Writes the 48 x 48 flag pictures of the LANGUAGE folder as 24-bit BMP files.

Usage: python3 scripts/make_flags.py [FOLDER]   (default: dist/LANGUAGE beside this script's folder)

Italiano.bmp is the Italian tricolour; DefaultFlag.bmp is the neutral flag shown for a language
without a picture of its own. Plain Python, no packages.
"""
import os
import struct
import sys

SIZE = 48

# Colours as (red, green, blue).
ITALIAN_GREEN = (0x00, 0x92, 0x46)
ITALIAN_WHITE = (0xF1, 0xF2, 0xF1)
ITALIAN_RED = (0xCE, 0x2B, 0x37)
NEUTRAL_FIELD = (0xD5, 0xD9, 0xDE)
NEUTRAL_BORDER = (0x70, 0x78, 0x82)


def bmp(pixel):
    """A 24-bit, bottom-up BMP; pixel(x, y) gives the colour with y = 0 at the top."""
    row_size = (SIZE * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(SIZE)):
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    # 2835 pixels per metre is 72 dpi.
    info_header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return file_header + info_header + pixels


def italian(x, _y):
    return (ITALIAN_GREEN, ITALIAN_WHITE, ITALIAN_RED)[x * 3 // SIZE]


def neutral(x, y):
    border = 2
    edge = x < border or y < border or x >= SIZE - border or y >= SIZE - border
    return NEUTRAL_BORDER if edge else NEUTRAL_FIELD


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "dist", "LANGUAGE")
    os.makedirs(folder, exist_ok=True)
    for name, pixel in (("Italiano.bmp", italian), ("DefaultFlag.bmp", neutral)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bmp(pixel))


if __name__ == "__main__":
    main()
