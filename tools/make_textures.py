#!/usr/bin/env python3
# Draws the game's textures into content/textures/ as PNG: road markings, pavements, grass,
# facades, props, the three loading-screen pictures, the HUD and menu icons and the app icon in
# the sizes a desktop file wants. Everything is procedural and seeded, so every run writes the
# same bytes.
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from contentlib.raster import (Canvas, ellipse_points, hash01, mix, rounded_rect_points,  # noqa: E402
                               tiling_noise)

ASPHALT = (62, 64, 68)
LINE_WHITE = (232, 232, 226)
LINE_YELLOW = (236, 190, 40)


# ---- surfaces

def grain(c, base, spread, scale, seed, period=None):
    """Fills c with base modulated by tiling noise (two octaves) and a little per-pixel speckle."""
    period = period or c.width

    def px(x, y):
        n = 0.65 * tiling_noise(x, y, scale, period, seed) + 0.35 * tiling_noise(x, y, max(2, scale // 4), period, seed + 1)
        n += (hash01(x, y, seed + 7) - 0.5) * 0.25
        k = 1 + (n - 0.5) * spread
        return (min(255, int(base[0] * k)), min(255, int(base[1] * k)), min(255, int(base[2] * k)), 255)
    c.each_pixel(px)
    return c


def asphalt(size):
    return grain(Canvas(size, size), ASPHALT, 0.35, 16, 11)


def road_straight():
    # 8 m of carriageway across, 8 m along (32 px per metre); the centre dashes repeat every 4 m.
    c = asphalt(256)
    m = 32
    c.rect(int(0.3 * m), 0, int(0.45 * m), 256, LINE_WHITE)
    c.rect(256 - int(0.45 * m), 0, 256 - int(0.3 * m), 256, LINE_WHITE)
    for start in (0, 4 * m):
        c.rect(128 - 3, start, 128 + 3, start + 2 * m, LINE_YELLOW)
    return c


def metres(v):  # junction textures cover the 12 m tile in 384 px
    return int(round(v * 32))


def zebra(c, x0, y0, x1, y1, along_x):
    """Crossing stripes filling a rectangle; stripes run across the direction of traffic."""
    if along_x:
        x = x0 + 6
        while x + 16 <= x1:
            c.rect(x, y0 + 6, x + 16, y1 - 6, LINE_WHITE)
            x += 32
    else:
        y = y0 + 6
        while y + 16 <= y1:
            c.rect(x0 + 6, y, x1 - 6, y + 16, LINE_WHITE)
            y += 32


def road_junction():
    # Plain asphalt: the crossings' stripes are geometry over it (the crossing_stripes model),
    # which stays stripes at a distance where a texture's blur into grey.
    return asphalt(384)


def dashes(c, x0, y0, x1, y1, horizontal):
    if horizontal:
        x = x0
        while x < x1:
            c.rect(x, y0, min(x1, x + 64), y1, LINE_YELLOW)
            x += 128
    else:
        y = y0
        while y < y1:
            c.rect(x0, y, x1, min(y1, y + 64), LINE_YELLOW)
            y += 128


def road_t_junction():
    # Through road along x between z = -4 and 4 (image rows 64..320), branch downwards.
    c = asphalt(384)
    e0, e1 = metres(0.3), metres(0.45)
    c.rect(0, 64 + e0, 384, 64 + e1, LINE_WHITE)
    c.rect(0, 320 - e1, 64, 320 - e0, LINE_WHITE)
    c.rect(320, 320 - e1, 384, 320 - e0, LINE_WHITE)
    dashes(c, 0, 189, 384, 195, True)
    zebra(c, 64, 320, 320, 384, True)
    return c


def road_corner():
    # Road from the bottom edge (x 64..320) turning to the right edge (rows 64..320).
    c = asphalt(384)
    e0, e1 = metres(0.3), metres(0.45)
    c.rect(64 + e0, 64, 64 + e1, 384, LINE_WHITE)  # outer edge, left
    c.rect(64, 64 + e0, 384, 64 + e1, LINE_WHITE)  # outer edge, top
    c.rect(320 - e1, 320, 320 - e0, 384, LINE_WHITE)  # inner corner
    c.rect(320, 320 - e1, 384, 320 - e0, LINE_WHITE)
    dashes(c, 189, 192, 195, 384, False)
    dashes(c, 192, 189, 384, 195, True)
    return c


def sidewalk():
    # 2 m square: four 1 m slabs with joints.
    c = grain(Canvas(128, 128), (168, 166, 160), 0.25, 16, 21)
    for k in (0, 64):
        c.rect(k, 0, k + 2, 128, (120, 118, 114))
        c.rect(0, k, 128, k + 2, (120, 118, 114))
    return c


def kerb():
    c = grain(Canvas(128, 32), (196, 194, 188), 0.2, 8, 31, period=32)
    c.rect(0, 0, 128, 3, (222, 220, 214))
    c.rect(0, 0, 2, 32, (130, 128, 124))
    return c


def grass():
    def px(x, y):
        n = 0.6 * tiling_noise(x, y, 32, 256, 41) + 0.4 * tiling_noise(x, y, 8, 256, 42)
        blade = hash01(x, y, 43)
        g = 0.8 + (n - 0.5) * 0.5 + (blade - 0.5) * 0.18
        return (int(58 * g), int(128 * g), int(44 * g), 255)
    c = Canvas(256, 256)
    c.each_pixel(px)
    return c


def plaza():
    c = grain(Canvas(256, 256), (196, 176, 150), 0.2, 16, 51)
    for i in range(8):
        for j in range(8):
            if (i + j) % 2:
                c.rect(i * 32 + 1, j * 32 + 1, i * 32 + 31, j * 32 + 31, (178, 150, 124, 110))
    for k in range(0, 256, 32):
        c.rect(k, 0, k + 1, 256, (140, 124, 104))
        c.rect(0, k, 256, k + 1, (140, 124, 104))
    return c


def window(c, x0, y0, x1, y1, seed, lit_colour=(250, 214, 130)):
    """A window with a frame; about a third are lit."""
    c.rect(x0 - 3, y0 - 3, x1 + 3, y1 + 3, (70, 66, 62))
    lit = hash01(x0, y0, seed) < 0.33
    top, bottom = ((255, 236, 170), lit_colour) if lit else ((120, 150, 178), (54, 70, 92))
    c.vertical_gradient(y0, y1, top, bottom, x0, x1)
    c.rect((x0 + x1) // 2 - 1, y0, (x0 + x1) // 2 + 1, y1, (70, 66, 62))


def brick_wall(colour, mortar, seed):
    """2 bays x 2 floors of 3 m (256 px = 6 m) of brick with a window per bay and floor."""
    c = Canvas(256, 256)

    def brick(x, y):
        row = y // 8
        off = 12 if row % 2 else 0
        if y % 8 == 0 or (x + off) % 24 == 0:
            return mortar + (255,)
        k = 0.85 + 0.3 * hash01((x + off) // 24, row, seed)
        return (int(colour[0] * k), int(colour[1] * k), int(colour[2] * k), 255)
    c.each_pixel(brick)
    for fy in (0, 128):
        c.rect(0, fy + 118, 256, fy + 128, (190, 180, 166))  # sill band
        for bx in (0, 128):
            window(c, bx + 34, fy + 28, bx + 94, fy + 104, seed + 1)
    return c


def facade_brick():
    return brick_wall((150, 64, 48), (170, 160, 150), 61)


def facade_brick_light():
    return brick_wall((196, 160, 110), (226, 218, 200), 63)


def facade_stucco():
    # Pastel plaster with shuttered windows and a balcony rail per floor.
    c = grain(Canvas(256, 256), (226, 196, 160), 0.12, 32, 65)
    for fy in (0, 128):
        c.rect(0, fy + 120, 256, fy + 128, (200, 170, 136))
        for bx in (0, 128):
            window(c, bx + 40, fy + 24, bx + 88, fy + 100, 66)
            c.rect(bx + 26, fy + 24, bx + 37, fy + 100, (60, 120, 100))  # shutters
            c.rect(bx + 91, fy + 24, bx + 102, fy + 100, (60, 120, 100))
            c.rect(bx + 30, fy + 96, bx + 98, fy + 100, (70, 70, 74))  # balcony rail
            for k in range(bx + 32, bx + 98, 8):
                c.rect(k, fy + 100, k + 2, fy + 112, (70, 70, 74))
    return c


def facade_office():
    c = grain(Canvas(256, 256), (200, 198, 192), 0.15, 16, 71)
    for fy in (0, 128):
        c.rect(0, fy + 26, 256, fy + 96, (60, 84, 110))
        c.vertical_gradient(fy + 30, fy + 92, (150, 182, 210), (70, 100, 130))
        for x in range(0, 256, 32):
            c.rect(x, fy + 26, x + 4, fy + 96, (210, 208, 204))
            if hash01(x, fy, 72) < 0.3:
                c.rect(x + 4, fy + 30, x + 32, fy + 92, (240, 220, 160))
    return c


def facade_glass():
    c = Canvas(256, 256)
    c.each_pixel(lambda x, y: (int(40 + 60 * (1 - y / 256) + 20 * tiling_noise(x, y, 64, 256, 81)),
                               int(90 + 60 * (1 - y / 256)), int(140 + 50 * (1 - y / 256)), 255))
    for x in range(0, 256, 64):
        c.rect(x, 0, x + 4, 256, (40, 50, 60))
    for y in range(0, 256, 128):
        c.rect(0, y, 256, y + 8, (40, 50, 60))
        c.rect(0, y + 64, 256, y + 66, (60, 70, 80))
    for x in range(4, 256, 64):
        for y in range(8, 256, 128):
            if hash01(x, y, 82) < 0.35:
                c.rect(x, y, x + 60, y + 56, (230, 214, 150, 170))
    # a diagonal sheen so the glass reads as glass
    for y in range(256):
        c.span(y, (256 - y) // 2, (256 - y) // 2 + 24, (255, 255, 255, 36))
    return c


def facade_shop():
    # 8 m wide, 4 m high: two shopfronts with awnings.
    c = grain(Canvas(256, 128), (120, 110, 100), 0.15, 16, 91, period=128)
    awnings = [((200, 60, 50), (240, 236, 226)), ((40, 110, 170), (240, 236, 226))]
    for i, (a, b) in enumerate(awnings):
        x0 = i * 128
        c.vertical_gradient(44, 124, (150, 186, 206), (60, 80, 96), x0 + 10, x0 + 118)
        c.rect(x0 + 52, 60, x0 + 76, 124, (70, 50, 36))  # door
        c.rect(x0 + 55, 64, x0 + 73, 100, (140, 170, 190))
        for k in range(8):
            c.rect(x0 + 8 + k * 14, 24, x0 + 8 + k * 14 + 14, 40, a if k % 2 == 0 else b)
        c.polygon([(x0 + 8, 40), (x0 + 120, 40), (x0 + 116, 46), (x0 + 12, 46)], a)
        c.rect(x0 + 10, 6, x0 + 118, 20, (40, 36, 34))  # sign board
        for k in range(5):
            c.rect(x0 + 22 + k * 18, 11, x0 + 32 + k * 18, 15, b)
    c.rect(0, 124, 256, 128, (80, 76, 72))
    return c


def roof():
    return grain(Canvas(128, 128), (92, 92, 96), 0.45, 8, 101)


def barrier_stripes():
    c = Canvas(64, 32)
    c.each_pixel(lambda x, y: (210, 30, 24, 255) if ((x + y) // 16) % 2 == 0 else (240, 240, 236, 255))
    c.rect(0, 0, 64, 2, (120, 120, 124))
    c.rect(0, 30, 64, 32, (120, 120, 124))
    return c


def car_lights():
    c = Canvas(64, 32)
    c.vertical_gradient(0, 32, (255, 252, 236), (230, 226, 200), 0, 32)
    c.vertical_gradient(0, 32, (255, 70, 50), (180, 20, 16), 32, 64)
    return c


def marker_stripes():
    # Chevrons that travel round the marker ring when scrolled; alpha lets the ring glow through.
    c = Canvas(64, 64)

    def px(x, y):
        d = abs(y - 31.5)
        on = ((x + d) // 16) % 2 == 0
        edge = 1.0 - d / 32
        a = int((220 if on else 90) * (0.55 + 0.45 * edge))
        return (255, 255, 255, a)
    c.each_pixel(px)
    return c


def turntable():
    c = Canvas(256, 256, (80, 82, 88, 255))

    def px(x, y):
        dx, dy = x + 0.5 - 128, y + 0.5 - 128
        d = math.hypot(dx, dy)
        if d > 126:
            return (60, 62, 66, 255)
        tread = 1.0 if ((int(x) // 8 + int(y) // 8) % 2) else 0.9
        ring = 0.75 if int(d) % 40 < 3 else 1.0
        v = int(110 * tread * ring)
        return (v, v + 2, v + 8, 255)
    c.each_pixel(px)
    return c


# ---- pictures for the loading screen (1280 x 720)

def car_side(c, x, ground, length, paint, facing=1, tall=False):
    """A stylised car seen from the side, front towards facing (1: right)."""
    h = length * (0.36 if tall else 0.3)
    f = lambda u: x + facing * u * length
    body = [(f(0), ground - 0.12 * h), (f(1.0), ground - 0.12 * h), (f(1.0), ground - 0.5 * h),
            (f(0.86), ground - 0.6 * h), (f(0.02), ground - 0.62 * h), (f(0), ground - 0.5 * h)]
    cabin = [(f(0.2), ground - 0.6 * h), (f(0.72), ground - 0.6 * h), (f(0.58), ground - h), (f(0.3), ground - h)]
    shadow = [(f(-0.05), ground), (f(1.05), ground), (f(1.0), ground + 0.06 * h), (f(0), ground + 0.06 * h)]
    c.polygon(shadow, (20, 20, 24, 120))
    c.polygon(body, paint)
    c.polygon(cabin, mix(paint, (0, 0, 0), 0.25))
    glass = [(f(0.25), ground - 0.63 * h), (f(0.67), ground - 0.63 * h), (f(0.56), ground - 0.95 * h), (f(0.32), ground - 0.95 * h)]
    c.polygon(glass, (120, 170, 210))
    c.rect(min(f(0.455), f(0.475)), ground - 0.97 * h, max(f(0.455), f(0.475)), ground - 0.6 * h, mix(paint, (0, 0, 0), 0.25))
    c.polygon([(f(0.93), ground - 0.52 * h), (f(1.0), ground - 0.52 * h), (f(1.0), ground - 0.42 * h), (f(0.93), ground - 0.42 * h)], (255, 244, 200))
    c.polygon([(f(0.0), ground - 0.52 * h), (f(0.05), ground - 0.52 * h), (f(0.05), ground - 0.42 * h), (f(0.0), ground - 0.42 * h)], (220, 30, 24))
    for u in (0.2, 0.8):
        c.circle(f(u), ground - 0.18 * h, 0.2 * h, (24, 24, 26))
        c.circle(f(u), ground - 0.18 * h, 0.11 * h, (170, 172, 178))
        c.circle(f(u), ground - 0.18 * h, 0.04 * h, (60, 60, 64))


def skyline(c, base, seed, colour, lit, min_h, max_h, window_colour, density=0.3):
    x = -20
    while x < c.width:
        w = 50 + int(hash01(x, 0, seed) * 90)
        h = min_h + int(hash01(x, 1, seed) * (max_h - min_h))
        c.rect(x, base - h, x + w, base, colour)
        if hash01(x, 2, seed) < 0.3:  # a spire or water tank on some roofs
            c.rect(x + w // 2 - 3, base - h - 24, x + w // 2 + 3, base - h, colour)
        if lit:
            for wy in range(base - h + 10, base - 12, 18):
                for wx in range(x + 8, x + w - 12, 16):
                    if hash01(wx, wy, seed + 5) < density:
                        c.rect(wx, wy, wx + 8, wy + 10, window_colour)
        x += w + int(hash01(x, 3, seed) * 12)


def road_band(c, top, bottom, dash_y):
    c.vertical_gradient(top, bottom, (70, 72, 78), (40, 42, 46))
    c.rect(0, top, c.width, top + 6, (170, 168, 160))
    for x in range(0, c.width, 120):
        c.rect(x, dash_y, x + 60, dash_y + 6, LINE_YELLOW)


def loading_dusk():
    c = Canvas(1280, 720, (0, 0, 0, 255))
    c.vertical_gradient(0, 540, (70, 40, 110), (250, 150, 70))
    c.circle(880, 380, 90, (255, 214, 120))
    c.circle(880, 380, 120, (255, 200, 110, 60))
    skyline(c, 520, 201, (90, 60, 100), False, 120, 330, None)
    skyline(c, 540, 202, (46, 30, 60), True, 80, 260, (255, 200, 110), 0.25)
    road_band(c, 540, 720, 630)
    car_side(c, 300, 690, 520, (200, 24, 18))
    for i in range(5):  # speed streaks behind the car
        y = 560 + i * 24
        c.rect(40, y, 270 - i * 30, y + 4, (255, 255, 255, 90))
    return c


def loading_night():
    c = Canvas(1280, 720, (0, 0, 0, 255))
    c.vertical_gradient(0, 540, (8, 12, 36), (36, 40, 90))
    for i in range(160):
        x, y = int(hash01(i, 0, 301) * 1280), int(hash01(i, 1, 301) * 380)
        b = 140 + int(hash01(i, 2, 301) * 115)
        c.rect(x, y, x + 2, y + 2, (b, b, b))
    c.circle(200, 120, 50, (236, 236, 214))
    c.circle(222, 108, 44, (16, 20, 50))
    skyline(c, 520, 302, (24, 28, 56), True, 160, 380, (240, 210, 120), 0.35)
    skyline(c, 540, 303, (14, 16, 34), True, 90, 240, (255, 230, 150), 0.45)
    road_band(c, 540, 720, 625)
    for x in range(120, 1280, 320):  # street lamps with a glow
        c.rect(x, 380, x + 8, 545, (30, 32, 40))
        c.rect(x, 380, x + 50, 388, (30, 32, 40))
        c.circle(x + 46, 394, 60, (255, 210, 130, 40))
        c.circle(x + 46, 394, 12, (255, 236, 180))
        c.polygon([(x + 30, 400), (x + 62, 400), (x + 130, 545), (x - 38, 545)], (255, 220, 150, 28))
    car_side(c, 820, 690, 440, (20, 140, 60), facing=-1, tall=True)
    c.polygon([(380, 600), (378, 660), (60, 720), (40, 560)], (255, 250, 210, 50))  # headlight beam
    return c


def loading_map():
    # The city from above, as the minimap shows it: a grid of roads around blocks.
    c = Canvas(1280, 720, (86, 150, 70, 255))
    grass_c = grain(Canvas(256, 256), (86, 150, 70), 0.3, 32, 401)
    for ty in range(0, 720, 256):
        for tx in range(0, 1280, 256):
            for y in range(256):
                if ty + y >= 720:
                    break
                i = (y * 256) * 4
                row = grass_c.pixels[i:i + 256 * 4]
                w = min(256, 1280 - tx)
                j = ((ty + y) * 1280 + tx) * 4
                c.pixels[j:j + w * 4] = row[:w * 4]
    block, road = 240, 56
    for gx in range(-1, 7):
        for gy in range(-1, 4):
            x0, y0 = 40 + gx * (block + road), 20 + gy * (block + road)
            c.rect(x0 - 8, y0 - 8, x0 + block + 8, y0 + block + 8, (176, 174, 168))  # pavement
            if (gx + gy) % 5 == 2:  # a park
                c.rect(x0, y0, x0 + block, y0 + block, (74, 140, 60))
                for k in range(9):
                    tx, ty = x0 + 30 + int(hash01(gx * 10 + k, gy, 403) * 180), y0 + 30 + int(hash01(gx, gy * 10 + k, 404) * 180)
                    c.circle(tx + 6, ty + 6, 20, (40, 70, 34, 120))
                    c.circle(tx, ty, 20, (46, 110, 40))
                continue
            for bx in range(2):
                for by in range(2):
                    h = hash01(gx * 2 + bx, gy * 2 + by, 405)
                    rx0, ry0 = x0 + 10 + bx * 115, y0 + 10 + by * 115
                    shade = (int(150 + 80 * h), int(140 + 70 * h), int(130 + 60 * h))
                    c.rect(rx0 + 14, ry0 + 14, rx0 + 110, ry0 + 110, (40, 44, 40, 110))  # shadow
                    c.rect(rx0, ry0, rx0 + 100, ry0 + 100, shade)
                    c.rect(rx0 + 8, ry0 + 8, rx0 + 92, ry0 + 92, mix(shade, (255, 255, 255), 0.15))
    for gx in range(0, 8):
        x = 40 + gx * (block + road) - road
        c.rect(x, 0, x + road, 720, (66, 68, 72))
        for y in range(0, 720, 40):
            c.rect(x + road // 2 - 2, y, x + road // 2 + 2, y + 20, LINE_YELLOW)
    for gy in range(0, 4):
        y = 20 + gy * (block + road) - road
        c.rect(0, y, 1280, y + road, (66, 68, 72))
        for x in range(0, 1280, 40):
            c.rect(x, y + road // 2 - 2, x + 20, y + road // 2 + 2, LINE_YELLOW)
    for i in range(14):  # traffic
        horizontal = i % 2 == 0
        if horizontal:
            gy = i % 3
            y = 20 + (gy + 1) * (block + road) - road + (8 if i % 4 else 34)
            x = int(hash01(i, 0, 406) * 1200)
            c.rect(x, y, x + 30, y + 14, [(220, 220, 216), (60, 110, 200), (240, 200, 30)][i % 3])
        else:
            gx = i % 7
            x = 40 + (gx + 1) * (block + road) - road + (8 if i % 4 else 34)
            y = int(hash01(i, 1, 406) * 680)
            c.rect(x, y, x + 14, y + 30, [(220, 220, 216), (60, 110, 200), (240, 200, 30)][i % 3])
    # the player's car in a mission ring
    cx, cy = 40 + 3 * (block + road) - road // 2, 20 + 1 * (block + road) + 120
    c.ring(cx, cy, 70, 58, (255, 200, 30))
    c.circle(cx, cy, 58, (255, 200, 30, 50))
    c.rect(cx - 8, cy - 16, cx + 8, cy + 16, (210, 24, 18))
    c.rect(cx - 6, cy - 8, cx + 6, cy + 2, (120, 170, 210))
    return c


# ---- icons: white symbols on a dark rounded tile, drawn at 4x and filtered down

WHITE = (248, 248, 248, 255)
RED = (230, 50, 40, 255)
TILE = (24, 28, 36, 200)


class Icon:
    """Unit coordinates (0..1) mapped onto a supersampled canvas."""

    def __init__(self, size, scale=4):
        self.size, self.scale = size, scale
        self.s = size * scale
        self.c = Canvas(self.s, self.s)

    def p(self, pts):
        return [(x * self.s, y * self.s) for x, y in pts]

    def tile(self, colour=TILE):
        self.c.polygon(self.p(rounded_rect_points(0.03, 0.03, 0.97, 0.97, 0.18)), colour)

    def poly(self, pts, colour=WHITE):
        self.c.polygon(self.p(pts), colour)

    def circle(self, x, y, r, colour=WHITE):
        self.c.circle(x * self.s, y * self.s, r * self.s, colour)

    def ring(self, x, y, ro, ri, colour=WHITE, a0=None, a1=None):
        self.c.ring(x * self.s, y * self.s, ro * self.s, ri * self.s, colour, a0, a1)

    def rect(self, x0, y0, x1, y1, colour=WHITE):
        self.c.rect(int(x0 * self.s), int(y0 * self.s), int(x1 * self.s), int(y1 * self.s), colour)

    def line(self, x0, y0, x1, y1, w, colour=WHITE):
        self.c.thick_line(x0 * self.s, y0 * self.s, x1 * self.s, y1 * self.s, w * self.s, colour)

    def result(self):
        return self.c.downsampled(self.scale)


def notes(i):
    i.poly(ellipse_points(0.34, 0.7, 0.1, 0.075, -0.35))
    i.poly(ellipse_points(0.66, 0.62, 0.1, 0.075, -0.35))
    i.rect(0.405, 0.28, 0.44, 0.69)
    i.rect(0.725, 0.2, 0.76, 0.61)
    i.poly([(0.405, 0.28), (0.76, 0.2), (0.76, 0.29), (0.405, 0.37)])


def slash(i):
    i.line(0.2, 0.2, 0.8, 0.8, 0.13, TILE[:3] + (255,))
    i.line(0.2, 0.2, 0.8, 0.8, 0.08, RED)


def speaker(i):
    i.rect(0.2, 0.4, 0.34, 0.6)
    i.poly([(0.32, 0.4), (0.5, 0.25), (0.5, 0.75), (0.32, 0.6)])


def icon_music_on(size):
    i = Icon(size)
    i.tile()
    notes(i)
    return i.result()


def icon_music_off(size):
    i = Icon(size)
    i.tile()
    notes(i)
    slash(i)
    return i.result()


def icon_sound_on(size):
    i = Icon(size)
    i.tile()
    speaker(i)
    i.ring(0.5, 0.5, 0.2, 0.15, WHITE, -0.9, 0.9)
    i.ring(0.5, 0.5, 0.32, 0.27, WHITE, -0.9, 0.9)
    return i.result()


def icon_sound_off(size):
    i = Icon(size)
    i.tile()
    speaker(i)
    i.line(0.6, 0.38, 0.8, 0.62, 0.06)
    i.line(0.6, 0.62, 0.8, 0.38, 0.06)
    return i.result()


def icon_pause(size):
    i = Icon(size)
    i.tile()
    i.poly(rounded_rect_points(0.3, 0.25, 0.43, 0.75, 0.03))
    i.poly(rounded_rect_points(0.57, 0.25, 0.7, 0.75, 0.03))
    return i.result()


def icon_play(size):
    i = Icon(size)
    i.tile()
    i.poly([(0.36, 0.25), (0.76, 0.5), (0.36, 0.75)])
    return i.result()


def icon_camera(size):
    i = Icon(size)
    i.tile()
    i.poly(rounded_rect_points(0.18, 0.32, 0.82, 0.74, 0.06))
    i.poly([(0.36, 0.32), (0.41, 0.24), (0.59, 0.24), (0.64, 0.32)])
    i.circle(0.5, 0.53, 0.15, TILE[:3] + (255,))
    i.circle(0.5, 0.53, 0.1)
    i.circle(0.73, 0.4, 0.03, TILE[:3] + (255,))
    return i.result()


def magnifier(i):
    i.ring(0.44, 0.44, 0.22, 0.16)
    i.line(0.6, 0.6, 0.8, 0.8, 0.09)


def icon_zoom_in(size):
    i = Icon(size)
    i.tile()
    magnifier(i)
    i.rect(0.34, 0.415, 0.54, 0.465)
    i.rect(0.415, 0.34, 0.465, 0.54)
    return i.result()


def icon_zoom_out(size):
    i = Icon(size)
    i.tile()
    magnifier(i)
    i.rect(0.34, 0.415, 0.54, 0.465)
    return i.result()


def icon_help(size):
    i = Icon(size)
    i.tile()
    i.ring(0.5, 0.38, 0.17, 0.1, WHITE, -3.3, 1.2)  # the hook of the question mark, open at the lower left
    i.poly([(0.53, 0.5), (0.6, 0.5), (0.53, 0.64), (0.46, 0.64)])
    i.circle(0.5, 0.76, 0.055)
    return i.result()


def icon_back(size):
    i = Icon(size)
    i.tile()
    i.poly([(0.2, 0.5), (0.46, 0.26), (0.46, 0.4), (0.78, 0.4), (0.78, 0.6), (0.46, 0.6), (0.46, 0.74)])
    return i.result()


def icon_map(size):
    i = Icon(size)
    i.tile()
    panels = [(0.2, 0.4), (0.4, 0.6), (0.6, 0.8)]
    for k, (x0, x1) in enumerate(panels):
        lift = 0.04 if k % 2 else 0.0
        i.poly([(x0, 0.28 - lift + 0.04), (x1, 0.28 + lift), (x1, 0.74 + lift), (x0, 0.74 - lift + 0.04)],
               WHITE if k != 1 else (200, 206, 214, 255))
    i.circle(0.5, 0.47, 0.07, RED)
    return i.result()


def icon_coin(size):
    i = Icon(size)
    i.circle(0.5, 0.5, 0.42, (200, 140, 20, 255))
    i.circle(0.5, 0.5, 0.36, (250, 200, 50, 255))
    i.ring(0.5, 0.5, 0.3, 0.26, (210, 150, 30, 255))
    i.rect(0.45, 0.32, 0.55, 0.68, (210, 150, 30, 255))
    return i.result()


def app_icon(size):
    """The app's icon: a red car in front of a city skyline on a blue tile."""
    i = Icon(size)
    c, s = i.c, i.s
    c.vertical_gradient(0, s, (40, 110, 200), (150, 200, 240))
    for x0, x1, top in ((0.1, 0.26, 0.3), (0.26, 0.4, 0.18), (0.42, 0.56, 0.36), (0.58, 0.72, 0.22), (0.74, 0.9, 0.4)):
        i.rect(x0, top, x1, 0.7, (30, 50, 90, 255))
        if size >= 48:
            for wy in range(int(top * 20) + 1, 13):
                i.rect(x0 + 0.03, wy / 20 + 0.01, x1 - 0.03, wy / 20 + 0.025, (250, 220, 130, 255))
    i.rect(0.06, 0.7, 0.94, 0.94, (50, 52, 58, 255))
    i.poly([(0.1, 0.84), (0.9, 0.84), (0.9, 0.68), (0.74, 0.62), (0.1, 0.64)], (214, 30, 22, 255))
    i.poly([(0.28, 0.63), (0.68, 0.62), (0.6, 0.5), (0.36, 0.5)], (180, 24, 18, 255))
    i.poly([(0.33, 0.62), (0.64, 0.61), (0.58, 0.53), (0.38, 0.53)], (150, 200, 235, 255))
    for x in (0.28, 0.74):
        i.circle(x, 0.84, 0.09, (20, 20, 22, 255))
        i.circle(x, 0.84, 0.045, (190, 190, 196, 255))
    mask = Canvas(s, s)  # everything is cut to the rounded tile
    mask.polygon(i.p(rounded_rect_points(0.02, 0.02, 0.98, 0.98, 0.2)), (255, 255, 255, 255))
    c.pixels[3::4] = mask.pixels[3::4]
    return i.result()


# ---- UI backgrounds, near white so that an image's colour tints them

def ui_button():
    c = Canvas(1024, 384)  # drawn at 4x
    c.vertical_gradient(0, 384, (255, 255, 255), (206, 210, 218))
    mask = Canvas(1024, 384)
    mask.polygon(rounded_rect_points(4, 4, 1020, 380, 64), (255, 255, 255, 255))
    c.rect(24, 12, 1000, 28, (255, 255, 255, 110))  # a highlight along the top edge
    c.pixels[3::4] = mask.pixels[3::4]
    return c.downsampled(4)


def ui_panel():
    c = Canvas(1024, 1024)  # drawn at 4x
    c.polygon(rounded_rect_points(0, 0, 1024, 1024, 96), (250, 250, 252))
    c.polygon(rounded_rect_points(24, 24, 1000, 1000, 76), (236, 238, 242))
    c.pixels[3::4] = bytes(230 if a else 0 for a in c.pixels[3::4])  # the game shows through
    return c.downsampled(4)


SURFACES = {
    "road_straight": road_straight, "road_junction": road_junction, "road_t_junction": road_t_junction,
    "road_corner": road_corner, "sidewalk": sidewalk, "kerb": kerb, "grass": grass, "plaza": plaza,
    "facade_brick": facade_brick, "facade_brick_light": facade_brick_light, "facade_stucco": facade_stucco,
    "facade_office": facade_office, "facade_glass": facade_glass,
    "facade_shop": facade_shop, "roof": roof, "barrier_stripes": barrier_stripes, "car_lights": car_lights,
    "marker_stripes": marker_stripes, "turntable": turntable, "ui_button": ui_button, "ui_panel": ui_panel,
}
LOADING = {"loading_1": loading_dusk, "loading_2": loading_night, "loading_3": loading_map}
ICONS = {"icon_music_on": icon_music_on, "icon_music_off": icon_music_off, "icon_sound_on": icon_sound_on,
         "icon_sound_off": icon_sound_off, "icon_pause": icon_pause, "icon_play": icon_play,
         "icon_camera": icon_camera, "icon_zoom_in": icon_zoom_in, "icon_zoom_out": icon_zoom_out,
         "icon_back": icon_back, "icon_help": icon_help, "icon_map": icon_map, "icon_coin": icon_coin}
ICON_SIZE = 128
APP_ICON_SIZES = (16, 32, 48, 64, 128, 256)
OPAQUE = set(SURFACES) - {"marker_stripes", "ui_button", "ui_panel"}


def all_textures():
    """name -> function drawing it (a Canvas), and whether it keeps its alpha channel."""
    out = {}
    for name, fn in SURFACES.items():
        out[name] = (fn, name not in OPAQUE)
    for name, fn in LOADING.items():
        out[name] = (fn, False)
    for name, fn in ICONS.items():
        out[name] = ((lambda f: lambda: f(ICON_SIZE))(fn), True)
    for size in APP_ICON_SIZES:
        out["app_icon_%d" % size] = ((lambda n: lambda: app_icon(n))(size), True)
    return out


def write(names, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    textures = all_textures()
    for name in names:
        fn, alpha = textures[name]
        with open(os.path.join(out_dir, name + ".png"), "wb") as f:
            f.write(fn().png(alpha))


def main():
    parser = argparse.ArgumentParser(description="Draws the game's textures.")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "content", "textures"))
    parser.add_argument("names", nargs="*", help="only these textures (default: all)")
    args = parser.parse_args()
    names = args.names or sorted(all_textures())
    unknown = [n for n in names if n not in all_textures()]
    if unknown:
        parser.error("unknown texture(s): %s" % ", ".join(unknown))
    write(names, args.out)
    print("textures: %d files in %s" % (len(names), os.path.normpath(args.out)))


if __name__ == "__main__":
    main()
