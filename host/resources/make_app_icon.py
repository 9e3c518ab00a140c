#!/usr/bin/python3
"""Draws the application icon and writes it as app_icon.ico.

The icon is one 16 x 16 image: a white "Q" on a rounded square in the
accent colour, antialiased by supersampling. The ICO holds that image as a
PNG with only IHDR, IDAT and IEND, so the output depends on nothing but this
script and zlib.

    make_app_icon.py [output.ico]    (default: app_icon.ico beside this file)
"""

import os
import struct
import sys
import zlib

SIZE = 16
SUBSAMPLES = 16  # per axis, per pixel
ACCENT = (0x2B, 0x6C, 0xB0)
GLYPH = (0xFF, 0xFF, 0xFF)

# Shapes in pixel coordinates (origin at the top-left corner of the image).
CORNER_RADIUS = 4.0
RING_CENTRE = (7.6, 7.6)
RING_OUTER = 4.9
RING_INNER = 3.0
TAIL_FROM = (9.6, 9.6)
TAIL_TO = (12.4, 12.4)
TAIL_HALF_WIDTH = 0.95


def in_rounded_square(x, y):
    """Whether (x, y) lies inside the icon's rounded square."""
    cx = min(max(x, CORNER_RADIUS), SIZE - CORNER_RADIUS)
    cy = min(max(y, CORNER_RADIUS), SIZE - CORNER_RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER_RADIUS**2


def in_glyph(x, y):
    """Whether (x, y) lies on the "Q": a ring and a round-capped tail."""
    dx, dy = x - RING_CENTRE[0], y - RING_CENTRE[1]
    if RING_INNER**2 <= dx * dx + dy * dy <= RING_OUTER**2:
        return True
    # Distance from the tail's centre line segment.
    sx, sy = TAIL_TO[0] - TAIL_FROM[0], TAIL_TO[1] - TAIL_FROM[1]
    t = (((x - TAIL_FROM[0]) * sx + (y - TAIL_FROM[1]) * sy) /
         (sx * sx + sy * sy))
    t = min(max(t, 0.0), 1.0)
    px, py = TAIL_FROM[0] + t * sx, TAIL_FROM[1] + t * sy
    return (x - px) ** 2 + (y - py) ** 2 <= TAIL_HALF_WIDTH**2


def render_rgba():
    """Returns the image as SIZE rows of straight (not premultiplied) RGBA."""
    rows = []
    samples = SUBSAMPLES * SUBSAMPLES
    for row in range(SIZE):
        line = bytearray()
        for column in range(SIZE):
            covered = 0
            sums = [0, 0, 0]
            for j in range(SUBSAMPLES):
                y = row + (j + 0.5) / SUBSAMPLES
                for i in range(SUBSAMPLES):
                    x = column + (i + 0.5) / SUBSAMPLES
                    if not in_rounded_square(x, y):
                        continue
                    colour = GLYPH if in_glyph(x, y) else ACCENT
                    covered += 1
                    for k in range(3):
                        sums[k] += colour[k]
            if covered:
                line += bytes((s + covered // 2) // covered for s in sums)
            else:
                line += bytes(3)
            line.append((covered * 255 + samples // 2) // samples)
        rows.append(bytes(line))
    return rows


def png_chunk(kind, data):
    """One PNG chunk: length, type, data and the CRC of type and data."""
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def encode_png(rows):
    """A PNG of 8-bit RGBA rows holding only IHDR, IDAT and IEND."""
    # Width, height, bit depth 8, colour type 6 (RGBA), compression 0,
    # filter 0, no interlace.
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 per row
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) +
            png_chunk(b"IEND", b""))


def encode_ico(png):
    """An ICO file with one 16 x 16, 32 bpp entry stored as PNG."""
    directory = struct.pack("<HHH", 0, 1, 1)
    entry_offset = len(directory) + 16
    # Width, height, colour count, reserved, planes, bits per pixel, image
    # size, image offset.
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(png),
                        entry_offset)
    return directory + entry + png


def build_icon():
    """The complete ICO file's bytes."""
    return encode_ico(encode_png(render_rgba()))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    output = argv[1] if len(argv) > 1 else os.path.join(here, "app_icon.ico")
    with open(output, "wb") as ico:
        ico.write(build_icon())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
