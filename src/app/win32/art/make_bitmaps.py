#!/usr/bin/env python3
"""Draws the editor's two pieces of artwork (24-bit BMP): the start-up picture (bitmap 1) and the
emblem behind the documents (bitmap 40). The build runs it; the bitmaps are never committed.

Usage: make_bitmaps.py OUTPUT_FOLDER"""
import math
import os
import struct
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()


def write_bmp(path, width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - width * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def splash(x, y, w=360, h=110):
    t = x / w
    r, g, b = int(30 + 40 * t), int(60 + 70 * t), int(120 + 90 * t)
    mid = h / 2 + 6 * math.sin(x / 9.0)
    amp = 30 * math.exp(-((x - w / 2) / (w / 3)) ** 2) * abs(math.sin(x / 3.1))
    if abs(y - mid) <= amp:
        return (230, 240, 255)
    return (r, g, b)


def background(x, y, w=160, h=100):
    mid = h / 2
    amp = 40 * abs(math.sin(x / 4.0)) * math.exp(-((x - w / 2) / (w / 2.5)) ** 2)
    return (150, 150, 150) if abs(y - mid) <= amp else (128, 128, 128)


write_bmp(os.path.join(OUT, "splash.bmp"), 360, 110, splash)
write_bmp(os.path.join(OUT, "background.bmp"), 160, 100, background)
