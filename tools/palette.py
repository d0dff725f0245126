# Every material of the content: its colour, optional texture and emission. make_materials.py
# writes one JSON file per entry; make_models.py gives the models' material slots these names and
# colours, so a model viewed on its own looks like it does in the game.

# Paint sets: entries 0..4 of each player car's paint.
COCHE1_PAINTS = [(0.78, 0.08, 0.06), (0.08, 0.26, 0.78), (0.96, 0.74, 0.05), (0.07, 0.07, 0.08), (0.92, 0.92, 0.90)]
COCHE2_PAINTS = [(0.10, 0.56, 0.22), (0.96, 0.46, 0.05), (0.66, 0.68, 0.72), (0.46, 0.12, 0.62), (0.05, 0.64, 0.76)]
AI_PAINTS = {"sedan": (0.42, 0.62, 0.82), "van": (0.90, 0.90, 0.86), "taxi": (0.98, 0.80, 0.10),
             "pickup": (0.20, 0.36, 0.22)}


def _m(colour, texture=None, emission=None, alpha=1.0, tile=None):
    entry = {"colour": [round(c, 4) for c in colour] + [alpha]}
    if texture:
        entry["texture"] = texture
    if tile:
        entry["tile"] = list(tile)
    if emission:
        entry["emission"] = [round(c, 4) for c in emission] + [1.0]
    return entry


def materials():
    """name -> {'colour': [r, g, b, a], 'texture'?: name, 'emission'?: [r, g, b, a]}."""
    out = {}
    for i, c in enumerate(COCHE1_PAINTS):
        out["coche1_paint_%d" % i] = _m(c)
    for i, c in enumerate(COCHE2_PAINTS):
        out["coche2_paint_%d" % i] = _m(c)
    for kind, c in AI_PAINTS.items():
        out["ai_paint_%s" % kind] = _m(c)
    out.update({
        "car_glass": _m((0.16, 0.22, 0.30), alpha=0.7),
        "car_chrome": _m((0.80, 0.81, 0.84)),
        # a car's lamps, glowing in the texture's colours (white-yellow at the front, red at the back)
        # as they do while it drives; the car's lights scale the glow: off when parked, up when braking
        "car_lights": _m((0.55, 0.55, 0.55), texture="car_lights", emission=(0.75, 0.75, 0.75)),
        "car_taillights": _m((0.55, 0.55, 0.55), texture="car_lights", emission=(0.6, 0.6, 0.6)),
        "car_trim": _m((0.09, 0.09, 0.10)),
        "tyre": _m((0.06, 0.06, 0.06)),
        "wheel_rim": _m((0.72, 0.73, 0.76)),
        "road": _m((1.0, 1.0, 1.0), texture="road_straight", tile=(12.0, 18.0)),
        "road_ring": _m((1.0, 1.0, 1.0), texture="road_straight", tile=(16.0, 18.0)),
        "road_junction": _m((1.0, 1.0, 1.0), texture="road_junction"),
        # the zebra crossings' stripes, drawn as geometry over the junctions
        "road_marking": _m((232 / 255, 232 / 255, 226 / 255)),
        "road_t_junction": _m((1.0, 1.0, 1.0), texture="road_t_junction"),
        "road_corner": _m((1.0, 1.0, 1.0), texture="road_corner"),
        "sidewalk": _m((1.0, 1.0, 1.0), texture="sidewalk", tile=(3.0, 3.0)),
        "kerb": _m((1.0, 1.0, 1.0), texture="kerb"),
        "grass": _m((1.0, 1.0, 1.0), texture="grass", tile=(6.0, 6.0)),
        "plaza": _m((1.0, 1.0, 1.0), texture="plaza"),
        "facade_brick": _m((1.0, 1.0, 1.0), texture="facade_brick", tile=(1.0, 1.0)),
        "facade_brick_light": _m((1.0, 1.0, 1.0), texture="facade_brick_light", tile=(1.0, 1.0)),
        "facade_stucco": _m((1.0, 1.0, 1.0), texture="facade_stucco", tile=(1.0, 1.0)),
        "facade_office": _m((1.0, 1.0, 1.0), texture="facade_office", tile=(1.0, 1.0)),
        "facade_glass": _m((1.0, 1.0, 1.0), texture="facade_glass", tile=(1.0, 1.0)),
        "facade_shop": _m((1.0, 1.0, 1.0), texture="facade_shop", tile=(1.0, 1.0)),
        "roof": _m((1.0, 1.0, 1.0), texture="roof", tile=(1.0, 1.0)),
        "barrier": _m((1.0, 1.0, 1.0), texture="barrier_stripes"),
        "metal_dark": _m((0.22, 0.23, 0.25)),
        "lamp_light": _m((1.0, 0.92, 0.70), emission=(1.0, 0.85, 0.55)),
        "tree_trunk": _m((0.38, 0.25, 0.14)),
        "tree_leaves": _m((0.20, 0.52, 0.18)),
        "cone_orange": _m((0.98, 0.40, 0.05)),
        "cone_band": _m((0.95, 0.95, 0.95), emission=(0.25, 0.25, 0.25)),
        # zone columns and rings: a see-through glow, so the car inside shows through
        "marker_mission": _m((1.0, 0.78, 0.10), texture="marker_stripes", emission=(0.55, 0.38, 0.03), alpha=0.4),
        "marker_objective": _m((0.20, 1.0, 0.35), texture="marker_stripes", emission=(0.06, 0.5, 0.16), alpha=0.4),
        "marker_minimap": _m((1.0, 0.15, 0.10), emission=(1.0, 0.12, 0.08)),
        # the minimap's dots for the open zones and the running objective, in the zones' colours
        "map_zone": _m((1.0, 0.78, 0.10), emission=(0.9, 0.62, 0.05)),
        "map_objective": _m((0.20, 1.0, 0.35), emission=(0.12, 0.8, 0.25)),
        # the route guide's line on the minimap, from the car to its target
        "map_route": _m((0.15, 0.55, 1.0), emission=(0.10, 0.42, 0.95)),
        # the arrow over the player's car that points at the objective
        "pointer_arrow": _m((0.25, 1.0, 0.40), emission=(0.10, 0.55, 0.18)),
        "turntable": _m((0.30, 0.31, 0.34), texture="turntable"),
    })
    return out
