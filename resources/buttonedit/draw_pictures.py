#!/usr/bin/env python3
"""Draws the six browse-button pictures of the file and directory edits.

Each picture is 16 x 16 pixels, written as an 8-bit palette PNG (256 colours)
whose magenta pixels (255, 0, 255) the edit treats as transparent. The normal
picture is drawn from the character maps below; the disabled one is its grey
copy and the hover one a brighter copy, so the three always match in shape.

Run from anywhere: python3 draw_pictures.py  (writes next to this script).
Only the standard library is needed, so the pictures can be redrawn on any
machine that builds the program.
"""
import os
import struct
import zlib

MAGENTA = (255, 0, 255)

COLOURS = {
    '.': MAGENTA,
    'k': (104, 72, 8),      # folder outline
    'l': (255, 244, 176),   # light edge of the back
    'y': (248, 208, 64),    # back of the folder
    'Y': (255, 228, 96),    # front flap, lit
    'G': (0, 100, 0),       # arrow outline
    'g': (40, 184, 40),     # arrow body
}

# The open folder: back with its tab, and the front flap tilted open.
FOLDER = [
    "................",
    "................",
    "................",
    "................",
    ".kkkk...........",
    "kllllk..........",
    "klyyyykkkkkkk...",
    "kyyyyyyyyyyyyk..",
    "kyyyyyyyyyyyyk..",
    "kyyykkkkkkkkkkkk",
    "kyykYYYYYYYYYYYk",
    "kyykYYYYYYYYYYk.",
    "kykYYYYYYYYYYk..",
    "kykYYYYYYYYYk...",
    "kkYYYYYYYYYYk...",
    "kkkkkkkkkkkk....",
]

# The arrow that points down into the folder; drawn over it.
ARROW = [
    "..........GGG...",
    "..........GgG...",
    "..........GgG...",
    "..........GgG...",
    "........GggggG..",
    ".........GgggG..",
    "..........GgG...",
    "...........G....",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
]


def overlay(base, top):
    return [''.join(t if t != '.' else b for b, t in zip(rb, rt)) for rb, rt in zip(base, top)]


def to_pixels(rows):
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), "pictures are 16 x 16"
    return [[COLOURS[c] for c in row] for row in rows]


def grey(c):
    if c == MAGENTA:
        return c
    luma = int(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2])
    v = 96 + luma * 128 // 255          # pale, as a disabled control looks
    return (v, v, v)


def brighter(c):
    if c == MAGENTA:
        return c
    return tuple(min(255, x + (255 - x) // 4 + 12) for x in c)


def recolour(pixels, f):
    return [[f(c) for c in row] for row in pixels]


def write_png(path, pixels):
    palette = []
    for row in pixels:
        for c in row:
            if c not in palette:
                palette.append(c)
    palette += [(0, 0, 0)] * (256 - len(palette))
    index = {c: i for i, c in reversed(list(enumerate(palette)))}
    raw = b''.join(b'\x00' + bytes(index[c] for c in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = (b'\x89PNG\r\n\x1a\n'
           + chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 16, 8, 3, 0, 0, 0))
           + chunk(b'PLTE', b''.join(bytes(c) for c in palette))
           + chunk(b'IDAT', zlib.compress(raw, 9))
           + chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for prefix, rows in (("FILE", overlay(FOLDER, ARROW)), ("DIR", FOLDER)):
        normal = to_pixels(rows)
        for n, pixels in enumerate((normal, recolour(normal, grey), recolour(normal, brighter))):
            write_png(os.path.join(here, "%s%d.png" % (prefix, n)), pixels)


if __name__ == '__main__':
    main()
