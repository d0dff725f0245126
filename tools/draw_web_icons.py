#!/usr/bin/env python3
"""Draws the web page's app icons (src/backends/web/icons/icon-192.png and icon-512.png): a red car
seen from behind on a road running to a sunset. Python alone, no image library: each pixel is the
average of 4×4 samples of the picture's shapes. The icons are kept in the tree; run this again after
changing the picture.
"""
import pathlib
import struct
import sys
import zlib

HORIZON = 0.47
SKY_TOP, SKY_LOW = (32, 52, 77), (240, 138, 60)
GROUND = (31, 59, 42)
ROAD, ROAD_EDGE, CENTRE_LINE = (59, 63, 70), (230, 230, 230), (250, 204, 60)
BODY, CABIN, GLASS, LAMP, TYRE = (216, 49, 43), (170, 32, 30), (127, 178, 214), (255, 210, 74), (20, 20, 22)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def inside_box(u, v, left, top, right, bottom):
    return left <= u <= right and top <= v <= bottom


def road_colour(u, v):
    """The road's colour at (u, v) below the horizon, or None off the road."""
    depth = (v - HORIZON) / (1 - HORIZON)  # 0 at the horizon, 1 at the bottom
    half = 0.02 + 0.6 * depth
    off = abs(u - 0.5)
    if off > half:
        return None
    if off > half * 0.92:
        return ROAD_EDGE
    # Dashes that grow towards the viewer: even stretches of 1/depth.
    if off < half * 0.04 and int(3.0 / max(depth, 0.02)) % 2 == 0:
        return CENTRE_LINE
    return ROAD


def car_colour(u, v):
    """The car's colour at (u, v), or None off the car."""
    if inside_box(u, v, 0.29, 0.80, 0.39, 0.89) or inside_box(u, v, 0.61, 0.80, 0.71, 0.89):
        return TYRE
    if inside_box(u, v, 0.35, 0.52, 0.65, 0.62):
        narrowing = (0.62 - v) * 0.5  # the cabin narrows towards its roof
        if 0.35 + narrowing <= u <= 0.65 - narrowing:
            return GLASS if inside_box(u, v, 0.38 + narrowing, 0.545, 0.62 - narrowing, 0.61) else CABIN
        return None
    if inside_box(u, v, 0.26, 0.61, 0.74, 0.83):
        if inside_box(u, v, 0.28, 0.65, 0.36, 0.70) or inside_box(u, v, 0.64, 0.65, 0.72, 0.70):
            return LAMP
        return BODY
    return None


def colour(u, v):
    car = car_colour(u, v)
    if car:
        return car
    if v < HORIZON:
        return mix(SKY_TOP, SKY_LOW, (v / HORIZON) ** 1.6)
    return road_colour(u, v) or GROUND


def draw(size, samples=4):
    rows = []
    for y in range(size):
        row = bytearray([0])  # PNG filter: none
        for x in range(size):
            total = [0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    c = colour((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size)
                    total = [t + k for t, k in zip(total, c)]
            row += bytes(round(t / samples ** 2) for t in total)
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parents[1] / "src" / "backends" / "web" / "icons"
    folder.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        (folder / f"icon-{size}.png").write_bytes(draw(size))
        print(folder / f"icon-{size}.png")


if __name__ == "__main__":
    main()
