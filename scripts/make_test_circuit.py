#!/usr/bin/env python3
# Writes content/scenes/test_circuit.json: a stadium loop of about 400 m (straights along z at
# x = ±25, half circles of radius 25, road 10 m wide), one "Circuit" volume, "CircuitBarrier"
# volumes along both edges, two "BrakeZone" volumes, "Terrain" ground and volumes beside it, a
# path of 20 waypoints and four AI cars. The same layout as tests/support/ai_circuit.h.
import json, math, os

HALF_STRAIGHT, TURN, HALF_WIDTH, PIVOT = 60.0, 25.0, 5.0, 0.6
ZONE_LAYER = 9

def r(v): return round(v, 4)

def box(name, centre, size, yaw=0.0, trigger=False, tag=None, extra=None, layer=None):
    o = {"name": name, "position": [r(c) for c in centre]}
    if yaw: o["rotation"] = [0, r(yaw), 0]
    if tag: o["tag"] = tag
    if layer is not None: o["layer"] = layer
    comp = {"type": "BoxCollider", "size": [r(s) for s in size]}
    if trigger: comp["isTrigger"] = True
    o["components"] = [comp] + (extra or [])
    return o

def ring(name, radius, width, height, cy, trigger, tag):
    out, segments = [], 12
    step = 180.0 / segments
    length = 2 * radius * math.sin(math.radians(step / 2)) + 0.6
    for side in range(2):
        cz = HALF_STRAIGHT if side == 0 else -HALF_STRAIGHT
        for i in range(segments):
            a = math.radians((0 if side == 0 else 180) + step * (i + 0.5))
            out.append(box(f"{name}{side * segments + i}", (radius * math.cos(a), cy, cz + radius * math.sin(a)),
                           (width, height, length), -math.degrees(a), trigger, tag))
    return out

def waypoints():
    pts = [(TURN, z) for z in (-20, 0, 20, 40)]
    pts += [(TURN * math.cos(math.radians(a)), HALF_STRAIGHT + TURN * math.sin(math.radians(a))) for a in (0, 45, 90, 135)]
    pts += [(-TURN, z) for z in (60, 40, 20, 0, -20, -40)]
    pts += [(TURN * math.cos(math.radians(a)), -HALF_STRAIGHT + TURN * math.sin(math.radians(a))) for a in (180, 225, 270, 315)]
    pts += [(TURN, -60), (TURN, -40)]
    return pts

objects = [box("Terrain", (0, -0.5, 0), (400, 1, 400), tag="Terrain")]
road = {"name": "Road", "children": [box("RoadRight", (TURN, -0.08, 0), (2 * HALF_WIDTH, 0.2, 2 * HALF_STRAIGHT)),
                                     box("RoadLeft", (-TURN, -0.08, 0), (2 * HALF_WIDTH, 0.2, 2 * HALF_STRAIGHT))]
        + ring("RoadTurn", TURN, 2 * HALF_WIDTH, 0.2, -0.08, False, None)}
objects.append(road)
outer = TURN + HALF_WIDTH + 0.5
objects.append(box("Circuit", (0, 1.5, 0), (2 * outer, 5, 2 * (HALF_STRAIGHT + outer)), trigger=True, tag="Circuit"))
far = 40.0
long_side = 2 * (HALF_STRAIGHT + outer + far)
objects.append({"name": "TerrainVolumes", "children": [
    box("TerrainEast", (outer + far / 2, 1.5, 0), (far, 3, long_side), trigger=True, tag="Terrain"),
    box("TerrainWest", (-outer - far / 2, 1.5, 0), (far, 3, long_side), trigger=True, tag="Terrain"),
    box("TerrainNorth", (0, 1.5, HALF_STRAIGHT + outer + far / 2), (2 * outer, 3, far), trigger=True, tag="Terrain"),
    box("TerrainSouth", (0, 1.5, -HALF_STRAIGHT - outer - far / 2), (2 * outer, 3, far), trigger=True, tag="Terrain")]})
outer_edge, inner_edge = TURN + HALF_WIDTH + 0.5, TURN - HALF_WIDTH - 0.5
barriers = [box("BarrierStraight", (x, 0.75, 0), (0.5, 1.5, 2 * HALF_STRAIGHT), trigger=True, tag="CircuitBarrier")
            for x in (outer_edge, -outer_edge, inner_edge, -inner_edge)]
for i, b in enumerate(barriers): b["name"] += str(i)
barriers += ring("BarrierOuter", outer_edge, 0.5, 1.5, 0.75, True, "CircuitBarrier")
barriers += ring("BarrierInner", inner_edge, 0.5, 1.5, 0.75, True, "CircuitBarrier")
objects.append({"name": "Barriers", "children": barriers})
for side, name in ((1, "BrakeZoneNorth"), (-1, "BrakeZoneSouth")):
    objects.append(box(name, (0, 1.5, side * (HALF_STRAIGHT + (outer - 15) / 2)), (2 * outer, 3, outer + 15), trigger=True,
                       tag="BrakeZone", layer=ZONE_LAYER, extra=[{"type": "MaxSpeedLimiter", "maxSpeedLimit": 40}]))
objects.append({"name": "Path", "components": [{"type": "Pathh", "lineColor": [0, 1, 0, 1]}],
                "children": [{"name": f"Node{i}", "position": [r(x), PIVOT, r(z)]} for i, (x, z) in enumerate(waypoints())]})
for i in range(4):
    lane = -1.5 if i % 2 == 0 else 1.5
    objects.append({"prefab": "ai_car", "name": f"IA{i + 1}", "position": [TURN + lane, 0.02 + PIVOT, -30.0 - 7.0 * i],
                    "components": [{"type": "CarPropEngine", "path": {"ref": "/Path"}}]})
objects.append({"name": "Laps", "components": [{"type": "AIPositionController"}]})
objects.append({"name": "Camera", "position": [0, 120, 0], "rotation": [90, 0, 0],
                "components": [{"type": "Camera"}, {"type": "AudioListener"}]})

scene = {"name": "TestCircuit", "objects": objects}
here = os.path.dirname(os.path.abspath(__file__))

def dump(value, indent=0):
    # One object per line, nested objects indented below their parent.
    pad = "  " * indent
    if isinstance(value, dict) and "children" in value:
        head = {k: v for k, v in value.items() if k != "children"}
        inner = ",\n".join(dump(c, indent + 2) for c in value["children"])
        text = json.dumps(head, ensure_ascii=False)[:-1]
        return f'{pad}{text}, "children": [\n{inner}\n{pad}]}}'
    return pad + json.dumps(value, ensure_ascii=False)

with open(os.path.join(here, "..", "content", "scenes", "test_circuit.json"), "w") as f:
    body = ",\n".join(dump(o, 2) for o in scene["objects"])
    f.write('{\n  "name": "TestCircuit",\n  "objects": [\n' + body + '\n  ]\n}\n')
