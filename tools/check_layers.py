#!/usr/bin/env python3
"""Checks the include order of src/ against the layer views CMake made (build/layers/<folder>/ holds a
link for every folder that layer may include), prints the include graph between folders, and proves
that the views refuse: a header of every folder a layer may not see must fail to preprocess there.

    check_layers.py SRC_DIR LAYERS_DIR CXX

Exits 1 naming the file and line of each include against the order, an include cycle between folders,
a game folder reaching past a subsystem's public header, or a view that lets a forbidden header through.
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Game code reaches these subsystems through their one public header only.
PUBLIC_HEADERS = {"physics": "physics/physics.h", "render": "render/render.h", "ui": "ui/ui.h"}
# The layers under the game and the app above it; every other folder of src/ is a game subsystem.
NOT_GAME = {"engine", "platform", "physics", "render", "ui", "backends", "app"}


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp"))


def includes(path):
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1)


def check_sources(src, views, problems):
    graph = {}
    for layer, visible in views.items():
        edges = graph.setdefault(layer, set())
        for path in sources(src / layer):
            where = path.relative_to(src.parent)
            for number, target in includes(path):
                if ".." in Path(target).parts:
                    problems.append(f"{where}:{number}: \"{target}\" climbs out of its folder; name it from src/")
                    continue
                folder = target.split("/")[0] if "/" in target else layer
                if folder not in views:
                    continue  # a header beside the file
                if folder not in visible:
                    problems.append(f"{where}:{number}: {layer} may not include {target} (it sees {', '.join(sorted(visible))})")
                if layer not in NOT_GAME and folder in PUBLIC_HEADERS and target != PUBLIC_HEADERS[folder]:
                    problems.append(f"{where}:{number}: game code includes {target}; use {PUBLIC_HEADERS[folder]}")
                if folder != layer:
                    edges.add(folder)
    return graph


def find_cycle(graph):
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def first_header(folder):
    headers = sorted(folder.rglob("*.h"))
    return headers[0] if headers else None


def check_views(src, layers_dir, views, cxx, problems):
    """Each view lets its own headers through and refuses a header of every folder it may not see."""
    refused = 0
    with tempfile.TemporaryDirectory() as tmp:
        probe = Path(tmp) / "probe.cpp"
        for layer, visible in sorted(views.items()):
            for folder in sorted(views):
                header = first_header(src / folder)
                if header is None:
                    continue
                name = header.relative_to(src).as_posix()
                allowed = folder in visible
                if allowed:  # found on the path, without compiling what it pulls in
                    probe.write_text(f'#if !__has_include("{name}")\n#error not found\n#endif\n')
                else:
                    probe.write_text(f'#include "{name}"\n')
                run = subprocess.run([cxx, "-std=c++20", "-E", "-I", str(layers_dir / layer), str(probe)],
                                     capture_output=True, text=True)
                if allowed and run.returncode != 0:
                    problems.append(f"the {layer} layer cannot find its own {name}: {run.stderr.strip()}")
                elif not allowed and run.returncode == 0:
                    problems.append(f"the {layer} layer could include {name} against the layer order")
                elif not allowed:
                    refused += 1
    return refused


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    src, layers_dir, cxx = Path(argv[1]).resolve(), Path(argv[2]), argv[3]
    views = {d.name: {e.name for e in d.iterdir()} for d in sorted(layers_dir.iterdir()) if d.is_dir()}
    unlayered = sorted(d.name for d in src.iterdir() if d.is_dir() and d.name not in views)
    problems = [f"src/{name} is not a layer (add a citydrive_layer line to CMakeLists.txt)" for name in unlayered]
    graph = check_sources(src, views, problems)
    cycle = find_cycle(graph)
    if cycle:
        problems.append("include cycle between folders: " + " -> ".join(cycle))
    refused = check_views(src, layers_dir, views, cxx, problems)

    print("includes between folders:")
    for layer in sorted(graph, key=lambda n: (len(views[n]), n)):
        print(f"  {layer:9} -> {' '.join(sorted(graph[layer])) or '(nothing)'}")
    print(f"{refused} includes against the order refused by the layer views")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
