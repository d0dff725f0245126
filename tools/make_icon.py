#!/usr/bin/env python3
"""Draws the game's icon (a red car seen from the side on a blue disc) at the sizes the desktop
wants and writes them as PNG files: dist/icons/citydrive-SIZE.png. Rerunnable, no libraries."""
import math
import os
import struct
import sys
import zlib

SIZES = (32, 48, 64, 128, 256)

def pixel(u, v):
    """Colour at (u, v) in 0..1, v downward; None for transparent."""
    dx, dy = u - 0.5, v - 0.5
    if dx * dx + dy * dy > 0.25:
        return None
    colour = (40, 110, 200, 255)
    if v > 0.68:
        colour = (70, 70, 75, 255)  # the road
    body = 0.18 < u < 0.82 and 0.48 < v < 0.64
    cabin = 0.32 < u < 0.66 and 0.36 < v < 0.5
    if cabin:
        colour = (180, 220, 250, 255) if 0.36 < u < 0.62 and v > 0.39 else (215, 40, 35, 255)
    if body:
        colour = (215, 40, 35, 255)
    for wx in (0.32, 0.68):
        if (u - wx) ** 2 + (v - 0.65) ** 2 < 0.07 ** 2:
            colour = (25, 25, 25, 255)
    return colour

def png(size):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            # 4x4 supersampling for smooth edges
            acc = [0, 0, 0, 0]
            for sy in range(4):
                for sx in range(4):
                    c = pixel((x + (sx + 0.5) / 4) / size, (y + (sy + 0.5) / 4) / size)
                    if c:
                        for i in range(4):
                            acc[i] += c[i]
            row += bytes(min(255, a // 16) for a in acc)
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", raw) + chunk(b"IEND", b""))

def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for s in SIZES:
        with open(os.path.join(out_dir, f"citydrive-{s}.png"), "wb") as f:
            f.write(png(s))

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "dist/icons")
