# Binary glTF 2.0: a writer for the low-poly models the tools build, and a validator that checks
# what our loader relies on (chunks, buffer views and accessors in range, indices within their
# vertex count, node hierarchy a forest, every primitive with a named material).
import json
import math
import struct

GLB_MAGIC = b"glTF"
CHUNK_JSON = 0x4E4F534A
CHUNK_BIN = 0x004E4942
FLOAT, UNSIGNED_SHORT, UNSIGNED_INT, UNSIGNED_BYTE = 5126, 5123, 5125, 5121
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
COMPONENT_SIZES = {5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4}
TYPE_SIZES = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


class GlbError(ValueError):
    pass


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class GlbBuilder:
    """Collects materials, meshes and nodes, then writes one .glb with a single buffer."""

    def __init__(self):
        self.materials, self.meshes, self.nodes = [], [], []
        self.buffer_views, self.accessors = [], []
        self.bin = bytearray()
        self._material_index = {}

    def material(self, name, colour, emission=None, metallic=0.0, roughness=0.8, texture=None):
        if name in self._material_index:
            return self._material_index[name]
        entry = {"name": name, "pbrMetallicRoughness": {
            "baseColorFactor": [round(c, 4) for c in colour],
            "metallicFactor": metallic, "roughnessFactor": roughness}}
        if emission:
            entry["emissiveFactor"] = [round(c, 4) for c in emission[:3]]
        if colour[3] < 1.0:
            entry["alphaMode"] = "BLEND"
        if texture:  # the game's material files carry the texture; this is for other viewers
            entry["extras"] = {"texture": texture}
        self.materials.append(entry)
        self._material_index[name] = len(self.materials) - 1
        return self._material_index[name]

    def _view(self, data, target):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.buffer_views.append({"buffer": 0, "byteOffset": len(self.bin),
                                  "byteLength": len(data), "target": target})
        self.bin += data
        return len(self.buffer_views) - 1

    def _float_accessor(self, values, kind, with_bounds=False):
        width = TYPE_SIZES[kind]
        flat = [c for v in values for c in v]
        view = self._view(struct.pack("<%df" % len(flat), *flat), ARRAY_BUFFER)
        acc = {"bufferView": view, "componentType": FLOAT, "count": len(values), "type": kind}
        if with_bounds:
            acc["min"] = [min(f32(v[i]) for v in values) for i in range(width)]
            acc["max"] = [max(f32(v[i]) for v in values) for i in range(width)]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def _index_accessor(self, indices, vertex_count):
        if vertex_count <= 65535:
            data, ctype = struct.pack("<%dH" % len(indices), *indices), UNSIGNED_SHORT
        else:
            data, ctype = struct.pack("<%dI" % len(indices), *indices), UNSIGNED_INT
        view = self._view(data, ELEMENT_ARRAY_BUFFER)
        self.accessors.append({"bufferView": view, "componentType": ctype,
                               "count": len(indices), "type": "SCALAR"})
        return len(self.accessors) - 1

    def mesh(self, name, primitives):
        """primitives: list of (material index, Geometry) in slot order."""
        prims = []
        for material, geo in primitives:
            if not geo.indices:
                raise GlbError("mesh %s: empty primitive for material %d" % (name, material))
            attrs = {"POSITION": self._float_accessor(geo.positions, "VEC3", True),
                     "NORMAL": self._float_accessor(geo.normals, "VEC3"),
                     "TEXCOORD_0": self._float_accessor(geo.uvs, "VEC2")}
            prims.append({"attributes": attrs, "indices": self._index_accessor(geo.indices, len(geo.positions)),
                          "material": material, "mode": 4})
        self.meshes.append({"name": name, "primitives": prims})
        return len(self.meshes) - 1

    def node(self, name, mesh=None, translation=None, rotation=None, children=None):
        entry = {"name": name}
        if mesh is not None:
            entry["mesh"] = mesh
        if translation and any(translation):
            entry["translation"] = [round(c, 5) for c in translation]
        if rotation:
            entry["rotation"] = [round(c, 6) for c in rotation]
        if children:
            entry["children"] = list(children)
        self.nodes.append(entry)
        return len(self.nodes) - 1

    def to_bytes(self, roots, extras=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        doc = {"asset": {"version": "2.0", "generator": "citydrive tools/make_models.py"},
               "scene": 0, "scenes": [{"nodes": list(roots)}], "nodes": self.nodes,
               "meshes": self.meshes, "materials": self.materials,
               "accessors": self.accessors, "bufferViews": self.buffer_views,
               "buffers": [{"byteLength": len(self.bin)}]}
        if extras:
            doc["scenes"][0]["extras"] = extras
        text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
        text += b" " * (-len(text) % 4)
        total = 12 + 8 + len(text) + 8 + len(self.bin)
        return (GLB_MAGIC + struct.pack("<II", 2, total)
                + struct.pack("<II", len(text), CHUNK_JSON) + text
                + struct.pack("<II", len(self.bin), CHUNK_BIN) + bytes(self.bin))


# ---- reading and checking

def parse_glb(data):
    """Returns (json document, bin chunk bytes); GlbError for a malformed container."""
    if len(data) < 20 or data[:4] != GLB_MAGIC:
        raise GlbError("not a binary glTF: bad magic")
    version, length = struct.unpack("<II", data[4:12])
    if version != 2:
        raise GlbError("container version %d, expected 2" % version)
    if length != len(data):
        raise GlbError("header length %d does not match the file's %d bytes" % (length, len(data)))
    json_len, json_type = struct.unpack("<II", data[12:20])
    if json_type != CHUNK_JSON:
        raise GlbError("first chunk is not JSON")
    if json_len % 4 or 20 + json_len > len(data):
        raise GlbError("JSON chunk length %d is unaligned or runs past the end" % json_len)
    try:
        doc = json.loads(data[20:20 + json_len].decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        raise GlbError("JSON chunk does not parse: %s" % e)
    pos, binary = 20 + json_len, b""
    if pos < len(data):
        if pos + 8 > len(data):
            raise GlbError("truncated BIN chunk header")
        bin_len, bin_type = struct.unpack("<II", data[pos:pos + 8])
        if bin_type != CHUNK_BIN:
            raise GlbError("second chunk is not BIN")
        if bin_len % 4 or pos + 8 + bin_len != len(data):
            raise GlbError("BIN chunk length %d is unaligned or does not end the file" % bin_len)
        binary = data[pos + 8:pos + 8 + bin_len]
    return doc, binary


def _index(doc, key, i, what):
    items = doc.get(key, [])
    if not isinstance(i, int) or not 0 <= i < len(items):
        raise GlbError("%s refers to %s[%r], which does not exist" % (what, key, i))
    return items[i]


def _accessor_values(doc, binary, a, what):
    acc = _index(doc, "accessors", a, what)
    ctype, kind, count = acc.get("componentType"), acc.get("type"), acc.get("count")
    if ctype not in COMPONENT_SIZES or kind not in TYPE_SIZES or not isinstance(count, int) or count < 1:
        raise GlbError("accessor %d has a bad componentType, type or count" % a)
    view = _index(doc, "bufferViews", acc.get("bufferView"), "accessor %d" % a)
    buf = _index(doc, "buffers", view.get("buffer"), "bufferView %d" % acc["bufferView"])
    start = view.get("byteOffset", 0)
    if start + view["byteLength"] > buf["byteLength"] or buf["byteLength"] > len(binary):
        raise GlbError("bufferView %d runs past its buffer" % acc["bufferView"])
    elem = COMPONENT_SIZES[ctype] * TYPE_SIZES[kind]
    stride = view.get("byteStride", elem)
    offset = acc.get("byteOffset", 0)
    if offset + stride * (count - 1) + elem > view["byteLength"]:
        raise GlbError("accessor %d (%d x %s) runs past bufferView %d" % (a, count, kind, acc["bufferView"]))
    if (start + offset) % COMPONENT_SIZES[ctype]:
        raise GlbError("accessor %d is not aligned to its component size" % a)
    fmt = {5120: "b", 5121: "B", 5122: "h", 5123: "H", 5125: "I", 5126: "f"}[ctype]
    width = TYPE_SIZES[kind]
    out = []
    for i in range(count):
        out.append(struct.unpack_from("<%d%s" % (width, fmt), binary, start + offset + i * stride))
    return acc, out


def validate_glb(data):
    """Checks a .glb and returns a summary: {'nodes': names, 'meshes': {name: [material names]},
    'roots': names, 'triangles': n}. Raises GlbError naming the first fault."""
    doc, binary = parse_glb(data)
    if doc.get("asset", {}).get("version") != "2.0":
        raise GlbError("asset.version must be \"2.0\"")
    buffers = doc.get("buffers", [])
    if len(buffers) != 1 or "uri" in buffers[0]:
        raise GlbError("expected exactly one buffer, the BIN chunk")
    if buffers[0]["byteLength"] > len(binary):
        raise GlbError("buffer 0 declares %d bytes, BIN chunk holds %d" % (buffers[0]["byteLength"], len(binary)))
    for i, view in enumerate(doc.get("bufferViews", [])):
        if view.get("byteOffset", 0) + view.get("byteLength", 0) > buffers[0]["byteLength"]:
            raise GlbError("bufferView %d runs past buffer 0" % i)
    materials = doc.get("materials", [])
    for i, m in enumerate(materials):
        if not m.get("name"):
            raise GlbError("material %d has no name" % i)
    triangles, mesh_summary = 0, {}
    for mi, mesh in enumerate(doc.get("meshes", [])):
        if not mesh.get("primitives"):
            raise GlbError("mesh %d has no primitives" % mi)
        slots = []
        for pi, prim in enumerate(mesh["primitives"]):
            where = "mesh %d primitive %d" % (mi, pi)
            attrs = prim.get("attributes", {})
            if "POSITION" not in attrs:
                raise GlbError(where + " has no POSITION")
            pos_acc, positions = _accessor_values(doc, binary, attrs["POSITION"], where)
            if pos_acc["type"] != "VEC3" or pos_acc["componentType"] != FLOAT:
                raise GlbError(where + ": POSITION must be float VEC3")
            if "min" not in pos_acc or "max" not in pos_acc:
                raise GlbError(where + ": POSITION accessor needs min and max")
            for axis in range(3):
                lo = min(p[axis] for p in positions)
                hi = max(p[axis] for p in positions)
                if not (math.isclose(lo, pos_acc["min"][axis], abs_tol=1e-6) and math.isclose(hi, pos_acc["max"][axis], abs_tol=1e-6)):
                    raise GlbError(where + ": POSITION min/max do not match the data")
            for name, a in attrs.items():
                acc, _ = _accessor_values(doc, binary, a, where + " " + name)
                if acc["count"] != pos_acc["count"]:
                    raise GlbError(where + ": %s has %d elements, POSITION %d" % (name, acc["count"], pos_acc["count"]))
            if prim.get("mode", 4) != 4:
                raise GlbError(where + ": only triangle lists are used")
            if "indices" not in prim:
                raise GlbError(where + " has no indices")
            idx_acc, indices = _accessor_values(doc, binary, prim["indices"], where + " indices")
            if idx_acc["type"] != "SCALAR" or idx_acc["componentType"] not in (UNSIGNED_BYTE, UNSIGNED_SHORT, UNSIGNED_INT):
                raise GlbError(where + ": indices must be unsigned scalars")
            if idx_acc["count"] % 3:
                raise GlbError(where + ": index count %d is not a multiple of 3" % idx_acc["count"])
            if max(i[0] for i in indices) >= pos_acc["count"]:
                raise GlbError(where + ": an index is beyond the %d vertices" % pos_acc["count"])
            if "material" not in prim:
                raise GlbError(where + " has no material")
            slots.append(_index(doc, "materials", prim["material"], where)["name"])
            triangles += idx_acc["count"] // 3
        mesh_summary[mesh.get("name", "mesh%d" % mi)] = slots
    nodes = doc.get("nodes", [])
    parent = {}
    for ni, node in enumerate(nodes):
        if not node.get("name"):
            raise GlbError("node %d has no name" % ni)
        if "mesh" in node:
            _index(doc, "meshes", node["mesh"], "node %s" % node["name"])
        for c in node.get("children", []):
            _index(doc, "nodes", c, "node %s" % node["name"])
            if c in parent or c == ni:
                raise GlbError("node %d has more than one parent" % c)
            parent[c] = ni
        rot = node.get("rotation")
        if rot is not None and not math.isclose(sum(q * q for q in rot), 1.0, abs_tol=1e-4):
            raise GlbError("node %s has a rotation that is not a unit quaternion" % node["name"])
    for ni in range(len(nodes)):  # walking up must end at a root: no cycles
        seen, n = set(), ni
        while n in parent:
            if n in seen:
                raise GlbError("node %d is part of a cycle" % ni)
            seen.add(n)
            n = parent[n]
    scenes = doc.get("scenes", [])
    if not scenes:
        raise GlbError("no scene")
    roots = scenes[doc.get("scene", 0)].get("nodes", [])
    for r in roots:
        _index(doc, "nodes", r, "scene")
        if r in parent:
            raise GlbError("scene root %d is a child of node %d" % (r, parent[r]))
    reachable = set()

    def walk(n):
        reachable.add(n)
        for c in nodes[n].get("children", []):
            walk(c)
    for r in roots:
        walk(r)
    if len(reachable) != len(nodes):
        raise GlbError("%d nodes are not reachable from the scene" % (len(nodes) - len(reachable)))
    return {"nodes": [n["name"] for n in nodes], "roots": [nodes[r]["name"] for r in roots],
            "meshes": mesh_summary, "triangles": triangles, "doc": doc}
