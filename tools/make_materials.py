#!/usr/bin/env python3
# Writes content/materials/<name>.json, one file per material of palette.py:
#   {"name": "coche1_paint_0", "colour": [r, g, b, a], "texture": "road_straight", "emission": [r, g, b, a]}
# colour and emission are sRGB 0..1, as they show on screen (the renderer converts them to linear
# light); texture (optional) names a file of content/textures without its extension; emission
# (optional) is added unlit, for lamps, lights and markers, tinted by the texture's colour where
# there is one (a car's lamps glow white at the front and red at the back); tile (optional) is the metres one
# repeat of the texture covers across and up a face, whatever the object's scale.
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import palette  # noqa: E402


def material_json(name, entry):
    doc = {"name": name, "colour": entry["colour"]}
    if "texture" in entry:
        doc["texture"] = entry["texture"]
    if "emission" in entry:
        doc["emission"] = entry["emission"]
    if "tile" in entry:
        doc["tile"] = entry["tile"]
    lines = ['  %s: %s' % (json.dumps(k), json.dumps(v)) for k, v in doc.items()]
    return "{\n" + ",\n".join(lines) + "\n}\n"


def write_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    materials = palette.materials()
    for name, entry in sorted(materials.items()):
        with open(os.path.join(out_dir, name + ".json"), "w") as f:
            f.write(material_json(name, entry))
    return materials


def main():
    parser = argparse.ArgumentParser(description="Writes the game's material files.")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "content", "materials"))
    args = parser.parse_args()
    materials = write_all(args.out)
    print("materials: %d files in %s" % (len(materials), os.path.normpath(args.out)))


if __name__ == "__main__":
    main()
