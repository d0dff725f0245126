#!/usr/bin/env python3
"""Writes the benchmark fixture scene content/scenes/test_bench_city.json: a ground, 2000 static
boxes on a street grid and 20 cars (the content's car prefab: rigid body, four physics wheels,
drive controller) with a camera over them. Rerunnable; the output is deterministic."""
import json
import random
import sys

def main(path):
    rnd = random.Random(7)
    objects = [
        {"name": "Main Camera", "position": [0, 40, -160], "rotation": [20, 0, 0],
         "components": [{"type": "Camera", "farClip": 1500}]},
        {"name": "Ground", "scale": [50, 1, 50],
         "components": [{"type": "MeshRenderer", "mesh": "plane", "materials": ["grass"]},
                        {"type": "BoxCollider", "size": [10, 0.2, 10], "center": [0, -0.1, 0]}]},
    ]
    blocks = {"name": "Blocks", "children": []}
    for i in range(2000):
        gx, gz = i % 50, i // 50
        h = rnd.choice([3, 5, 8, 12, 20])
        blocks["children"].append({
            "name": f"Block{i}", "position": [gx * 9 - 225, h / 2, gz * 9 - 180], "scale": [6, h, 6],
            "components": [{"type": "MeshRenderer", "mesh": "box", "materials": [rnd.choice(["facade_brick", "facade_stucco", "facade_office", "facade_glass"])]},
                           {"type": "BoxCollider"}]})
    objects.append(blocks)
    for i in range(20):
        objects.append({"prefab": "car", "name": f"Car{i}", "position": [i * 9 - 225 + 4.5, 0.6, -150]})
    with open(path, "w") as f:
        json.dump({"name": "TestBenchCity", "objects": objects}, f, separators=(",", ":"))
        f.write("\n")

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/scenes/test_bench_city.json")
