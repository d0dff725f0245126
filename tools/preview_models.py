#!/usr/bin/env python3
# Draws a contact sheet of models (a three-quarter view of each, flat shaded with the material
# colours and textures, a car's rear towards the viewer) into one PNG, to look the models over
# without starting the game:  tools/preview_models.py --out /tmp/models.png [names...]
import argparse
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from contentlib.glb import parse_glb  # noqa: E402
from contentlib.png import decode_png  # noqa: E402
from contentlib.raster import Canvas  # noqa: E402

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
MODELS = os.path.join(CONTENT, "models")
_textures = {}


def texture(name):
    """(width, height, channels, pixels) of a content texture, read once."""
    if name not in _textures:
        with open(os.path.join(CONTENT, "textures", name + ".png"), "rb") as f:
            _textures[name] = decode_png(f.read())
    return _textures[name]


def sample(name, u, v):
    w, h, ch, px = texture(name)
    x, y = int((u % 1.0) * w) % w, int((v % 1.0) * h) % h
    i = (y * w + x) * ch
    return px[i] / 255, px[i + 1] / 255, px[i + 2] / 255


def triangles(path):
    """(a, b, c, rgba, (uv a, uv b, uv c), texture or None) for every triangle, in model space."""
    doc, binary = parse_glb(open(path, "rb").read())

    def values(a):
        acc = doc["accessors"][a]
        view = doc["bufferViews"][acc["bufferView"]]
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3}[acc["type"]]
        fmt = {5126: "f", 5123: "H", 5125: "I"}[acc["componentType"]]
        flat = struct.unpack_from("<%d%s" % (acc["count"] * width, fmt), binary, view.get("byteOffset", 0))
        return [flat[i:i + width] for i in range(0, len(flat), width)]
    out = []

    def walk(n, offset):
        node = doc["nodes"][n]
        offset = [o + t for o, t in zip(offset, node.get("translation", [0, 0, 0]))]
        if "mesh" in node:
            for prim in doc["meshes"][node["mesh"]]["primitives"]:
                pos = [tuple(p[i] + offset[i] for i in range(3)) for p in values(prim["attributes"]["POSITION"])]
                uvs = values(prim["attributes"]["TEXCOORD_0"])
                idx = [i[0] for i in values(prim["indices"])]
                material = doc["materials"][prim["material"]]
                colour = material["pbrMetallicRoughness"]["baseColorFactor"]
                tex = material.get("extras", {}).get("texture")
                for t in range(0, len(idx), 3):
                    tri = [idx[t], idx[t + 1], idx[t + 2]]
                    out.append((pos[tri[0]], pos[tri[1]], pos[tri[2]], colour, [uvs[k] for k in tri], tex))
        for c in node.get("children", []):
            walk(c, offset)
    for r in doc["scenes"][0]["nodes"]:
        walk(r, [0, 0, 0])
    return out


def render(tris, size):
    c = Canvas(size, size, (200, 210, 220, 255))
    depth = [float("inf")] * (size * size)
    pts = [p for t in tris for p in t[:3]]
    lo = [min(p[i] for p in pts) for i in range(3)]
    hi = [max(p[i] for p in pts) for i in range(3)]
    centre = [(lo[i] + hi[i]) / 2 for i in range(3)]
    radius = max(hi[i] - lo[i] for i in range(3)) * 0.55 or 1.0
    yaw, pitch = math.radians(35), math.radians(-25)
    light = (0.4, 0.8, 0.45)

    def view(p):
        x, y, z = (p[i] - centre[i] for i in range(3))
        x, z = x * math.cos(yaw) - z * math.sin(yaw), x * math.sin(yaw) + z * math.cos(yaw)
        y, z = y * math.cos(pitch) - z * math.sin(pitch), y * math.sin(pitch) + z * math.cos(pitch)
        return (size / 2 - x / radius * size / 2, size / 2 - y / radius * size / 2, z)
    for a, b, cc, colour, uv, tex in tris:
        u = [b[i] - a[i] for i in range(3)]
        v = [cc[i] - a[i] for i in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        ln = math.sqrt(sum(k * k for k in n)) or 1
        shade = 0.45 + 0.55 * max(0.0, sum(n[i] / ln * light[i] for i in range(3)))
        pa, pb, pc = view(a), view(b), view(cc)
        area = (pb[0] - pa[0]) * (pc[1] - pa[1]) - (pb[1] - pa[1]) * (pc[0] - pa[0])
        if area == 0:
            continue
        rgb = tuple(int(255 * min(1, colour[i] * shade)) for i in range(3)) + (255,)
        x0, x1 = max(0, int(min(pa[0], pb[0], pc[0]))), min(size - 1, int(max(pa[0], pb[0], pc[0])) + 1)
        y0, y1 = max(0, int(min(pa[1], pb[1], pc[1]))), min(size - 1, int(max(pa[1], pb[1], pc[1])) + 1)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px, py = x + 0.5, y + 0.5
                w0 = ((pb[0] - px) * (pc[1] - py) - (pb[1] - py) * (pc[0] - px)) / area
                w1 = ((pc[0] - px) * (pa[1] - py) - (pc[1] - py) * (pa[0] - px)) / area
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * pa[2] + w1 * pb[2] + w2 * pc[2]
                if z < depth[y * size + x]:
                    depth[y * size + x] = z
                    if tex:
                        t = sample(tex, w0 * uv[0][0] + w1 * uv[1][0] + w2 * uv[2][0],
                                   w0 * uv[0][1] + w1 * uv[1][1] + w2 * uv[2][1])
                        c.set_raw(x, y, tuple(int(255 * min(1, colour[i] * t[i] * shade)) for i in range(3)) + (255,))
                    else:
                        c.set_raw(x, y, rgb)
    return c


def main():
    parser = argparse.ArgumentParser(description="Contact sheet of the models.")
    parser.add_argument("--out", required=True)
    parser.add_argument("--size", type=int, default=200)
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    names = args.names or sorted(f[:-4] for f in os.listdir(MODELS) if f.endswith(".glb"))
    cols = min(6, len(names))
    sheet = Canvas(cols * args.size, ((len(names) + cols - 1) // cols) * args.size, (255, 255, 255, 255))
    for k, name in enumerate(names):
        img = render(triangles(os.path.join(MODELS, name + ".glb")), args.size)
        ox, oy = (k % cols) * args.size, (k // cols) * args.size
        for y in range(args.size):
            i = y * args.size * 4
            j = ((oy + y) * sheet.width + ox) * 4
            sheet.pixels[j:j + args.size * 4] = img.pixels[i:i + args.size * 4]
    with open(args.out, "wb") as f:
        f.write(sheet.png(alpha=False))


if __name__ == "__main__":
    main()
