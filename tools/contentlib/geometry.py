# Flat-shaded low-poly geometry: triangles with per-face normals and UVs, built from boxes,
# extruded profiles, frustums, cylinders, cones and rings. Units are metres, y is up.
import math


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _normalised(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (0.0, 1.0, 0.0) if n == 0 else (v[0] / n, v[1] / n, v[2] / n)


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _centroid(points):
    n = len(points)
    return tuple(sum(p[i] for p in points) / n for i in range(3))


def _polygon_normal(points):
    # Newell's method: robust for any planar polygon, whatever its first corner.
    nx = ny = nz = 0.0
    for i, a in enumerate(points):
        b = points[(i + 1) % len(points)]
        nx += (a[1] - b[1]) * (a[2] + b[2])
        ny += (a[2] - b[2]) * (a[0] + b[0])
        nz += (a[0] - b[0]) * (a[1] + b[1])
    return _normalised((nx, ny, nz))


class _SolidBuilder:
    def __init__(self, geometry, centre):
        self.g, self.centre = geometry, centre

    def polygon(self, points, uvs=None):
        self.g.polygon(points, uvs, _sub(_centroid(points), self.centre))

    def quad(self, a, b, c, d, uv=((0, 1), (1, 1), (1, 0), (0, 0))):
        self.polygon([a, b, c, d], list(uv))


class Geometry:
    """One primitive's worth of triangles. Faces are given counter-clockwise seen from outside
    (glTF's front face)."""

    def __init__(self):
        self.positions, self.normals, self.uvs, self.indices = [], [], [], []

    def polygon(self, points, uvs=None, facing=None):
        """A planar polygon that every corner can see from the first (convex, or star-shaped
        around its first corner), fanned from that corner. With facing (a direction), the
        polygon is turned round when its front would point away from it."""
        uvs = list(uvs or [(0.0, 0.0)] * len(points))
        normal = _polygon_normal(points)
        if facing is not None and _dot(normal, facing) < 0:
            # keep the first corner first: a polygon fanned from it stays the same shape
            points, uvs = points[:1] + points[:0:-1], uvs[:1] + uvs[:0:-1]
            normal = (-normal[0], -normal[1], -normal[2])
        base = len(self.positions)
        for p, uv in zip(points, uvs):
            self.positions.append(tuple(float(c) for c in p))
            self.normals.append(normal)
            self.uvs.append((float(uv[0]), float(uv[1])))
        for i in range(1, len(points) - 1):
            self.indices += [base, base + i, base + i + 1]
        return self

    def quad(self, a, b, c, d, uv=((0, 1), (1, 1), (1, 0), (0, 0)), facing=None):
        return self.polygon([a, b, c, d], list(uv), facing)

    def solid(self, centre):
        """Turns every polygon of a convex piece so that it faces away from centre."""
        return _SolidBuilder(self, centre)

    def extend(self, other):
        base = len(self.positions)
        self.positions += other.positions
        self.normals += other.normals
        self.uvs += other.uvs
        self.indices += [i + base for i in other.indices]
        return self

    def transformed(self, offset=(0, 0, 0), scale=(1, 1, 1)):
        g = Geometry()
        g.positions = [(p[0] * scale[0] + offset[0], p[1] * scale[1] + offset[1], p[2] * scale[2] + offset[2])
                       for p in self.positions]
        g.normals = [_normalised((n[0] / scale[0], n[1] / scale[1], n[2] / scale[2])) for n in self.normals]
        g.uvs = list(self.uvs)
        g.indices = list(self.indices)
        return g

    def bounds(self):
        lo = tuple(min(p[i] for p in self.positions) for i in range(3))
        hi = tuple(max(p[i] for p in self.positions) for i in range(3))
        return lo, hi


def box(lo, hi, uv_scale=None, faces="xXyYzZ"):
    """Axis-aligned box from corner lo to hi. faces picks sides: x/X = -x/+x, y/Y, z/Z.
    uv_scale (su, sv): UVs in metres divided by su, sv (tiling); otherwise 0..1 per face."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    geometry = Geometry()
    g = geometry.solid(((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))

    def uv(w, h):
        # Walls tile upwards from their bottom edge (v = 1 at the bottom, as images run top
        # down), so a facade's ground floor lines up with the bottom of its texture.
        if uv_scale is None:
            return ((0, 1), (1, 1), (1, 0), (0, 0))
        su, sv = uv_scale
        return ((0, 1), (w / su, 1), (w / su, 1 - h / sv), (0, 1 - h / sv))
    if "Z" in faces:
        g.quad((x1, y0, z1), (x0, y0, z1), (x0, y1, z1), (x1, y1, z1), uv(x1 - x0, y1 - y0))
    if "z" in faces:
        g.quad((x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0), uv(x1 - x0, y1 - y0))
    if "X" in faces:
        g.quad((x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0), uv(z1 - z0, y1 - y0))
    if "x" in faces:
        g.quad((x0, y0, z1), (x0, y0, z0), (x0, y1, z0), (x0, y1, z1), uv(z1 - z0, y1 - y0))
    if "Y" in faces:
        g.quad((x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1), uv(x1 - x0, z1 - z0))
    if "y" in faces:
        g.quad((x0, y0, z1), (x1, y0, z1), (x1, y0, z0), (x0, y0, z0), uv(x1 - x0, z1 - z0))
    return geometry


def extruded_profile(profile, half_width, uv_scale=1.0):
    """A side profile [(z, y), ...] (convex, counter-clockwise seen from +x) extruded across
    x = -half_width..+half_width: the two side faces and the band of faces around it."""
    geometry = Geometry()
    zc = sum(z for z, _ in profile) / len(profile)
    yc = sum(y for _, y in profile) / len(profile)
    g = geometry.solid((0.0, yc, zc))
    right = [(-half_width, y, z) for z, y in profile]
    left = [(half_width, y, z) for z, y in profile]
    g.polygon(left, [(z / uv_scale, y / uv_scale) for z, y in profile])
    g.polygon(list(reversed(right)), [(z / uv_scale, y / uv_scale) for z, y in reversed(profile)])
    n = len(profile)
    for i in range(n):
        j = (i + 1) % n
        g.quad(right[i], right[j], left[j], left[i])
    return geometry


def frustum(bottom, top):
    """A solid between two horizontal rectangles, each (x0, z0, x1, z1, y); the sides and the top."""
    bx0, bz0, bx1, bz1, by = bottom
    tx0, tz0, tx1, tz1, ty = top
    b = [(bx0, by, bz0), (bx1, by, bz0), (bx1, by, bz1), (bx0, by, bz1)]
    t = [(tx0, ty, tz0), (tx1, ty, tz0), (tx1, ty, tz1), (tx0, ty, tz1)]
    centre = ((bx0 + bx1) / 2, (by + ty) / 2, (bz0 + bz1) / 2)
    sides = Geometry()
    for i in range(4):
        j = (i + 1) % 4
        sides.polygon([b[j], b[i], t[i], t[j]], [(0, 1), (1, 1), (1, 0), (0, 0)], _sub(_centroid([b[j], b[i], t[i], t[j]]), centre))
    top_face = Geometry().polygon([t[0], t[3], t[2], t[1]], facing=(0, 1, 0))
    return sides, top_face


def cylinder(radius, length, segments, axis="y", caps=True, radius_top=None, uv_wrap=1.0):
    """A cylinder (or a truncated cone when radius_top differs) centred on the origin along the
    axis; for axis y it runs from y=0 to y=length."""
    rt = radius if radius_top is None else radius_top
    geometry = Geometry()
    centre = {"y": (0.0, length / 2, 0.0), "x": (0.0, 0.0, 0.0), "z": (0.0, 0.0, 0.0)}[axis]
    if rt == 0:  # a cone's centroid sits low on its axis
        centre = {"y": (0.0, length / 4, 0.0), "x": (-length / 4, 0.0, 0.0), "z": (0.0, 0.0, -length / 4)}[axis]
    g = geometry.solid(centre)

    def place(r, a, h):
        c, s = r * math.cos(a), r * math.sin(a)
        if axis == "y":
            return (c, h, s)
        if axis == "x":
            return (h - length / 2, c, s)
        return (c, s, h - length / 2)
    ring = [2 * math.pi * i / segments for i in range(segments + 1)]
    for i in range(segments):
        a0, a1 = ring[i], ring[i + 1]
        u0, u1 = uv_wrap * i / segments, uv_wrap * (i + 1) / segments
        quad = [place(radius, a1, 0), place(radius, a0, 0), place(rt, a0, length), place(rt, a1, length)]
        if rt > 0:
            g.quad(*quad, uv=((u1, 1), (u0, 1), (u0, 0), (u1, 0)))
        else:
            tri = [quad[0], quad[1], quad[2]]
            g.polygon(tri, [(u1, 1), (u0, 1), (u0, 0)])
    if caps:
        bottom = [place(radius, a, 0) for a in ring[:-1]]
        top = [place(rt, a, length) for a in ring[:-1]]
        cap_uv = lambda r: [(0.5 + 0.5 * math.cos(a), 0.5 + 0.5 * math.sin(a)) for a in ring[:-1]]
        g.polygon(bottom, cap_uv(radius))
        if rt > 0:
            g.polygon(top, cap_uv(rt))
    return geometry


def ring(inner, outer, height, segments, u_repeat=4.0):
    """A flat ring lying on y=0 with a little height (top, inner and outer walls); u runs around
    the ring u_repeat times, v across it, so a scrolling texture travels round."""
    g = Geometry()
    for i in range(segments):
        a0, a1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
        u0, u1 = u_repeat * i / segments, u_repeat * (i + 1) / segments
        pi0 = (inner * math.cos(a0), height, inner * math.sin(a0))
        pi1 = (inner * math.cos(a1), height, inner * math.sin(a1))
        po0 = (outer * math.cos(a0), height, outer * math.sin(a0))
        po1 = (outer * math.cos(a1), height, outer * math.sin(a1))
        mid = (math.cos((a0 + a1) / 2), 0.0, math.sin((a0 + a1) / 2))
        g.quad(pi0, pi1, po1, po0, uv=((u0, 0), (u1, 0), (u1, 1), (u0, 1)), facing=(0, 1, 0))
        g.quad((po0[0], 0, po0[2]), po0, po1, (po1[0], 0, po1[2]), uv=((u0, 1), (u0, 1), (u1, 1), (u1, 1)), facing=mid)
        g.quad((pi1[0], 0, pi1[2]), pi1, pi0, (pi0[0], 0, pi0[2]), uv=((u1, 0), (u1, 0), (u0, 0), (u0, 0)),
               facing=(-mid[0], 0.0, -mid[2]))
    return g


def faces_pointing_inward(geometry, centre):
    """How many triangles of a convex piece face towards centre (the tests expect none)."""
    bad = 0
    for t in range(0, len(geometry.indices), 3):
        tri = [geometry.positions[geometry.indices[t + k]] for k in range(3)]
        wound = _cross(_sub(tri[1], tri[0]), _sub(tri[2], tri[0]))
        if _dot(wound, _sub(_centroid(tri), centre)) < 0:
            bad += 1
    return bad
