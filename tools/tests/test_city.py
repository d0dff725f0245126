# The city generator: it writes the same scene and road graph as are checked in, every mission
# zone and objective lies on a street of the road graph (where the autopilot and the player can
# drive to it), no two of them overlap, and the traffic loops' circuit volumes stay apart.
import filecmp
import json
import math
import os
import subprocess
import sys
import tempfile
import unittest

from support import CONTENT, TOOLS

SCENES = os.path.join(CONTENT, "scenes")


def on_segment(p, a, b, tolerance=0.5):
    ax, az = a
    bx, bz = b
    length2 = (bx - ax) ** 2 + (bz - az) ** 2
    t = max(0.0, min(1.0, ((p[0] - ax) * (bx - ax) + (p[1] - az) * (bz - az)) / length2))
    return math.dist(p, (ax + (bx - ax) * t, az + (bz - az) * t)) <= tolerance


class City(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(SCENES, "city.json"), encoding="utf-8") as f:
            cls.scene = json.load(f)
        with open(os.path.join(SCENES, "city_roads.json"), encoding="utf-8") as f:
            cls.roads = json.load(f)
        cls.objects = {o["name"]: o for o in cls.scene["objects"]}

    def test_rerun_writes_the_checked_in_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            done = subprocess.run([sys.executable, os.path.join(TOOLS, "make_city.py"), "--out", tmp],
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            for name in ("city.json", "city_roads.json"):
                with self.subTest(file=name):
                    self.assertTrue(filecmp.cmp(os.path.join(tmp, name), os.path.join(SCENES, name), shallow=False),
                                    "content/scenes/%s is stale: run tools/make_city.py" % name)

    def test_every_mission_place_is_on_a_street(self):
        nodes, edges = self.roads["nodes"], self.roads["edges"]
        places = [n for n in self.objects if n.startswith("Zona") or n.startswith("Objetivo")]
        self.assertEqual(len([n for n in places if n.startswith("Zona")]), 11)
        for name in places:
            x, _, z = self.objects[name]["position"]
            with self.subTest(place=name):
                self.assertTrue(any(on_segment((x, z), nodes[a], nodes[b]) for a, b, _ in edges))

    def test_mission_places_are_apart(self):
        places = [(n, self.objects[n]["position"]) for n in self.objects if n.startswith(("Zona", "Objetivo"))]
        for i, (a, pa) in enumerate(places):
            for b, pb in places[i + 1:]:
                with self.subTest(a=a, b=b):
                    self.assertGreater(math.dist((pa[0], pa[2]), (pb[0], pb[2])), 30)

    def test_each_record_slot_holds_the_zone_of_its_number(self):
        slots = next(c for c in self.objects["Coche1"]["components"] if c["type"] == "GuardarMisiones")
        for key, ref in slots.items():
            if key == "type":
                continue
            with self.subTest(slot=key):
                zone = self.objects[ref["ref"]]
                controller = next(c for c in zone["components"] if c["type"] in ("Mision", "Misioness"))
                self.assertEqual(controller["type"], "Mision")
                self.assertEqual(key, "mis%d" % controller["NumeroDeLaMision"])

    def test_circuit_volumes_do_not_overlap(self):
        # A car leaving one circuit volume while inside another would count as off the circuit.
        boxes = []
        for o in self.scene["objects"]:
            if o.get("tag") == "Circuit":
                x, _, z = o["position"]
                sx, _, sz = o["components"][0]["size"]
                boxes.append((o["name"], x - sx / 2, x + sx / 2, z - sz / 2, z + sz / 2))
        self.assertGreaterEqual(len(boxes), 3)
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                with self.subTest(a=a[0], b=b[0]):
                    self.assertTrue(a[2] <= b[1] or b[2] <= a[1] or a[4] <= b[3] or b[4] <= a[3])


if __name__ == "__main__":
    unittest.main()
