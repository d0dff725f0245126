#!/usr/bin/env python3
"""Generates the city scene "Ciudad" (content/scenes/city.json) and its road graph
(content/scenes/city_roads.json): a street grid inside a ring road, blocks with kerbs and
buildings, a park and a plaza, lamp posts and trees, the two player cars and the HUD, the eleven
missions, AI traffic on sixteen loops that tile the grid and parked cars on the other streets. Fixed seed: running it again writes the same files, so hand edits belong here.

Usage: tools/make_city.py [--out DIR] [--no-traffic]   (DIR defaults to content/scenes beside this tool)
"""
import argparse
import json
import math
import os
import random

SEED = 1107
LINES = 9                 # street lines each way; the outer two are the ring road
PITCH = 150.0             # metres between street centre lines
HALF = PITCH * (LINES - 1) / 2   # 600: the ring road's centre line
RING_WIDTH = 16.0
STREET_WIDTH = 12.0
RING_SPEED = 22.0         # m/s the autopilot may drive on the ring road
STREET_SPEED = 16.0
LANE_OFFSET = 2.5         # keep right of the centre line by this much
KERB_HEIGHT = 0.15
SIDEWALK = 5.0
PARK_BLOCK = (3, 4)       # block (column, row): x from line 3 to 4, z from line 4 to 5
PLAZA_BLOCK = (4, 3)
START = (0.0, -375.0, 0.0)  # x, z, yaw of Coche1


def line(i):
    return -HALF + PITCH * i


def mid(m):
    return line(m) + PITCH / 2


def width(i):
    return RING_WIDTH if i in (0, LINES - 1) else STREET_WIDTH


def r2(v):
    return round(v, 2)


def obj(name, position=None, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if position is not None:
        o["position"] = [r2(v) for v in position]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def renderer(mesh="box", materials=None):
    r = {"type": "MeshRenderer", "mesh": mesh}
    if materials:
        r["materials"] = list(materials)
    return r


def box_collider(size=(1, 1, 1), trigger=False, center=None):
    c = {"type": "BoxCollider", "size": [r2(v) for v in size]}
    if trigger:
        c["isTrigger"] = True
    if center is not None:
        c["center"] = [r2(v) for v in center]
    return c


def solid_box(name, centre, size, tag=None, mesh="box", materials=None):
    o = obj(name, centre, [box_collider(), renderer(mesh, materials)], scale=[r2(v) for v in size])
    if tag:
        o["tag"] = tag
    return o


# ---------------------------------------------------------------- ground, roads, blocks

def ground():
    extent = 2 * HALF + 200
    return [solid_box("Suelo", (0, -0.5, 0), (extent, 1, extent), tag="Terrain", materials=["grass"])]


def roads():
    """Visible road strips over the ground (the ground is what the wheels roll on)."""
    out = []
    length = 2 * HALF + RING_WIDTH
    for i in range(LINES):
        w = width(i)
        road = "road_ring" if i in (0, LINES - 1) else "road"
        # Both run along their own z, so the texture's lane lines follow the street.
        out.append(obj(f"CalleNS{i}", (line(i), 0.01, 0), [renderer(materials=[road])], scale=[w, 0.02, length]))
        # A centimetre over the other way's strips, and the junctions a centimetre over both: two
        # millimetres let the lower strip's dashes fight through at a distance.
        out.append(obj(f"CalleEO{i}", (0, 0.02, line(i)), [renderer(materials=[road])], rotation=[0, 90, 0],
                       scale=[w, 0.02, length]))
    for i in range(LINES):
        for j in range(LINES):
            out.append(obj(f"Cruce{i}_{j}", (line(i), 0.03, line(j)), [renderer(materials=["road_junction"])],
                           scale=[width(i), 0.02, width(j)]))
            # a centimetre over the junction's top: no depth fighting even far off
            out.append(obj(f"Cebra{i}_{j}", (line(i), 0.05, line(j)), [renderer("crossing_stripes", ["road_marking"])],
                           scale=[width(i), 1, width(j)]))
    return out


def block_bounds(bi, bj):
    x0 = line(bi) + width(bi) / 2
    x1 = line(bi + 1) - width(bi + 1) / 2
    z0 = line(bj) + width(bj) / 2
    z1 = line(bj + 1) - width(bj + 1) / 2
    return x0, x1, z0, z1


def kerb(bi, bj):
    x0, x1, z0, z1 = block_bounds(bi, bj)
    return solid_box(f"Acera{bi}_{bj}", ((x0 + x1) / 2, KERB_HEIGHT / 2, (z0 + z1) / 2),
                     (x1 - x0, KERB_HEIGHT, z1 - z0), tag="Terrain", materials=["sidewalk"])


def buildings(rng, bi, bj):
    x0, x1, z0, z1 = block_bounds(bi, bj)
    x0, x1, z0, z1 = x0 + SIDEWALK, x1 - SIDEWALK, z0 + SIDEWALK, z1 - SIDEWALK
    lots = 3
    lw, ld = (x1 - x0) / lots, (z1 - z0) / lots
    out = []
    centre_dist = math.hypot((x0 + x1) / 2, (z0 + z1) / 2) / HALF
    for a in range(lots):
        for b in range(lots):
            if rng.random() < 0.2:
                continue  # an empty lot: a car park
            w = lw * rng.uniform(0.6, 0.9)
            d = ld * rng.uniform(0.6, 0.9)
            tall = 70 - 50 * min(centre_dist, 1.0)
            h = rng.uniform(8, tall)
            cx = x0 + lw * (a + 0.5)
            cz = z0 + ld * (b + 0.5)
            out.append(building(f"Edificio{bi}_{bj}_{a}{b}", rng, cx, cz, w, d, h))
    return out


# Content models: footprint x, height, footprint z, the facade slot a scene may vary.
BUILDING_MODELS = [("building_shop", 12, 4.5, 10, None), ("building_house", 8, 6.5, 10, 0),
                   ("building_low", 10, 9.5, 10, 0), ("building_apartment", 10, 15.5, 12, 0),
                   ("building_mid", 12, 19.5, 12, 1), ("building_tall", 14, 31.5, 14, 1),
                   ("building_tower", 16, 61.5, 16, 1)]
FACADES = ["facade_stucco", "facade_brick", "facade_brick_light", "facade_office", "facade_glass"]
ROOF_SLOTS = {"building_shop": ["facade_shop", "roof"], "building_house": ["facade_stucco", "roof"],
              "building_low": ["facade_brick", "roof"], "building_apartment": ["facade_brick_light", "roof"],
              "building_mid": ["facade_shop", "facade_office", "roof"],
              "building_tall": ["facade_shop", "facade_glass", "roof"],
              "building_tower": ["facade_shop", "facade_glass", "roof"]}


def building(name, rng, cx, cz, w, d, h):
    """The content model nearest in height, stretched to the lot; its collider is its footprint box."""
    model, fx, fh, fz, facade = min(BUILDING_MODELS, key=lambda m: abs(m[2] - h))
    slots = list(ROOF_SLOTS[model])
    if facade is not None:
        slots[facade] = rng.choice(FACADES)
    o = obj(name, (cx, KERB_HEIGHT, cz), [box_collider((fx, fh, fz), center=(0, fh / 2, 0)), renderer(model, slots)],
            scale=[r2(w / fx), r2(h / fh), r2(d / fz)])
    return o


def lamp(name, x, z, yaw=0):
    return obj(name, (x, KERB_HEIGHT, z), [box_collider((0.36, 5.6, 0.36), center=(0, 2.8, 0)), renderer("lamp_post")],
               rotation=[0, yaw, 0])


def lamps(bi, bj):
    x0, x1, z0, z1 = block_bounds(bi, bj)
    inset = 1.2
    out = []
    for k, f in enumerate((0.3, 0.7)):
        x = x0 + (x1 - x0) * f
        z = z0 + (z1 - z0) * f
        # each lamp's arm reaches over the street it lights
        out.append(lamp(f"Farola{bi}_{bj}_S{k}", x, z0 + inset, 180))
        out.append(lamp(f"Farola{bi}_{bj}_N{k}", x, z1 - inset, 0))
        out.append(lamp(f"Farola{bi}_{bj}_O{k}", x0 + inset, z, 270))
        out.append(lamp(f"Farola{bi}_{bj}_E{k}", x1 - inset, z, 90))
    return out


def tree(name, x, z, rng):
    size = rng.uniform(0.8, 1.5)
    return obj(name, (x, KERB_HEIGHT, z), [box_collider((0.5, 4.8, 0.5), center=(0, 2.4, 0)), renderer("tree")],
               rotation=[0, r2(rng.uniform(0, 360)), 0], scale=[r2(size)] * 3)


def park(rng):
    bi, bj = PARK_BLOCK
    x0, x1, z0, z1 = block_bounds(bi, bj)
    out = [obj("Parque", ((x0 + x1) / 2, KERB_HEIGHT + 0.01, (z0 + z1) / 2), [renderer(materials=["grass"])],
               scale=[r2(x1 - x0 - 2), 0.02, r2(z1 - z0 - 2)])]
    for k in range(40):
        x = rng.uniform(x0 + 8, x1 - 8)
        z = rng.uniform(z0 + 8, z1 - 8)
        out.append(tree(f"Arbol{k}", x, z, rng))
    out.append(solid_box("Estanque", ((x0 + x1) / 2, KERB_HEIGHT + 0.2, (z0 + z1) / 2), (20, 0.4, 14), mesh="cylinder",
                         materials=["car_glass"]))
    return out


def plaza(rng):
    bi, bj = PLAZA_BLOCK
    x0, x1, z0, z1 = block_bounds(bi, bj)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    out = [obj("Plaza", (cx, KERB_HEIGHT + 0.01, cz), [renderer(materials=["plaza"])],
               scale=[r2(x1 - x0 - 2), 0.02, r2(z1 - z0 - 2)]),
           solid_box("Fuente", (cx, KERB_HEIGHT + 0.6, cz), (12, 1.2, 12), mesh="cylinder", materials=["sidewalk"]),
           solid_box("Monumento", (cx, KERB_HEIGHT + 5, cz), (2, 10, 2), materials=["metal_dark"])]
    for k in range(12):
        a = 2 * math.pi * k / 12
        out.append(tree(f"ArbolPlaza{k}", cx + 40 * math.cos(a), cz + 40 * math.sin(a), rng))
    return out


def barriers():
    """Walls along the ring road's outer edge: nothing leaves the map."""
    at = HALF + RING_WIDTH / 2 + 0.5
    length = 2 * at + 1
    return [solid_box("BarreraNorte", (0, 0.6, at), (length, 1.2, 0.5), tag="CircuitBarrier", materials=["barrier"]),
            solid_box("BarreraSur", (0, 0.6, -at), (length, 1.2, 0.5), tag="CircuitBarrier", materials=["barrier"]),
            solid_box("BarreraEste", (at, 0.6, 0), (0.5, 1.2, length), tag="CircuitBarrier", materials=["barrier"]),
            solid_box("BarreraOeste", (-at, 0.6, 0), (0.5, 1.2, length), tag="CircuitBarrier", materials=["barrier"])]


# ---------------------------------------------------------------- missions

def v_street(i, m):
    """A point on the north-south street of line i, halfway along block row m."""
    return (line(i), mid(m))


def h_street(m, j):
    """A point on the east-west street of line j, halfway along block column m."""
    return (mid(m), line(j))


# number, controller, timed, time limit, reward, description, zone, objectives (1 or 2)
MISSIONS = [
    (0, "Mision", True, 70.0, 150, "Deliver the pizza to the fire station before it gets cold",
     v_street(4, 2), [h_street(5, 5)]),
    (1, "Mision", False, 0.0, 200, "Pick up your cousin at the west gate of the ring road",
     h_street(2, 3), [v_street(0, 6)]),
    (2, "Mision", True, 130.0, 400, "Grab the camera at the studio, then race to the stadium for the match",
     v_street(6, 4), [h_street(6, 6), v_street(8, 1)]),
    (3, "Mision", True, 110.0, 300, "A patient needs medicine: take it to the clinic across town",
     h_street(4, 1), [v_street(2, 5)]),
    (4, "Misioness", False, 0.0, 250, "The bakery's van is back: drive it to the north depot",
     v_street(2, 2), [h_street(1, 8)]),
    (5, "Mision", True, 140.0, 300, "The mayor is late for the opening of the new library",
     h_street(6, 2), [v_street(4, 7)]),
    (6, "Mision", True, 160.0, 500, "Collect the wedding cake, then bring it to the church in the south",
     v_street(5, 6), [h_street(2, 6), v_street(1, 1)]),
    (7, "Mision", False, 0.0, 200, "Return the lost dog to its owner on the east side",
     h_street(0, 4), [v_street(7, 3)]),
    (8, "Misioness", True, 180.0, 450, "A storm is coming: bring the tools to the harbour on the south road",
     v_street(3, 7), [h_street(7, 0)]),
    (9, "Mision", True, 90.0, 300, "The band forgot their guitars: bring them to the concert hall",
     h_street(5, 2), [v_street(6, 7)]),
    (10, "Mision", True, 180.0, 600, "Pick up the judge at the court, then take her to the airport road",
     v_street(1, 4), [h_street(3, 7), h_street(7, 4)]),
]


def marker_children(material, map_material):
    """The glowing column the driver sees (the ring on the ground is the zone's own marker), and a dot
    only the minimap sees, high over the roofs so no building covers it."""
    return [obj("Baliza", (0, -0.95, 0), [renderer("marker_beacon", [material])], scale=[1.5, 1, 1.5]),
            obj("MarcaMapa", (0, MAP_MARK_HEIGHT, 0), [renderer("sphere", [map_material])], scale=[16, 1, 16], layer=MAP_LAYER)]


def zone(number, kind, timed, limit, description, point, first, second):
    fields = {"type": kind, "CountDownText": {"ref": "CuentaAtras"}, "Descripcion": description,
              "objetivo": {"ref": first}, "cuentatras": limit, "MisionDeTiempo": timed,
              "Boton": {"ref": f"BotonMision{number}"}, "NumeroDeLaMision": number,
              "SonidoFallida": {"ref": "SonidoFallida"}, "SonidoAceptada": {"ref": "SonidoAceptada"},
              "SonidoCompletada": {"ref": "SonidoCompletada"}}
    if second:
        fields["_SegundaMision"] = {"ref": second}
    return obj(f"Zona{number}", (point[0], 1, point[1]),
               [box_collider((11, 4, 11), trigger=True), renderer("zone_ring", ["marker_mission"]), fields],
               children=marker_children("marker_mission", "map_zone"), tag="Mision", layer=ZONE_LAYER)


def objective(name, point, reward):
    comps = [box_collider((10, 4, 10), trigger=True), renderer("zone_ring", ["marker_objective"]), {"type": "Objetivos"}]
    if reward is not None:
        comps.append({"type": "ConseguirMonedas", "recompensa": reward})
    return obj(name, (point[0], 1, point[1]), comps, children=marker_children("marker_objective", "map_objective"),
               tag="ObjetivoMision", active=False, layer=ZONE_LAYER)


def missions():
    out = []
    for number, kind, timed, limit, reward, text, zone_at, targets in MISSIONS:
        first = f"Objetivo{number}"
        second = f"Objetivo{number}b" if len(targets) == 2 else None
        out.append(zone(number, kind, timed, limit, text, zone_at, first, second))
        # With two objectives the first only leads on; the second pays.
        out.append(objective(first, targets[0], None if second else reward))
        if second:
            out.append(objective(second, targets[1], reward))
    return out


def mission_points():
    pts = []
    for m in MISSIONS:
        pts.append((f"Zona{m[0]}", m[6]))
        for k, t in enumerate(m[7]):
            pts.append((f"Objetivo{m[0]}{'b' if k else ''}", t))
    pts.append(("Coche1", (START[0], START[1])))
    return pts


def check_spacing():
    pts = mission_points()
    for a in range(len(pts)):
        for b in range(a + 1, len(pts)):
            d = math.dist(pts[a][1], pts[b][1])
            if d < 40:
                raise SystemExit(f"make_city: {pts[a][0]} and {pts[b][0]} are only {d:.0f} m apart")


# ---------------------------------------------------------------- player and HUD

CAR_LOOKS = {
    "Coche1": ("coche1", ["coche1_paint_0", "car_glass", "car_chrome", "car_lights", "car_trim", "car_taillights"]),
    "Coche2": ("coche2", ["car_trim", "coche2_paint_0", "car_glass", "car_chrome", "car_lights", "car_taillights"]),
}


def player_car(name):
    """The car prefab in a content model's body; both cars carry the mission record, and the city's
    upgrades hide the one not selected before anything looks for the player."""
    model, slots = CAR_LOOKS[name]
    refs = {f"mis{m[0]}": {"ref": f"Zona{m[0]}"} for m in MISSIONS if m[1] == "Mision"}
    gm = {"type": "GuardarMisiones"}
    gm.update(refs)
    wheels = [obj(w, None, children=[obj("Rueda", None, [renderer(f"{model}_wheel")])])
              for w in ("WheelFL", "WheelFR", "WheelRL", "WheelRR")]
    body = obj("Body", (0, -0.63, 0), [renderer(f"{model}_body", slots)], scale=[1, 1, 1])
    camera = obj("Camara", (0, 4.5, -10), [{"type": "Camera", "cullingMask": DRIVER_SEES}, {"type": "AudioListener"},
                                            {"type": "VistasCamara", "Dentro": {"ref": f"{name}/Dentro"},
                                             "FueraL": {"ref": f"{name}/FueraL"}, "FueraC": {"ref": f"{name}/FueraC"}}],
                 rotation=[14, 0, 0])
    anchors = [obj("PosCam", (0, 0, 30), tag="PosCam"),
               obj("Dentro", (0, 0.55, 1.45), rotation=[3, 0, 0]),  # over the bonnet: the road ahead shows
               obj("FueraL", (-3.5, 2.5, -7), rotation=[10, 25, 0]),
               obj("FueraC", (0, 4.5, -10), rotation=[14, 0, 0])]
    return {"prefab": "car", "name": name, "position": [START[0], 0.6, START[1]], "rotation": [0, START[2], 0],
            "components": [{"type": "CarUserControl", "texto": {"ref": "Velocidad"}, "aceleracion": 500}, gm,
                           {"type": "ActivarVotacion", "PanelVotacion": {"ref": "Canvas/PanelVotacion"}},
                           {"type": "ObjectivesAtCamera", "_radio": 30, "CuboEnBlanco": {"ref": "Cubo"}},
                           {"type": "ObjectiveArrow", "arrow": {"ref": "Flecha"}, "height": 2.6, "tilt": 50},
                           {"type": "CarLights"}],
            "children": [body] + wheels + anchors + [camera]}


def car_upgrades():
    return obj("Mejoras", None, [{"type": "MejorasEnJuego",
                                  "materiales1": [f"coche1_paint_{k}" for k in range(5)],
                                  "materiales2": [f"coche2_paint_{k}" for k in range(5)],
                                  "rend": [{"ref": "Coche1/Body"}, {"ref": "Coche2/Body"}],
                                  "Coches": [{"ref": "Coche1"}, {"ref": "Coche2"}]}])


# HUD colours: the menu's and garage's blue buttons, a green accept, a red abandon, a gold bonus,
# dark backings behind text and panels so white captions read over sky and street alike.
BLUE = [0.16, 0.38, 0.75, 1]
GREEN = [0.15, 0.55, 0.25, 1]
RED = [0.72, 0.18, 0.15, 1]
GOLD = [0.85, 0.6, 0.1, 1]
BACKING = [0, 0, 0, 0.5]
PANEL = [0.05, 0.07, 0.12, 1]
DIM = [0, 0, 0, 0.55]  # over the whole screen behind an open panel
WHITE = [1, 1, 1, 1]
YELLOW = [1, 0.85, 0.3, 1]


def rect(position, size):
    return {"type": "Rect", "position": list(position), "size": list(size)}


def fill_rect():
    """The whole of the parent's rectangle (captions of buttons)."""
    return {"type": "Rect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def text(caption, size, colour=WHITE, fit=False, shadow=False):
    """A label's text; `fit` draws it smaller where it would not fit, `shadow` puts a dark copy under
    it for the labels over the street."""
    t = {"type": "TextLabel", "text": caption, "fontSize": size, "colour": list(colour)}
    if fit:
        t["bestFit"] = True
    if shadow:
        t["shadow"] = True
    return t


def label(name, caption="", size=40, at=None, box=None, colour=WHITE, backing=None, fit=False, shadow=False, **extra):
    """A text label; with `at` and `box` it has a rectangle and is drawn, over a backing colour if given."""
    comps = []
    if at is not None:
        comps.append(rect(at, box))
        if backing:
            comps.append({"type": "Image", "colour": list(backing)})
    comps.append(text(caption, size, colour, fit, shadow))
    return obj(name, None, comps, **extra)


def caption(words, size):
    return obj("Texto", None, [fill_rect(), text(words, size)])


def button(name, words, on_click=None, active=True, at=(0, 0), box=(160, 50), colour=BLUE, size=26):
    b = {"type": "Button"}
    if on_click:
        b["onClick"] = on_click
    o = obj(name, None, [rect(at, box), {"type": "Image", "colour": list(colour)}, b], children=[caption(words, size)])
    if not active:
        o["active"] = False
    return o


def hud():
    children = [
        # The missions set 80 and 100 px on it; their long descriptions are drawn to fit.
        label("Descripcion", "", 80, at=(0, 168), box=(760, 100), fit=True, shadow=True, tag="Descripcion"),
        label("CuentaAtras", "", 60, at=(0, 305), box=(260, 80), colour=YELLOW, shadow=True),
        label("Velocidad", "", 40, at=(-520, -310), box=(220, 70), backing=BACKING),
        obj("Dinero", None, [rect((-530, 250), (200, 50)), {"type": "Image", "colour": BACKING},
                             text("0$", 36, YELLOW),
                             {"type": "DineroActual", "botonBonificado": {"ref": "BotonBonificado"}}]),
        button("BotonBonificado", "+200$ (video)", [{"target": "Dinero", "call": "MostrarBonif"}],
               at=(-530, 190), box=(200, 50), colour=GOLD, size=24),
        obj("MonedasGanadas", None, [rect((0, 20), (300, 80)), text("", 60, YELLOW, shadow=True),
                                     {"type": "MonedasGanadas", "texto": {"ref": "MonedasGanadas"},
                                      "Copa": {"ref": "Copa"}, "sonido": {"ref": "SonidoMonedas"}}]),
        obj("Copa", None, [rect((-150, 20), (70, 70)), {"type": "Image", "texture": "icon_coin"}], active=False),
        label("MisionFallida", "", 80, at=(0, -40), box=(900, 120), colour=[1, 0.35, 0.3, 1], fit=True, shadow=True),
        button("BotonAbandonar", "Abandon", [{"target": "HUD", "call": "AbandonarLaMision"}],
               at=(370, -300), box=(140, 60), colour=RED),
    ]
    for m in MISSIONS:
        number, kind = m[0], m[1]
        # The second controller does not bind its button itself: the scene does.
        click = [{"target": f"Zona{number}", "call": "AcceptMision"}] if kind == "Misioness" else None
        # One zone at a time offers its mission, so the buttons share their place.
        accept = main_action(button(f"BotonMision{number}", "", click, active=False, at=(0, -200), box=(340, 80),
                                    colour=GREEN, size=30))  # keys and pads land on it when it appears
        # What the zone offers, beside its button: number, reward and time limit.
        accept["children"].append(label("Resumen", mission_summary(m), 24, at=(330, 0), box=(280, 80),
                                        backing=(0.05, 0.07, 0.1, 0.8)))
        children.append(accept)
    # The help is drawn under the top buttons, so the "?" that opened it closes it again.
    children += minimap_controls() + [help_panel()] + top_buttons()
    # Everything but the panels sits under Resto, which the settings panel hides while it shows. The
    # message line comes first, so the help and every panel dim it with the rest.
    rest = obj("Resto", None, [fill_rect()], children=children)
    message = obj("Mensaje", None, [rect((0, 250), (420, 50)), {"type": "Image", "colour": BACKING},
                                    text("Find a mission zone", 28), {"type": "Mensaje"}])
    return [obj("Canvas", None, [{"type": "Canvas"}], children=[message, rest] + panels()),
            obj("HUD", None, [{"type": "AbandonarMision", "boton": {"ref": "BotonAbandonar"},
                              "_misionfallida": {"ref": "MisionFallida"}}]),
            obj("SonidoFallida", None, [{"type": "AudioSource", "clip": "mission_failed"}]),
            obj("SonidoAceptada", None, [{"type": "AudioSource", "clip": "mission_accepted"}]),
            obj("SonidoCompletada", None, [{"type": "AudioSource", "clip": "mission_completed"}]),
            obj("SonidoMonedas", None, [{"type": "AudioSource", "clip": "coins"}])] + minimap() + sound()


# The moments that make the music step back: a mission's stings, the coins, a crash of either car.
MOMENTS = ["SonidoFallida", "SonidoAceptada", "SonidoCompletada", "SonidoMonedas", "Coche1/Golpe", "Coche2/Golpe"]


def mission_summary(m):
    number, _, timed, limit, reward = m[0], m[1], m[2], m[3], m[4]
    minutes, seconds = divmod(int(limit), 60)
    time = f"{minutes}:{seconds:02d} to finish" if timed else "no time limit"
    return f"Mission {number} · {reward}$\n{time}"


def ui_button(name, position, size, target, call, words="", arg=None, colour=BLUE, font=24):
    binding = {"target": target, "call": call}
    if arg is not None:
        binding["arg"] = arg
    return obj(name, None, [rect(position, size), {"type": "Image", "colour": list(colour)},
                            {"type": "Button", "onClick": [binding]}],
               children=[caption(words, font)] if words else None)


def icon_button(name, position, size, target, call, icon):
    """A square button that is its icon (the content's icons bring their own dark tile)."""
    return obj(name, None, [rect(position, (size, size)), {"type": "Image", "colour": list(WHITE), "texture": icon},
                            {"type": "Button", "onClick": [{"target": target, "call": call}]}])


def main_action(o):
    """Marks a button as its screen's main action: the keyboard and pad focus go to it when it shows."""
    next(c for c in o["components"] if c["type"] == "Button")["mainAction"] = True
    return o


def way_back(o):
    """Marks a button as its screen's way back: the back key (Escape, a pad's B) presses it."""
    next(c for c in o["components"] if c["type"] == "Button")["cancel"] = True
    return o


def ui_toggle(name, position, target, call, words="", width=200):
    """A switch: its box on the left of the rectangle, its caption on the right."""
    return obj(name, None, [rect(position, (width, 40)), {"type": "Image", "colour": BACKING}, {"type": "Toggle", "isOn": True,
                                                       "onValueChanged": [{"target": target, "call": call}]}],
               children=[label("Texto", words, 24, at=(20, 0), box=(width - 40, 40))] if words else None)


def panel(name, size, components=(), children=(), **extra):
    """A panel over the game: the whole screen dimmed, so no text of the HUD or of another panel
    reads through, and its own opaque box of `size` under its children."""
    box = obj("Fondo", None, [rect((0, 0), size), {"type": "Image", "colour": PANEL}])
    return obj(name, None, [fill_rect(), {"type": "Image", "colour": DIM}] + list(components),
               children=[box] + list(children), **extra)


def minimap():
    """The map camera above the car, the car's marker on it, the route guide's line and the objective
    pointer's cube."""
    return [obj("Cubo", (START[0], 13.6, START[1]), [renderer("sphere", ["map_objective"])], scale=[12, 12, 12], layer=MAP_LAYER),
            obj("Marcador", (START[0], MAP_CAR_HEIGHT, START[1]),
                [renderer("marker_arrow", ["marker_minimap"]), {"type": "MapMarker", "height": MAP_CAR_HEIGHT}],
                scale=[10, 1, 10], layer=MAP_LAYER),
            obj("Ruta", None, [{"type": "RouteGuide", "height": MAP_ROUTE_HEIGHT}], layer=MAP_LAYER),
            # The driver's pointer toward the objective, over the car; the minimap has the cube.
            obj("Flecha", (START[0], 3.8, START[1]), [renderer("pointer_arrow", ["pointer_arrow"])], scale=[1.3, 1.3, 1.3],
                active=False, layer=VIEW_LAYER),
            obj("CamaraMinimapa", (START[0], 100, START[1]),
                [{"type": "Camera", "orthographic": True, "orthographicSize": 60, "targetTexture": "minimap",
                  "cullingMask": MAP_SEES},
                 {"type": "MiniMapConstantPosition", "boton": {"ref": "Canvas/Resto/Orientacion"}},
                 {"type": "MapInteraction", "Marcador": {"ref": "Marcador"}}], tag="MinimapCamera")]


def minimap_controls():
    return [obj("Minimapa", None, [rect((520, 240), (220, 220)), {"type": "Image", "renderTexture": "minimap"}]),
            # Under the minimap and left of it, a thumb's width apart on a phone (where each grows to 44 points).
            ui_toggle("Orientacion", (315, 300), "CamaraMinimapa", "Emparentar", "Turn", width=180),
            ui_button("VistaMapa", (369, 88), (60, 46), "CamaraMinimapa", "GoToPosition", "Map"),
            icon_button("ZoomMas", (460, 88), 46, "CamaraMinimapa", "AumentarRango", "icon_zoom_out"),
            icon_button("ZoomMenos", (551, 88), 46, "CamaraMinimapa", "DisminuirRango", "icon_zoom_in"),
            # both cars' cameras: the hidden car's view changes unseen
            obj("Vista", None, [rect((560, -300), (140, 60)), {"type": "Image", "colour": BLUE}, {"type": "Button", "onClick": [
                {"target": "Coche1/Camara", "call": "CambioDeCamara"}, {"target": "Coche2/Camara", "call": "CambioDeCamara"}]}],
                children=[caption("View", 24)])]


def top_buttons():
    """Pause, settings and tutorial along the top left."""
    return [
        icon_button("Pausar", (-600, 318), 56, "UI", "Pausar", "icon_pause"),
        ui_button("BotonAjustes", (-490, 320), (110, 50), "UI", "Opciones", "Settings"),
        icon_button("BotonTutorial", (-380, 318), 56, "UI", "Panel", "icon_help"),
    ]


def help_panel():
    """The tutorial: its text and its own close button, which Escape and the pad's B press too."""
    return panel("Tutorial", (640, 300), active=False, children=[
        obj("Texto", None, [rect((0, 0), (560, 260)), text(
            "Drive into a yellow mission zone, stop and press Accept. Reach the green marker before the time runs out.",
            30, fit=True)]),
        way_back(main_action(ui_button("Cerrar", (290, 120), (50, 50), "UI", "Panel", "X", colour=RED)))])


def panels():
    """Pause menu, settings with the sound switches, exit panel, rating."""
    return [
        panel("Ajustes", (420, 300), active=False, children=[
            label("Titulo", "Settings", 32, at=(0, 110), box=(300, 50)),
            ui_toggle("ToggleMusica", (-20, 35), "SonidoMusicaJuego", "DesactivarMusicaEnjuego", "Music"),
            ui_toggle("ToggleSonido", (-20, -60), "SonidoJuego", "DesactivarSonidoEnjuego", "Sound"),
            way_back(ui_button("CerrarAjustes", (170, 110), (50, 50), "UI", "Opciones", "X", colour=RED))]),
        panel("PausaMenu", (500, 320), active=False, children=[
            label("Titulo", "Paused", 40, at=(0, 110), box=(400, 60)),
            way_back(ui_button("Seguir", (0, 20), (240, 64), "UI", "Pausar", "Resume", font=28)),
            ui_button("VolverAlMenu", (0, -75), (240, 64), "UI", "CambioDeEscena", "Menu", arg=1, font=28)]),
        panel("PanelSalida", (500, 300), active=False, children=[
            label("Pregunta", "Leave citydrive?", 36, at=(0, 60), box=(440, 60)),
            ui_button("Salir", (-100, -80), (160, 60), "UI", "Salir", "Quit", colour=RED, font=28),
            main_action(ui_button("Volver", (100, -80), (160, 60), "UI", "Atras", "Back", font=28))]),
        panel("PanelVotacion", (640, 380),
              [{"type": "Votar", "LasGracias": {"ref": "Canvas/PanelVotacion/LasGracias"},
                "Votacion": {"ref": "Canvas/PanelVotacion/Votacion"}, "av": {"ref": "Coche1"}}],
              active=False, children=[
                obj("Votacion", None, children=[
                    label("Pregunta", "Do you like citydrive? Rate it from 0 to 10.", 30, at=(0, 120), box=(580, 60)),
                    obj("Barra", None, [rect((0, 20), (400, 40)), {"type": "Slider", "value": 5, "minValue": 0,
                                                                  "maxValue": 10, "wholeNumbers": True}]),
                    label("Cero", "0", 26, at=(-230, 20), box=(40, 40)),
                    label("Diez", "10", 26, at=(235, 20), box=(50, 40)),
                    ui_button("Si", (-100, -110), (160, 60), "Canvas/PanelVotacion", "Si", "Rate", colour=GREEN, font=28),
                    ui_button("No", (100, -110), (160, 60), "Canvas/PanelVotacion", "No", "Later", font=28)]),
                obj("LasGracias", None, active=False, children=[
                    label("Gracias", "Thank you!", 40, at=(0, 40), box=(400, 80)),
                    ui_button("Cerrar", (0, -110), (160, 60), "Canvas/PanelVotacion", "DesactivarGracias", "Close",
                              font=28)])]),
    ]


def sound():
    return [obj("MusicaCiudad", None, [{"type": "AudioSource"},
                                       {"type": "AudioDucker", "sources": [{"ref": m} for m in MOMENTS], "depth": 5},
                                       {"type": "Musica2Ciudad", "Musica2": [f"music_city_{k}" for k in range(1, 14)]}]),
            obj("Ambiente", None, [{"type": "AudioSource", "clip": "ambience_city", "loop": True, "playOnAwake": True}]),
            obj("UI", None, [{"type": "Pausa", "PausaMenu": {"ref": "Canvas/PausaMenu"}},
                             {"type": "Salirdelaescena", "panelDeSalida": {"ref": "Canvas/PanelSalida"}},
                             {"type": "AbrirAjustes", "ajustes": {"ref": "Canvas/Ajustes"}, "resto": {"ref": "Canvas/Resto"}},
                             {"type": "ImagenTutorial", "panelTutorial": {"ref": "Canvas/Resto/Tutorial"}}]),
            obj("SonidoMusicaJuego", None, [{"type": "BotonSonido", "asM": [{"ref": "MusicaCiudad"}],
                                             "tog": {"ref": "Canvas/Ajustes/ToggleMusica"}}]),
            obj("SonidoJuego", None, [{"type": "BotonSonido", "asS": [{"ref": "Ambiente"}] + [{"ref": m} for m in MOMENTS[:4]],
                                       "tog": {"ref": "Canvas/Ajustes/ToggleSonido"}}])]


# ---------------------------------------------------------------- traffic

ZONE_LAYER = 9            # speed zones and mission zones: the AI sensors look through them
MAP_LAYER = 10            # what only the minimap shows: its markers
VIEW_LAYER = 11           # what only the driving view shows: the objective arrow
DRIVER_SEES = ~(1 << MAP_LAYER)   # camera culling masks, a bit per layer
MAP_SEES = ~(1 << VIEW_LAYER)
MAP_MARK_HEIGHT = 80      # minimap dots over a zone or objective, above the tallest roof
MAP_ROUTE_HEIGHT = 70     # the route guide's line: over the roofs, under the dots
MAP_CAR_HEIGHT = 88       # the car's marker: over everything else the minimap shows
AI_PIVOT = 0.62           # AI car pivot above the road
AI_LANE = 3.0             # AI cars keep this far right of the centre line
AI_MODELS = ["sedan", "taxi", "van", "pickup"]
# Loops round groups of blocks, driven clockwise (right turns, inner lane): west x line, east x line,
# south z line, north z line, cars. Their "Circuit" boxes do not overlap, so no car ever leaves one
# circuit volume while still inside another. The line spans tile the grid (only line 7 each way is
# inside a loop), so traffic runs on nearly every street; a car to about every 250 m of loop.
LOOP_SPANS = [(0, 1), (2, 3), (4, 5), (6, 8)]
LOOP_NAMES = ["Sur", "Centro", "Norte", "Lejos"]


def loop_list():
    out = []
    for a, (x0, x1) in enumerate(LOOP_SPANS):
        for b, (z0, z1) in enumerate(LOOP_SPANS):
            perimeter = 2 * (line(x1) - line(x0) + line(z1) - line(z0))
            out.append((f"{LOOP_NAMES[b]}{a}", x0, x1, z0, z1, max(2, round(perimeter / 270))))
    return out


LOOPS = loop_list()
WAYPOINT_STEP = 25.0
CORNER_LIMIT = 30         # AI speed figure through the loop's corners


def loop_corners(x0, x1, z0, z1):
    """Clockwise from the south-west corner, kept right (inside) by AI_LANE."""
    a, b, c, d = line(x0) + AI_LANE, line(x1) - AI_LANE, line(z0) + AI_LANE, line(z1) - AI_LANE
    return [(a, c), (a, d), (b, d), (b, c)]


def loop_points(corners):
    pts = []
    for k in range(4):
        (ax, az), (bx, bz) = corners[k], corners[(k + 1) % 4]
        length = math.hypot(bx - ax, bz - az)
        steps = max(2, int(length // WAYPOINT_STEP))
        for s in range(steps):
            t = s / steps
            pts.append((ax + (bx - ax) * t, az + (bz - az) * t))
    return pts


def yaw_towards(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])) % 360


def trigger_box(name, centre, size, tag, layer=None, extra=None):
    o = obj(name, centre, [box_collider(size, trigger=True)] + (extra or []), tag=tag)
    if layer is not None:
        o["layer"] = layer
    return o


def loop_volumes(name, x0, x1, z0, z1):
    """One "Circuit" box over the loop, "CircuitBarrier" strips along its kerbs (open at the
    junctions), "BrakeZone" boxes on its corners, "Terrain" strips round it."""
    w = STREET_WIDTH / 2
    wx0, wx1 = line(x0) - width(x0) / 2 - 1, line(x1) + width(x1) / 2 + 1
    wz0, wz1 = line(z0) - width(z0) / 2 - 1, line(z1) + width(z1) / 2 + 1
    cx, cz = (wx0 + wx1) / 2, (wz0 + wz1) / 2
    out = [trigger_box(f"Circuito{name}", (cx, 1.5, cz), (wx1 - wx0, 5, wz1 - wz0), "Circuit")]
    barriers = []
    for side, xs in (("O", x0), ("E", x1)):
        half = width(xs) / 2 + 0.5
        for bj in range(z0, z1):
            za, zb = line(bj) + width(bj) / 2 + 1, line(bj + 1) - width(bj + 1) / 2 - 1
            for k, off in enumerate((-half, half)):
                barriers.append(trigger_box(f"Barrera{name}{side}{bj}_{k}", (line(xs) + off, 0.75, (za + zb) / 2),
                                            (0.5, 1.5, zb - za), "CircuitBarrier"))
    for side, zs in (("S", z0), ("N", z1)):
        half = width(zs) / 2 + 0.5
        for bi in range(x0, x1):
            xa, xb = line(bi) + width(bi) / 2 + 1, line(bi + 1) - width(bi + 1) / 2 - 1
            for k, off in enumerate((-half, half)):
                barriers.append(trigger_box(f"Barrera{name}{side}{bi}_{k}", ((xa + xb) / 2, 0.75, line(zs) + off),
                                            (xb - xa, 1.5, 0.5), "CircuitBarrier"))
    out.append(obj(f"Barreras{name}", None, children=barriers))
    zones = []
    for k, (xs, zs) in enumerate(((x0, z0), (x0, z1), (x1, z1), (x1, z0))):
        zones.append(trigger_box(f"Frenada{name}{k}", (line(xs), 1.5, line(zs)), (width(xs) + 16, 3, width(zs) + 16),
                                 "BrakeZone", ZONE_LAYER, [{"type": "MaxSpeedLimiter", "maxSpeedLimit": CORNER_LIMIT}]))
    out.append(obj(f"Frenadas{name}", None, children=zones))
    far = 20.0
    out.append(obj(f"Terreno{name}", None, children=[
        trigger_box(f"Terreno{name}O", (wx0 - far / 2, 1.5, cz), (far, 3, wz1 - wz0 + 2 * far), "Terrain"),
        trigger_box(f"Terreno{name}E", (wx1 + far / 2, 1.5, cz), (far, 3, wz1 - wz0 + 2 * far), "Terrain"),
        trigger_box(f"Terreno{name}S", (cx, 1.5, wz0 - far / 2), (wx1 - wx0, 3, far), "Terrain"),
        trigger_box(f"Terreno{name}N", (cx, 1.5, wz1 + far / 2), (wx1 - wx0, 3, far), "Terrain")]))
    return out


# An AI body's slots after its paint, as the content models order them.
BODY_SLOTS = ["car_glass", "car_chrome", "car_lights", "car_trim", "car_taillights"]


def ai_car(name, model, position, yaw, path):
    body = f"ai_{model}_body"
    paint = f"ai_paint_{model}"
    return {"prefab": "ai_car", "name": name, "position": [r2(position[0]), AI_PIVOT, r2(position[1])],
            "rotation": [0, r2(yaw), 0],
            "components": [{"type": "CarPropEngine", "path": {"ref": f"/{path}"}}],
            "children": [obj("Body", None, [renderer(body, [paint] + BODY_SLOTS)])]}


def traffic():
    """One path per loop; the cars set off spread round it, each toward the waypoint ahead of it
    (its `currentNode`). The lap counter watches the first car."""
    out, number = [], 0
    for name, x0, x1, z0, z1, cars in LOOPS:
        out += loop_volumes(name, x0, x1, z0, z1)
        pts = loop_points(loop_corners(x0, x1, z0, z1))
        path = f"Ruta{name}"
        out.append(obj(path, None, [{"type": "Pathh", "lineColor": [0, 1, 0, 1]}],
                       children=[obj(f"Nodo{i}", (x, AI_PIVOT, z)) for i, (x, z) in enumerate(pts)]))
        for c in range(cars):
            number += 1
            start = (c * len(pts)) // cars
            ahead = (start + 1) % len(pts)
            car = ai_car(f"IA{number}", AI_MODELS[number % len(AI_MODELS)], pts[start],
                         yaw_towards(pts[start], pts[ahead]), path)
            car["components"][0]["currentNode"] = ahead
            out.append(car)
    out.append(obj("Vueltas", None, [{"type": "AIPositionController"}]))
    return out

# ---------------------------------------------------------------- parked cars

PARKED_OFFSET = 5.4       # a parked car's centre from the street's centre line: its kerb-side wheels against the kerb
PARKED_CLEAR = 25.0       # metres kept free at each end of a block side (the junctions)
PARKED_KEEP_AWAY = 20.0   # metres from any mission point and the player's start


def on_loop(vertical, i, j):
    """Whether the street of line i, between cross lines j and j + 1, is a side of a traffic loop."""
    for _, x0, x1, z0, z1, _ in LOOPS:
        sides, span = ((x0, x1), (z0, z1)) if vertical else ((z0, z1), (x0, x1))
        if i in sides and span[0] <= j and j + 1 <= span[1]:
            return True
    return False


def parked_car(name, model, x, z, yaw):
    """The whole AI car model, wheels and all, as one still object."""
    slots = [f"ai_paint_{model}"] + BODY_SLOTS + ["tyre", "wheel_rim"]
    return obj(name, (x, 0.02, z), [box_collider((1.9, 1.45, 4.7), center=(0, 0.72, 0)), renderer(f"ai_{model}", slots),
                                    {"type": "CarLights"}],  # nobody drives it: its lamps stay dark
               rotation=[0, r2(yaw), 0])


def parked_cars(rng):
    """Cars by the kerb on the streets no traffic loop drives, a few to each block side, away from
    the junctions and the missions' points; they sit on the driver's right, facing the way of the lane."""
    keep_away = [p for _, p in mission_points()]
    out = []
    for vertical in (True, False):
        for i in range(1, LINES - 1):
            for j in range(LINES - 1):
                if on_loop(vertical, i, j):
                    continue
                a, b = line(j) + width(j) / 2 + PARKED_CLEAR, line(j + 1) - width(j + 1) / 2 - PARKED_CLEAR
                for side in (-1, 1):
                    along = a + rng.uniform(0, 12)
                    while along < b:
                        if rng.random() < 0.4:
                            x, z = (line(i) + side * PARKED_OFFSET, along) if vertical else (along, line(i) + side * PARKED_OFFSET)
                            if all(math.dist((x, z), p) > PARKED_KEEP_AWAY for p in keep_away):
                                # the right-hand lane: +z on the east side, -z on the west, likewise for x
                                yaw = (0 if side > 0 else 180) if vertical else (270 if side > 0 else 90)
                                out.append(parked_car(f"Aparcado{len(out) + 1}", rng.choice(AI_MODELS), x, z, yaw))
                        along += rng.uniform(7.5, 20)
    return [obj("Aparcados", None, children=out)]


# ---------------------------------------------------------------- road graph

def road_graph():
    nodes, edges = [], []
    index = {}
    for i in range(LINES):
        for j in range(LINES):
            index[(i, j)] = len(nodes)
            nodes.append([line(i), line(j)])
    ring = {0, LINES - 1}
    for i in range(LINES):
        for j in range(LINES):
            if i + 1 < LINES:  # east along the street of line j
                edges.append([index[(i, j)], index[(i + 1, j)], RING_SPEED if j in ring else STREET_SPEED])
            if j + 1 < LINES:  # north along the street of line i
                edges.append([index[(i, j)], index[(i, j + 1)], RING_SPEED if i in ring else STREET_SPEED])
    return {"scene": "Ciudad", "laneOffset": LANE_OFFSET, "nodes": nodes, "edges": edges}


# ---------------------------------------------------------------- output

def scene(with_traffic):
    rng = random.Random(SEED)
    objects = [obj("CrashReporter", components=[{"type": "CrashReporter"}])] + ground() + roads()
    for bi in range(LINES - 1):
        for bj in range(LINES - 1):
            objects.append(kerb(bi, bj))
            if (bi, bj) not in (PARK_BLOCK, PLAZA_BLOCK):
                objects += buildings(rng, bi, bj)
            objects += lamps(bi, bj)
    objects += park(rng) + plaza(rng) + barriers()
    objects += [player_car("Coche1"), player_car("Coche2"), car_upgrades()]
    objects += hud()
    objects += missions()
    objects += parked_cars(random.Random(SEED + 1))
    if with_traffic:
        objects += traffic()
    return {"name": "Ciudad", "objects": objects}


def write_scene(path, data):
    """One object per line: small diffs when the layout changes."""
    with open(path, "w", encoding="utf-8") as f:
        f.write('{\n "name": %s,\n "objects": [\n' % json.dumps(data["name"]))
        rows = [json.dumps(o, separators=(", ", ": ")) for o in data["objects"]]
        f.write(",\n".join("  " + r for r in rows))
        f.write("\n ]\n}\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Writes the city scene and its road graph.")
    ap.add_argument("--out", default=os.path.join(here, "..", "content", "scenes"))
    ap.add_argument("--no-traffic", action="store_true", help="leave the AI cars and their volumes out")
    args = ap.parse_args()
    check_spacing()
    write_scene(os.path.join(args.out, "city.json"), scene(not args.no_traffic))
    with open(os.path.join(args.out, "city_roads.json"), "w", encoding="utf-8") as f:
        json.dump(road_graph(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
