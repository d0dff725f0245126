# The models: every checked-in .glb passes the validator, the cars carry the nodes and
# material slots the game relies on, and the validator refuses broken files.
import json
import os
import struct
import unittest

from support import CONTENT, content_files, read
from contentlib import geometry
from contentlib.glb import GlbBuilder, GlbError, parse_glb, validate_glb

CARS = ["coche1", "coche2", "ai_sedan", "ai_taxi", "ai_van", "ai_pickup"]
WHEELS = ["wheel_fl", "wheel_fr", "wheel_rl", "wheel_rr"]


def summary(name):
    return validate_glb(read("models", name + ".glb"))


class CheckedInModels(unittest.TestCase):
    def test_every_model_validates_and_names_its_materials(self):
        materials = {f[:-5] for f in content_files("materials", ".json")}
        models = content_files("models", ".glb")
        self.assertGreaterEqual(len(models), 20)
        for f in models:
            with self.subTest(model=f):
                s = validate_glb(read("models", f))
                self.assertGreater(s["triangles"], 0)
                for mesh, slots in s["meshes"].items():
                    for m in slots:
                        self.assertIn(m, materials, "%s: mesh %s uses material %s with no material file" % (f, mesh, m))

    def test_cars_have_a_root_with_body_and_four_wheel_nodes(self):
        for car in CARS:
            with self.subTest(car=car):
                s = summary(car)
                doc = s["doc"]
                self.assertEqual(s["roots"], [car])
                root = next(n for n in doc["nodes"] if n["name"] == car)
                children = [doc["nodes"][c]["name"] for c in root["children"]]
                self.assertEqual(sorted(children), sorted(["body"] + WHEELS))
                wheels = {n["name"]: n for n in doc["nodes"] if n["name"] in WHEELS}
                front_left, rear_right = wheels["wheel_fl"]["translation"], wheels["wheel_rr"]["translation"]
                # glTF's frame: the car faces +z and +x is its left side.
                self.assertGreater(front_left[0], 0)
                self.assertGreater(front_left[2], 0)
                self.assertLess(rear_right[0], 0)
                self.assertLess(rear_right[2], 0)
                # the wheel rests on the ground: centre height equals the wheel mesh's radius
                wheel_mesh = doc["meshes"][wheels["wheel_fl"]["mesh"]]
                acc = doc["accessors"][wheel_mesh["primitives"][0]["attributes"]["POSITION"]]
                self.assertAlmostEqual(front_left[1], acc["max"][1], places=3)

    def test_paint_slots(self):
        first = summary("coche1_body")["meshes"]["coche1_body"]
        self.assertEqual(first[0], "coche1_paint_0")
        second = summary("coche2_body")["meshes"]["coche2_body"]
        self.assertEqual(len(second), 6)
        self.assertEqual(second[1], "coche2_paint_0")
        self.assertNotIn("coche2_paint_0", second[:1] + second[2:])
        # the whole car and its body-only file agree
        self.assertEqual(summary("coche2")["meshes"]["coche2_body"], second)

    def test_every_car_body_has_its_front_and_tail_lamps_in_slots_of_their_own(self):
        # The game brightens the tail lights alone while a car brakes: they need a slot to themselves.
        for car in CARS:
            with self.subTest(car=car):
                slots = summary(car + "_body")["meshes"][car + "_body"]
                self.assertEqual(slots.count("car_lights"), 1)
                self.assertEqual(slots.count("car_taillights"), 1)
                self.assertEqual(slots[-1], "car_taillights", "appended, so the slots before keep their numbers")

    def test_paint_sets_have_five_entries_per_car(self):
        for car in ("coche1", "coche2"):
            for i in range(5):
                self.assertTrue(os.path.exists(os.path.join(CONTENT, "materials", "%s_paint_%d.json" % (car, i))))

    def test_index_describes_every_model(self):
        with open(os.path.join(CONTENT, "models", "index.json")) as f:
            index = json.load(f)
        self.assertEqual(sorted(index), sorted(n[:-4] for n in content_files("models", ".glb")))
        for car in CARS:
            self.assertEqual(sorted(index[car]["wheels"]), sorted(WHEELS))
            for w in WHEELS:  # the game's frame mirrors x
                g, game = index[car]["wheels"][w]["gltf"], index[car]["wheels"][w]["game"]
                self.assertEqual(game, [-g[0], g[1], g[2]])
        self.assertEqual(index["coche2"]["paint_slot"], 1)
        self.assertEqual(index["coche1"]["paint_slot"], 0)
        heights = sorted(index[b]["bounds_max"][1] for b in index if b.startswith("building_"))
        self.assertGreaterEqual(len(heights), 4)
        self.assertGreater(heights[-1], 3 * heights[0])


def tiny_model():
    b = GlbBuilder()
    m = b.material("paint", [1, 0, 0, 1])
    mesh = b.mesh("box", [(m, geometry.box((0, 0, 0), (1, 1, 1)))])
    child = b.node("child", mesh=mesh, translation=(0, 1, 0))
    root = b.node("root", children=[child])
    return b.to_bytes([root])


def rebuild(data, change):
    """The model with its JSON changed by change(doc), repacked into a valid container."""
    doc, binary = parse_glb(data)
    change(doc)
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    return (b"glTF" + struct.pack("<II", 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text
            + struct.pack("<II", len(binary), 0x004E4942) + binary)


class ValidatorRefusesBrokenModels(unittest.TestCase):
    def test_tiny_model_is_accepted(self):
        s = validate_glb(tiny_model())
        self.assertEqual(s["roots"], ["root"])
        self.assertEqual(s["meshes"], {"box": ["paint"]})
        self.assertEqual(s["triangles"], 12)

    def test_broken_containers(self):
        good = tiny_model()
        cases = [
            ("bad magic", b"gLTF" + good[4:], "magic"),
            ("length field", good[:8] + struct.pack("<I", len(good) + 4) + good[12:], "header length"),
            ("truncated", good[:-8], "header length"),
            ("not json", good[:20] + b"{" * 8 + good[28:], "JSON"),
        ]
        for label, data, message in cases:
            with self.subTest(label):
                with self.assertRaisesRegex(GlbError, message):
                    validate_glb(data)

    def test_broken_documents(self):
        def first_acc(doc):
            return doc["accessors"][doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"]]

        def indices_acc(doc):
            return doc["accessors"][doc["meshes"][0]["primitives"][0]["indices"]]
        cases = [
            ("accessor past its view", lambda d: first_acc(d).update(count=first_acc(d)["count"] + 1), "runs past"),
            ("view past the buffer", lambda d: d["bufferViews"][0].update(byteLength=10 ** 6), "runs past"),
            ("index beyond the vertices", lambda d: indices_acc(d).update(componentType=5125, count=indices_acc(d)["count"] // 2), "beyond"),
            ("missing material", lambda d: d["meshes"][0]["primitives"][0].pop("material"), "no material"),
            ("unnamed material", lambda d: d["materials"][0].pop("name"), "no name"),
            ("material out of range", lambda d: d["meshes"][0]["primitives"][0].update(material=3), "materials\\[3\\]"),
            ("wrong bounds", lambda d: first_acc(d).update(max=[9, 9, 9]), "min/max"),
            ("cycle", lambda d: d["nodes"][0].update(children=[1]), "more than one parent|cycle"),
            ("child out of range", lambda d: d["nodes"][1].update(children=[0, 7]), "nodes\\[7\\]"),
            ("root is a child", lambda d: d["scenes"][0].update(nodes=[0, 1]), "child"),
            ("unreachable node", lambda d: d["nodes"].append({"name": "stray"}), "not reachable"),
            ("bad rotation", lambda d: d["nodes"][0].update(rotation=[0, 0, 0, 2]), "unit quaternion"),
            ("wrong version", lambda d: d["asset"].update(version="1.0"), "version"),
        ]
        for label, change, message in cases:
            with self.subTest(label):
                with self.assertRaisesRegex(GlbError, message):
                    validate_glb(rebuild(tiny_model(), change))


class Geometry(unittest.TestCase):
    def test_convex_pieces_face_outwards(self):
        pieces = {
            "box": (geometry.box((0, 0, 0), (1, 2, 3)), (0.5, 1, 1.5)),
            "profile": (geometry.extruded_profile([(0, 0), (4, 0), (4, 1), (3, 1.5), (0, 1.2)], 1), (0, 0.7, 2)),
            "cylinder x": (geometry.cylinder(1, 0.5, 12, axis="x"), (0, 0, 0)),
            "cylinder y": (geometry.cylinder(1, 0.5, 12), (0, 0.25, 0)),
            "cone": (geometry.cylinder(1, 2, 12, radius_top=0), (0, 0.5, 0)),
        }
        for label, (g, centre) in pieces.items():
            with self.subTest(label):
                self.assertEqual(geometry.faces_pointing_inward(g, centre), 0)


if __name__ == "__main__":
    unittest.main()
