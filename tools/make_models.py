#!/usr/bin/env python3
# Builds the game's low-poly models as binary glTF in content/models/: the player cars, the AI
# cars (each with its wheels as separate nodes, plus body-only and wheel-only files for renderers
# that show one mesh), buildings, road tiles and props. Also writes content/models/index.json:
# each model's nodes, material slots, size and wheel placements, for scene authors and tools.
#
# Frame: glTF's own (right-handed, y up, the front of a car towards +z, so +x is its left).
# The models are left-right symmetric; the game's left-handed frame mirrors x, which only moves
# the wheel names: index.json gives the wheels' positions in both frames.
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from contentlib.geometry import Geometry, box, cylinder, extruded_profile, frustum, ring  # noqa: E402
from contentlib.glb import GlbBuilder, validate_glb  # noqa: E402
import palette  # noqa: E402

MATERIALS = palette.materials()

# Where the car-light texture keeps its two colours: headlights on the left half, tail lights on
# the right.
HEADLIGHT_UV, TAILLIGHT_UV = (0.25, 0.5), (0.75, 0.5)


def with_uv(geometry, uv):
    geometry.uvs = [uv] * len(geometry.positions)
    return geometry


class Model:
    """A glb under construction: named materials and meshes, then nodes."""

    def __init__(self, name):
        self.name = name
        self.builder = GlbBuilder()
        self.slots = {}

    def material(self, name):
        if name not in MATERIALS:
            raise KeyError("model %s uses material %s, which the palette does not define" % (self.name, name))
        m = MATERIALS[name]
        metallic = 0.9 if name in ("car_chrome", "wheel_rim") else 0.0
        return self.builder.material(name, m["colour"], m.get("emission"), metallic=metallic, texture=m.get("texture"))

    def mesh(self, name, parts):
        """parts: [(material name, Geometry)] in slot order; parts naming the same material as
        the one before them are merged into its primitive."""
        merged = []
        for material, geo in parts:
            if merged and merged[-1][0] == material:
                merged[-1][1].extend(geo)
            else:
                merged.append((material, Geometry().extend(geo)))
        self.slots[name] = [m for m, _ in merged]
        return self.builder.mesh(name, [(self.material(m), g) for m, g in merged])


# ---- cars

# The body's material slots; the tail lights come last, so the slots before them keep their numbers.
BODY_SLOTS = ("paint", "car_glass", "car_chrome", "car_lights", "car_trim", "car_taillights")
CARS = {
    # name: body paint, slot order, sizes (m), cabin placement
    "coche1": dict(paint="coche1_paint_0", order=BODY_SLOTS,
                   length=4.3, width=1.86, wheel_radius=0.34, wheel_width=0.26, wheelbase=2.6,
                   belt=0.82, roof=1.22, cabin=(-1.25, 0.75), rake=(0.45, 0.75), nose=0.5, kind="coupe"),
    "coche2": dict(paint="coche2_paint_0",
                   order=("car_trim", "paint", "car_glass", "car_chrome", "car_lights", "car_taillights"),
                   length=4.0, width=1.82, wheel_radius=0.36, wheel_width=0.24, wheelbase=2.5,
                   belt=0.92, roof=1.52, cabin=(-1.75, 0.55), rake=(0.12, 0.55), nose=0.35, kind="hatch"),
    "ai_sedan": dict(paint="ai_paint_sedan", order=BODY_SLOTS,
                     length=4.5, width=1.8, wheel_radius=0.33, wheel_width=0.22, wheelbase=2.7,
                     belt=0.86, roof=1.42, cabin=(-1.2, 0.9), rake=(0.35, 0.45), nose=0.4, kind="sedan"),
    "ai_taxi": dict(paint="ai_paint_taxi", order=BODY_SLOTS,
                    length=4.5, width=1.8, wheel_radius=0.33, wheel_width=0.22, wheelbase=2.7,
                    belt=0.86, roof=1.42, cabin=(-1.2, 0.9), rake=(0.35, 0.45), nose=0.4, kind="taxi"),
    "ai_van": dict(paint="ai_paint_van", order=BODY_SLOTS,
                   length=4.9, width=1.95, wheel_radius=0.36, wheel_width=0.24, wheelbase=3.0,
                   belt=1.05, roof=2.05, cabin=(-2.4, 1.4), rake=(0.0, 0.35), nose=0.3, kind="van"),
    "ai_pickup": dict(paint="ai_paint_pickup", order=BODY_SLOTS,
                      length=5.0, width=1.9, wheel_radius=0.39, wheel_width=0.26, wheelbase=3.1,
                      belt=1.05, roof=1.75, cabin=(-0.35, 1.05), rake=(0.1, 0.35), nose=0.35, kind="pickup"),
}
WHEEL_NAMES = ("wheel_fl", "wheel_fr", "wheel_rl", "wheel_rr")


def car_parts(shape):
    """The body's pieces keyed by role: paint, car_glass, car_chrome, car_lights (the front lamps),
    car_taillights, car_trim. The lamps are two slots so that the tail lights can brighten alone."""
    L, W = shape["length"], shape["width"]
    r, clear = shape["wheel_radius"], shape["wheel_radius"] * 0.75
    belt, roof = shape["belt"], shape["roof"]
    half = W / 2 - 0.04
    front, back = L / 2, -L / 2
    nose = shape["nose"]
    profile = [(back, clear), (front, clear), (front, belt - 0.18), (front - nose, belt),
               (back + 0.15, belt), (back, belt - 0.1)]
    paint = extruded_profile(profile, half)
    c0, c1 = shape["cabin"]
    rb, rf = shape["rake"]
    sides, top = frustum((-(half - 0.06), c0, half - 0.06, c1, belt),
                         (-(half - 0.22), c0 + rb, half - 0.22, c1 - rf, roof))
    paint.extend(top)
    glass = sides
    trim = Geometry()
    trim.extend(box((-half - 0.02, clear - 0.05, front - 0.12), (half + 0.02, clear + 0.22, front + 0.05)))
    trim.extend(box((-half - 0.02, clear - 0.05, back - 0.05), (half + 0.02, clear + 0.22, back + 0.12)))
    chrome = box((-half * 0.55, belt - 0.36, front - 0.05), (half * 0.55, belt - 0.24, front + 0.02))
    chrome.extend(cylinder(0.035, 0.2, 6, axis="z").transformed((half * 0.6, clear, back - 0.05)))
    lights, taillights = Geometry(), Geometry()
    for side in (-1, 1):
        x0, x1 = sorted((side * (half - 0.08), side * (half - 0.42)))
        lights.extend(with_uv(box((x0, belt - 0.2, front - 0.04), (x1, belt - 0.08, front + 0.03)), HEADLIGHT_UV))
        taillights.extend(with_uv(box((x0, belt - 0.22, back - 0.03), (x1, belt - 0.08, back + 0.04)), TAILLIGHT_UV))
    if shape["kind"] == "taxi":
        lights.extend(with_uv(box((-0.3, roof, -0.25), (0.3, roof + 0.18, 0.05)), HEADLIGHT_UV))
    if shape["kind"] == "pickup":  # the open bed's walls
        bed_front = c0 - 0.05
        for side in (-1, 1):
            x0, x1 = sorted((side * half, side * (half - 0.08)))
            paint.extend(box((x0, belt, back + 0.15), (x1, belt + 0.35, bed_front)))
        paint.extend(box((-half, belt, back + 0.15), (half, belt + 0.35, back + 0.23)))
        trim.extend(box((-half + 0.08, belt, back + 0.23), (half - 0.08, belt + 0.02, bed_front)))
    if shape["kind"] == "coupe":  # a low spoiler
        trim.extend(box((-half + 0.1, belt + 0.12, back + 0.05), (half - 0.1, belt + 0.17, back + 0.35)))
    return {"paint": paint, "car_glass": glass, "car_chrome": chrome, "car_lights": lights, "car_trim": trim,
            "car_taillights": taillights}


def wheel_geometry(radius, width):
    tyre = cylinder(radius, width, 14, axis="x")
    rim = cylinder(radius * 0.62, width + 0.02, 6, axis="x")
    return [("tyre", tyre), ("wheel_rim", rim)]


def wheel_positions(shape):
    x = shape["width"] / 2 - shape["wheel_width"] / 2 + 0.04
    zf, zr = shape["wheelbase"] / 2, -shape["wheelbase"] / 2
    y = shape["wheel_radius"]
    return {"wheel_fl": (x, y, zf), "wheel_fr": (-x, y, zf), "wheel_rl": (x, y, zr), "wheel_rr": (-x, y, zr)}


def far_car_parts(shape):
    """What a car is drawn as further off: the body's outline and cabin, a strip of head and tail
    light at each end, in a sixth of the triangles; roles as car_parts."""
    L, W = shape["length"], shape["width"]
    clear = shape["wheel_radius"] * 0.75
    belt, roof, nose = shape["belt"], shape["roof"], shape["nose"]
    half = W / 2 - 0.04
    front, back = L / 2, -L / 2
    paint = extruded_profile([(back, clear), (front, clear), (front, belt - 0.18), (front - nose, belt), (back, belt)], half)
    c0, c1 = shape["cabin"]
    rb, rf = shape["rake"]
    sides, top = frustum((-(half - 0.06), c0, half - 0.06, c1, belt), (-(half - 0.22), c0 + rb, half - 0.22, c1 - rf, roof))
    paint.extend(top)
    lights = with_uv(box((-half + 0.08, belt - 0.2, front), (half - 0.08, belt - 0.08, front + 0.03), faces="Z"), HEADLIGHT_UV)
    taillights = with_uv(box((-half + 0.08, belt - 0.22, back - 0.04), (half - 0.08, belt - 0.08, back), faces="z"), TAILLIGHT_UV)
    return {"paint": paint, "car_glass": sides, "car_lights": lights, "car_taillights": taillights}


def far_wheel_geometry(radius, width):
    return [("tyre", cylinder(radius, width, 6, axis="x"))]


def far_body_mesh(model, name, shape):
    """Registers the near body's materials in its order first, so each slot means the same in both."""
    for role in shape["order"]:
        model.material(shape["paint"] if role == "paint" else role)
    parts = far_car_parts(shape)
    slots = [(shape["paint"] if role == "paint" else role, parts[role]) for role in shape["order"] if role in parts]
    return model.mesh(name, slots)


def body_mesh(model, name, shape):
    parts = car_parts(shape)
    slots = [(shape["paint"] if role == "paint" else role, parts[role]) for role in shape["order"]]
    return model.mesh(name, slots)


def build_car(name, shape):
    """Three files: the whole car (root, body and four wheel nodes), the body alone, a wheel."""
    out = {}
    whole = Model(name)
    body = body_mesh(whole, name + "_body", shape)
    wheel = whole.mesh(name + "_wheel", wheel_geometry(shape["wheel_radius"], shape["wheel_width"]))
    positions = wheel_positions(shape)
    children = [whole.builder.node("body", mesh=body)]
    children += [whole.builder.node(w, mesh=wheel, translation=positions[w]) for w in WHEEL_NAMES]
    root = whole.builder.node(name, children=children)
    out[name] = (whole, [root])
    alone = Model(name + "_body")
    out[name + "_body"] = (alone, [alone.builder.node(name + "_body", mesh=body_mesh(alone, name + "_body", shape))])
    w = Model(name + "_wheel")
    out[name + "_wheel"] = (w, [w.builder.node(name + "_wheel", mesh=w.mesh(name + "_wheel", wheel_geometry(
        shape["wheel_radius"], shape["wheel_width"])))])
    out.update(build_far_car(name, shape, positions))
    return out


def build_far_car(name, shape, positions):
    """The cheaper twins the renderer draws beyond its far-model distance: the whole car, the body, a wheel."""
    out = {}
    whole = Model(name + "_far")
    body = far_body_mesh(whole, name + "_far_body", shape)
    # The wheels of an axle as one block, its sides and ends: at that distance a wheel is a few pixels.
    r, x = shape["wheel_radius"], positions["wheel_fl"][0] + shape["wheel_width"] / 2
    axles = Geometry()
    for z in (positions["wheel_fl"][2], positions["wheel_rl"][2]):
        axles.extend(box((-x, 0, z - r), (x, 2 * r, z + r), faces="xXzZ"))
    children = [whole.builder.node("body", mesh=body), whole.builder.node("wheels", mesh=whole.mesh(name + "_far_wheels", [("tyre", axles)]))]
    out[name + "_far"] = (whole, [whole.builder.node(name + "_far", children=children)])
    alone = Model(name + "_body_far")
    out[name + "_body_far"] = (alone, [alone.builder.node(name + "_body_far", mesh=far_body_mesh(alone, name + "_body_far", shape))])
    w = Model(name + "_wheel_far")
    out[name + "_wheel_far"] = (w, [w.builder.node(name + "_wheel_far", mesh=w.mesh(name + "_wheel_far", far_wheel_geometry(
        shape["wheel_radius"], shape["wheel_width"])))])
    return out


# ---- buildings

FLOOR = 3.0
BUILDINGS = {
    # name: footprint x, z; upper floors; facade; with a shop on the ground floor
    "building_house": dict(size=(8, 10), floors=2, facade="facade_stucco", shop=False),
    "building_low": dict(size=(10, 10), floors=3, facade="facade_brick", shop=False),
    "building_apartment": dict(size=(10, 12), floors=5, facade="facade_brick_light", shop=False),
    "building_shop": dict(size=(12, 10), floors=1, facade="facade_brick", shop=True),
    "building_mid": dict(size=(12, 12), floors=6, facade="facade_office", shop=True),
    "building_tall": dict(size=(14, 14), floors=10, facade="facade_glass", shop=True),
    "building_tower": dict(size=(16, 16), floors=16, facade="facade_glass", shop=True, setback=4),
}
SHOP_HEIGHT = 4.0


def build_building(name, shape):
    sx, sz = shape["size"]
    hx, hz = sx / 2, sz / 2
    parts, y = [], 0.0
    if shape["shop"]:
        parts.append(("facade_shop", box((-hx, 0, -hz), (hx, SHOP_HEIGHT, hz), uv_scale=(8.0, SHOP_HEIGHT), faces="xXzZ")))
        y = SHOP_HEIGHT
    upper = shape["floors"] - (1 if shape["shop"] else 0)
    top = y + upper * FLOOR
    facade = Geometry()
    roof = Geometry()
    if upper > 0:
        facade.extend(box((-hx, y, -hz), (hx, top, hz), uv_scale=(6.0, 2 * FLOOR), faces="xXzZ"))
    setback = shape.get("setback")
    if setback:  # a narrower crown on top of the tower
        crown = top + 4 * FLOOR
        roof.extend(box((-hx, top, -hz), (hx, top + 0.4, hz), uv_scale=(8.0, 8.0), faces="Y"))
        facade.extend(box((-hx + setback, top, -hz + setback), (hx - setback, crown, hz - setback),
                          uv_scale=(6.0, 2 * FLOOR), faces="xXzZ"))
        top = crown
        hx, hz = hx - setback, hz - setback
    parapet = box((-hx, top, -hz), (hx, top + 0.5, hz), faces="xXzZ")
    roof.extend(box((-hx, top, -hz), (hx, top + 0.05, hz), uv_scale=(8.0, 8.0), faces="Y"))
    parts += [(shape["facade"], facade), ("roof", parapet), ("roof", roof)]
    parts = [p for p in parts if p[1].indices]
    model = Model(name)
    mesh = model.mesh(name, parts)
    return {name: (model, [model.builder.node(name, mesh=mesh)])}


# ---- road tiles: 12 m square, an 8 m carriageway, 2 m pavements 0.15 m high

TILE, CARRIAGEWAY, KERB_H = 12.0, 8.0, 0.15


def flat(x0, z0, x1, z1, y=0.0, uv_tile=TILE, uv_origin=(-TILE / 2, -TILE / 2)):
    """An upward quad whose UVs run over uv_tile metres (v along -z, as the image runs down)."""
    ox, oz = uv_origin
    u = lambda x: (x - ox) / uv_tile
    v = lambda z: 1 - (z - oz) / uv_tile
    return Geometry().polygon([(x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1)],
                              [(u(x0), v(z0)), (u(x1), v(z0)), (u(x1), v(z1)), (u(x0), v(z1))], facing=(0, 1, 0))


def pavement(x0, z0, x1, z1, kerb_faces):
    """A raised pavement block: its top, and kerb faces on the sides that meet the road."""
    top = flat(x0, z0, x1, z1, KERB_H, uv_tile=2.0, uv_origin=(0, 0))
    kerb = box((x0, 0, z0), (x1, KERB_H, z1), uv_scale=(2.0, 0.3), faces=kerb_faces) if kerb_faces else Geometry()
    return top, kerb


def road_tile(name, surface_material, surface_rects, pavements):
    parts_road, parts_side, parts_kerb = Geometry(), Geometry(), Geometry()
    for rect in surface_rects:
        parts_road.extend(flat(*rect))
    for rect, faces in pavements:
        top, kerb = pavement(*rect, faces)
        parts_side.extend(top)
        parts_kerb.extend(kerb)
    parts = [(surface_material, parts_road), ("sidewalk", parts_side), ("kerb", parts_kerb)]
    model = Model(name)
    mesh = model.mesh(name, [p for p in parts if p[1].indices])
    return {name: (model, [model.builder.node(name, mesh=mesh)])}


def road_tiles():
    h, c = TILE / 2, CARRIAGEWAY / 2
    out = {}
    # Straight, running along z: markings in texture space, 8 m of road per texture width.
    straight = Model("road_straight")
    road = Geometry().polygon([(-c, 0, -h), (c, 0, -h), (c, 0, h), (-c, 0, h)],
                              [(0, 1.5), (1, 1.5), (1, 0), (0, 0)], facing=(0, 1, 0))
    left_top, left_kerb = pavement(-h, -h, -c, h, "X")
    right_top, right_kerb = pavement(c, -h, h, h, "x")
    mesh = straight.mesh("road_straight", [("road", road), ("sidewalk", left_top.extend(right_top)),
                                           ("kerb", left_kerb.extend(right_kerb))])
    out["road_straight"] = (straight, [straight.builder.node("road_straight", mesh=mesh)])
    corners = [((-h, -h, -c, -c), "XZ"), ((c, -h, h, -c), "xZ"), ((-h, c, -c, h), "Xz"), ((c, c, h, h), "xz")]
    out.update(road_tile("road_junction", "road_junction", [(-h, -h, h, h)], corners))
    # T junction: the through road along x, the branch towards -z; the pavement runs along +z.
    out.update(road_tile("road_t_junction", "road_t_junction", [(-h, -h, h, c)],
                         [((-h, c, h, h), "z"), ((-h, -h, -c, -c), "XZ"), ((c, -h, h, -c), "xZ")]))
    # Corner joining the -z and +x edges: pavements along +z and -x, a small inner corner.
    out.update(road_tile("road_corner", "road_corner", [(-c, -h, c, c), (c, -c, h, c)],
                         [((-h, c, h, h), "z"), ((-h, -h, -c, c), "X"), ((c, -h, h, -c), "xZ")]))
    for name, material in (("ground_grass", "grass"), ("plaza_tile", "plaza")):
        m = Model(name)
        mesh = m.mesh(name, [(material, flat(-h, -h, h, h, uv_tile=TILE / 2))])
        out[name] = (m, [m.builder.node(name, mesh=mesh)])
    return out


# ---- props

def single(name, parts):
    m = Model(name)
    mesh = m.mesh(name, parts)
    return {name: (m, [m.builder.node(name, mesh=mesh)])}


def crossing_stripes():
    """The zebra crossings of a junction as flat stripes over its unit square (the junction's
    scale makes it metres): geometry stays stripes at any distance, where a texture's stripes
    blur into grey and dots. Laid out in the junction texture's 384 px frame, 2 m arms at the
    edges, 0.5 m stripes every metre."""
    def px(x, y):
        return x / 384 - 0.5, 0.5 - y / 384
    stripes = Geometry()
    def stripe(x0, y0, x1, y1):
        (a, b), (c, d) = px(x0, y0), px(x1, y1)
        stripes.extend(flat(min(a, c), min(b, d), max(a, c), max(b, d)))
    arm0, arm1 = 64, 320
    for start in range(arm0 + 6, arm1 - 16 + 1, 32):
        stripe(start, 6, start + 16, arm0 - 6)             # the north and south arms: stripes along z
        stripe(start, arm1 + 6, start + 16, 384 - 6)
        stripe(6, start, arm0 - 6, start + 16)              # the east and west arms: stripes along x
        stripe(arm1 + 6, start, 384 - 6, start + 16)
    return single("crossing_stripes", [("road_marking", stripes)])


def props():
    out = {}
    pole = cylinder(0.18, 0.4, 8).extend(cylinder(0.08, 5.6, 8))
    arm = box((-0.05, 5.45, 0), (0.05, 5.55, 1.3))
    lamp = box((-0.18, 5.3, 1.0), (0.18, 5.45, 1.5))
    out.update(single("lamp_post", [("metal_dark", pole.extend(arm)), ("lamp_light", lamp)]))
    # What the renderer draws for a lamp post further off: the same outline in a quarter of the triangles.
    far_pole = box((-0.1, 0, -0.1), (0.1, 5.55, 0.1)).extend(box((-0.05, 5.45, 0.1), (0.05, 5.55, 1.0)))
    out.update(single("lamp_post_far", [("metal_dark", far_pole), ("lamp_light", box((-0.18, 5.3, 1.0), (0.18, 5.45, 1.5)))]))
    trunk = cylinder(0.16, 2.0, 7)
    leaves = cylinder(1.5, 2.4, 8, radius_top=0).transformed((0, 1.5, 0))
    leaves.extend(cylinder(1.1, 2.0, 8, radius_top=0).transformed((0, 2.8, 0)))
    out.update(single("tree", [("tree_trunk", trunk), ("tree_leaves", leaves)]))
    posts = box((-1.9, 0, -0.06), (-1.78, 0.9, 0.06)).extend(box((1.78, 0, -0.06), (1.9, 0.9, 0.06)))
    rail = box((-2.0, 0.5, 0.06), (2.0, 0.85, 0.12), uv_scale=(1.0, 0.35))
    out.update(single("barrier", [("metal_dark", posts), ("barrier", rail)]))
    out.update(single("kerb", [("kerb", box((-1.0, 0, -0.15), (1.0, KERB_H, 0.15), uv_scale=(2.0, 0.3)))]))
    cone_base = box((-0.22, 0, -0.22), (0.22, 0.04, 0.22))
    cone_low = cylinder(0.16, 0.28, 12, radius_top=0.115).transformed((0, 0.04, 0))
    band = cylinder(0.115, 0.14, 12, radius_top=0.09).transformed((0, 0.32, 0))
    cone_top = cylinder(0.09, 0.26, 12, radius_top=0.02).transformed((0, 0.46, 0))
    out.update(single("traffic_cone", [("cone_orange", cone_base.extend(cone_low).extend(cone_top)),
                                       ("cone_band", band)]))
    out.update(single("marker_ring", [("marker_mission", ring(2.6, 3.0, 0.08, 48, u_repeat=12.0))]))
    # The ring a mission zone or objective draws as its own marker, sized and placed for the zone's
    # object, which sits 1 m over the road with a trigger 11 m across.
    out.update(single("zone_ring", [("marker_mission", ring(3.9, 4.5, 0.08, 48, u_repeat=12.0).transformed((0, -0.93, 0)))]))
    out.update(single("marker_beacon", [("marker_mission", cylinder(3.0, 3.0, 32, caps=False, uv_wrap=12.0))]))
    out.update(single("turntable", [("turntable", cylinder(3.2, 0.2, 32))]))
    # A flat arrow pointing along +z, 2 m long: the player's mark on the minimap.
    arrow = Geometry().polygon([(0, 0.02, 1.0), (-0.8, 0.02, -0.8), (0, 0.02, -0.35), (0.8, 0.02, -0.8)],
                               facing=(0, 1, 0))
    out.update(single("marker_arrow", [("marker_minimap", arrow)]))
    out.update(single("pointer_arrow", [("pointer_arrow", pointer_arrow())]))
    return out


def pointer_arrow():
    """A chevron with thickness pointing along +z, 2.4 m long: it reads from the chase camera
    behind and above it, where a flat arrow would be a line."""
    head = [(0, 1.3), (-0.95, -0.6), (0, -0.1), (0.95, -0.6)]
    low, high = 0.0, 0.35
    g = Geometry()
    g.polygon([(x, high, z) for x, z in head], facing=(0, 1, 0))
    g.polygon([(x, low, z) for x, z in head], facing=(0, -1, 0))
    for (x0, z0), (x1, z1) in zip(head, head[1:] + head[:1]):
        out = ((x0 + x1) / 2, 0, (z0 + z1) / 2 - 0.4)  # away from the middle of the head
        g.quad((x0, low, z0), (x1, low, z1), (x1, high, z1), (x0, high, z0), facing=out)
    return g


def all_models():
    models = {}
    for name, shape in CARS.items():
        models.update(build_car(name, shape))
    for name, shape in BUILDINGS.items():
        models.update(build_building(name, shape))
    models.update(road_tiles())
    models.update(props())
    models.update(crossing_stripes())
    return models


def model_bounds(doc):
    """The model's extent in its own frame: every mesh's POSITION bounds moved by its node's
    translation and its parents' (the models use no rotation or scale)."""
    lo, hi = [float("inf")] * 3, [float("-inf")] * 3

    def walk(n, offset):
        node = doc["nodes"][n]
        offset = [o + t for o, t in zip(offset, node.get("translation", [0, 0, 0]))]
        if "mesh" in node:
            for prim in doc["meshes"][node["mesh"]]["primitives"]:
                acc = doc["accessors"][prim["attributes"]["POSITION"]]
                for i in range(3):
                    lo[i] = min(lo[i], acc["min"][i] + offset[i])
                    hi[i] = max(hi[i], acc["max"][i] + offset[i])
        for c in node.get("children", []):
            walk(c, offset)
    for r in doc["scenes"][doc.get("scene", 0)]["nodes"]:
        walk(r, [0.0, 0.0, 0.0])
    return lo, hi


def index_entry(model, roots, summary):
    lo, hi = model_bounds(summary["doc"])
    entry = {"nodes": summary["nodes"], "material_slots": summary["meshes"],
             "bounds_min": [round(v, 3) + 0.0 for v in lo], "bounds_max": [round(v, 3) + 0.0 for v in hi],
             "triangles": summary["triangles"]}
    shape = CARS.get(model.name)
    if shape:
        positions = wheel_positions(shape)
        entry["wheel_radius"] = shape["wheel_radius"]
        entry["wheel_width"] = shape["wheel_width"]
        entry["wheels"] = {w: {"gltf": [round(c, 3) for c in positions[w]],
                               "game": [round(-positions[w][0], 3), round(positions[w][1], 3), round(positions[w][2], 3)]}
                           for w in WHEEL_NAMES}
        entry["paint_slot"] = shape["order"].index("paint")
    return entry


def write_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    index = {}
    for name, (model, roots) in sorted(all_models().items()):
        data = model.builder.to_bytes(roots)
        summary = validate_glb(data)  # never write a model our own loader would refuse
        with open(os.path.join(out_dir, name + ".glb"), "wb") as f:
            f.write(data)
        index[name] = index_entry(model, roots, summary)
    with open(os.path.join(out_dir, "index.json"), "w") as f:
        json.dump(index, f, indent=1, sort_keys=True)
        f.write("\n")
    return index


def main():
    parser = argparse.ArgumentParser(description="Builds the game's models.")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "content", "models"))
    args = parser.parse_args()
    index = write_all(args.out)
    print("models: %d files in %s" % (len(index), os.path.normpath(args.out)))


if __name__ == "__main__":
    main()
