# A small RGBA canvas for drawing the game's textures and pictures: spans, polygons, circles,
# gradients, value noise, and box-filter downsampling for antialiased icons.
import math

from .png import encode_png


def hash01(x, y, seed=0):
    """A deterministic pseudo-random value in [0, 1) for an integer lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000)


def tiling_noise(x, y, scale, period, seed=0):
    """Smooth noise in [0, 1) with features about scale pixels across, repeating every period
    pixels (a multiple of scale), so textures tile."""
    cells = period // scale
    fx, fy = x / scale, y / scale
    ix, iy = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - ix, fy - iy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    h = lambda i, j: hash01(i % cells, j % cells, seed)
    a, b, c, d = h(ix, iy), h(ix + 1, iy), h(ix, iy + 1), h(ix + 1, iy + 1)
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty


def rgba(colour):
    """(r, g, b[, a]) as 0..255 ints; floats are read as 0..1."""
    c = list(colour)
    if any(isinstance(v, float) for v in c):
        c = [int(round(max(0.0, min(1.0, v)) * 255)) for v in c]
    return tuple(c) if len(c) == 4 else tuple(c) + (255,)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(rgba(a), rgba(b)))


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = bytearray(bytes(rgba(colour)) * (width * height))

    # ---- writing pixels

    def span(self, y, x0, x1, colour):
        """Pixels x0..x1-1 of row y; colours with alpha below 255 blend over what is there."""
        if y < 0 or y >= self.height:
            return
        x0, x1 = max(0, int(x0)), min(self.width, int(x1))
        if x1 <= x0:
            return
        c = rgba(colour)
        start = (y * self.width + x0) * 4
        if c[3] == 255:
            self.pixels[start:start + (x1 - x0) * 4] = bytes(c) * (x1 - x0)
            return
        a = c[3] / 255.0
        p = self.pixels
        for i in range(start, start + (x1 - x0) * 4, 4):
            p[i] = int(p[i] + (c[0] - p[i]) * a + 0.5)
            p[i + 1] = int(p[i + 1] + (c[1] - p[i + 1]) * a + 0.5)
            p[i + 2] = int(p[i + 2] + (c[2] - p[i + 2]) * a + 0.5)
            p[i + 3] = int(p[i + 3] + (255 - p[i + 3]) * a + 0.5)

    def put(self, x, y, colour):
        self.span(y, x, x + 1, colour)

    def get(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.pixels[i:i + 4])

    def set_raw(self, x, y, c):
        i = (y * self.width + x) * 4
        self.pixels[i:i + 4] = bytes(c)

    def fill(self, colour):
        self.rect(0, 0, self.width, self.height, colour)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, int(y0)), min(self.height, int(y1))):
            self.span(y, x0, x1, colour)

    def vertical_gradient(self, y0, y1, top, bottom, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        for y in range(max(0, int(y0)), min(self.height, int(y1))):
            t = (y - y0) / max(1, (y1 - y0 - 1))
            self.span(y, x0, x1, mix(top, bottom, t))

    def polygon(self, points, colour):
        """Even-odd fill, sampling pixel centres."""
        ys = [p[1] for p in points]
        for y in range(max(0, int(math.floor(min(ys)))), min(self.height, int(math.ceil(max(ys))) + 1)):
            cy = y + 0.5
            xs = []
            for i, (ax, ay) in enumerate(points):
                bx, by = points[(i + 1) % len(points)]
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self.span(y, int(math.ceil(xs[i] - 0.5)), int(math.ceil(xs[i + 1] - 0.5)), colour)

    def circle(self, cx, cy, r, colour):
        for y in range(max(0, int(cy - r - 1)), min(self.height, int(cy + r + 2))):
            dy = y + 0.5 - cy
            if abs(dy) > r:
                continue
            dx = math.sqrt(r * r - dy * dy)
            self.span(y, int(math.ceil(cx - dx - 0.5)), int(math.ceil(cx + dx - 0.5)), colour)

    def ring(self, cx, cy, r_outer, r_inner, colour, a0=None, a1=None):
        """An annulus, optionally only between angles a0..a1 (radians, y down, 0 = +x)."""
        for y in range(max(0, int(cy - r_outer - 1)), min(self.height, int(cy + r_outer + 2))):
            for x in range(max(0, int(cx - r_outer - 1)), min(self.width, int(cx + r_outer + 2))):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                d = math.hypot(dx, dy)
                if r_inner <= d <= r_outer:
                    if a0 is not None:
                        a = math.atan2(dy, dx)
                        if not (a0 <= a <= a1):
                            continue
                    self.put(x, y, colour)

    def thick_line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1.0
        ox, oy = -dy / n * width / 2, dx / n * width / 2
        self.polygon([(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)], colour)

    def each_pixel(self, fn):
        """Replace every pixel by fn(x, y) -> (r, g, b, a) ints."""
        p, w = self.pixels, self.width
        for y in range(self.height):
            row = (y * w) * 4
            for x in range(w):
                i = row + x * 4
                p[i:i + 4] = bytes(fn(x, y))

    # ---- output

    def downsampled(self, factor):
        """Box filter by an integer factor, averaging with alpha weights so that transparent
        surroundings leave no dark fringe."""
        out = Canvas(self.width // factor, self.height // factor)
        p, w = self.pixels, self.width
        n = factor * factor
        for oy in range(out.height):
            for ox in range(out.width):
                r = g = b = a = 0
                for y in range(oy * factor, oy * factor + factor):
                    i = (y * w + ox * factor) * 4
                    for _ in range(factor):
                        pa = p[i + 3]
                        r += p[i] * pa
                        g += p[i + 1] * pa
                        b += p[i + 2] * pa
                        a += pa
                        i += 4
                if a:
                    out.set_raw(ox, oy, (r // a, g // a, b // a, a // n))
        return out

    def png(self, alpha=True):
        if alpha:
            return encode_png(self.width, self.height, 4, self.pixels)
        p = self.pixels
        rgb = bytearray(len(p) // 4 * 3)
        for k in range(3):
            rgb[k::3] = p[k::4]
        return encode_png(self.width, self.height, 3, bytes(rgb))


def rounded_rect_points(x0, y0, x1, y1, r, steps=6):
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def ellipse_points(cx, cy, rx, ry, rotation=0.0, steps=24):
    c, s = math.cos(rotation), math.sin(rotation)
    pts = []
    for i in range(steps):
        a = 2 * math.pi * i / steps
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * c - y * s, cy + x * s + y * c))
    return pts
