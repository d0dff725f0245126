#!/usr/bin/env python3
"""Checks the layers of src/ against the table in docs/architecture.md and against the views CMake made
(build/layers/<layer>/ holds the layer's own folder and a link for every header of another layer it may
see), prints the include graph between folders, and proves that the views refuse what they must.

    check_layers.py SRC_DIR LAYERS_DIR CXX ARCHITECTURE_MD

Exits 1 naming what is wrong: an include against the table (file and line), an include cycle between
folders, game code reaching past a subsystem's one public header, another layer's detail/ header, a view
that differs from its table row, or a header a view lets through against the order.
"""
import fnmatch
import re
import subprocess
import sys
import tempfile
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Game code reaches these subsystems through their one public header only.
UMBRELLA_HEADERS = {"physics": "physics/physics.h", "render": "render/render.h", "ui": "ui/ui.h"}
# The layers under the game and the program above it; every other folder of src/ is a game subsystem.
NOT_GAME = {"engine", "platform", "physics", "render", "ui", "backends", "app", "harness"}
TABLE_ROW = re.compile(r"^\|\s*([a-z_]+)\s*\|([^|]*)\|([^|]*)\|")


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp"))


def includes(path):
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1)


def is_detail(header):
    return "detail" in Path(header).parts[:-1]


def public_headers(src, folder):
    return {p.relative_to(src).as_posix() for p in (src / folder).rglob("*.h") if not is_detail(p.relative_to(src))}


def read_table(architecture):
    """{layer: (layers it may include, re-export globs)} from the table of docs/architecture.md."""
    rows = {}
    for line in Path(architecture).read_text(encoding="utf-8").splitlines():
        m = TABLE_ROW.match(line)
        if not m or m.group(1) == "folder":
            continue
        depends = {d.strip() for d in m.group(2).split(",") if d.strip() not in ("", "—")}
        reexports = re.findall(r"`([^`]+)`", m.group(3))
        rows[m.group(1)] = (depends, reexports)
    return rows


def expand(src, pattern):
    folder = pattern.split("/")[0]
    return {h for h in public_headers(src, folder) if fnmatch.fnmatchcase(h, pattern)}


def reexported(src, rows, layer, memo):
    """The headers `layer` passes on: its re-export globs, with what those headers' own layers pass on."""
    if layer not in memo:
        headers = set()
        for pattern in rows[layer][1]:
            for header in expand(src, pattern):
                owner = header.split("/")[0]
                headers |= {header} | (reexported(src, rows, owner, memo) if owner != layer else set())
        memo[layer] = headers
    return memo[layer]


def expected_view(src, rows, layer, memo):
    """Every header of another layer the table lets `layer` see."""
    seen = set()
    for dep in rows[layer][0]:
        seen |= public_headers(src, dep) | reexported(src, rows, dep, memo)
    return seen


def actual_view(view, layer):
    return {p.relative_to(view).as_posix() for p in view.rglob("*.h") if p.relative_to(view).parts[0] != layer}


def check_table(src, layers_dir, rows, problems):
    layers = {d.name for d in layers_dir.iterdir() if d.is_dir()}
    for name in sorted(layers ^ set(rows)):
        where = "has no row in the table of docs/architecture.md" if name in layers else "is in the table but not a layer"
        problems.append(f"{name} {where}")
    for layer, (depends, patterns) in sorted(rows.items()):
        for dep in sorted(depends - set(rows)):
            problems.append(f"the table's row of {layer} names {dep}, which is not a layer")
        for pattern in patterns:
            if pattern.split("/")[0] not in depends or not expand(src, pattern):
                problems.append(f"the table's row of {layer} re-exports {pattern}: no public header of a layer it includes")
    memo = {}
    views = {}
    for layer in sorted(layers & set(rows)):
        if any(pattern.split("/")[0] not in rows for pattern in rows[layer][1]):
            continue
        expected = expected_view(src, rows, layer, memo)
        actual = actual_view(layers_dir / layer, layer)
        for header in sorted(actual - expected):
            problems.append(f"the {layer} layer's view holds {header}, which its table row does not give it")
        for header in sorted(expected - actual):
            problems.append(f"the {layer} layer's view lacks {header}, which its table row gives it")
        views[layer] = expected
    return views


def check_sources(src, rows, problems):
    graph = {}
    for layer, (depends, _) in rows.items():
        edges = graph.setdefault(layer, set())
        for path in sources(src / layer):
            where = path.relative_to(src.parent)
            for number, target in includes(path):
                if ".." in Path(target).parts:
                    problems.append(f"{where}:{number}: \"{target}\" climbs out of its folder; name it from src/")
                    continue
                folder = target.split("/")[0] if "/" in target else layer
                if folder not in rows or folder == layer:
                    continue  # a header beside the file, or the layer's own
                if folder not in depends:
                    problems.append(f"{where}:{number}: {layer} may not include {target} "
                                    f"(it includes {', '.join(sorted(depends)) or 'nothing'})")
                elif is_detail(target):
                    problems.append(f"{where}:{number}: {target} is inside the {folder} layer; include its public headers")
                elif layer not in NOT_GAME and folder in UMBRELLA_HEADERS and target != UMBRELLA_HEADERS[folder]:
                    problems.append(f"{where}:{number}: game code includes {target}; use {UMBRELLA_HEADERS[folder]}")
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


def preprocess(cxx, view, headers, want_found, tmp):
    """The headers whose lookup through `view` does not go as wanted (found, or not found)."""
    probe = Path(tmp) / "probe.cpp"
    test = "!__has_include" if want_found else "__has_include"
    probe.write_text("".join(f'#if {test}("{h}")\n#warning "probe: {h}"\n#endif\n' for h in sorted(headers)))
    run = subprocess.run([cxx, "-std=c++20", "-E", "-o", "/dev/null", "-I", str(view), str(probe)],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return set(headers)
    return set(re.findall(r'probe: ([^"\s]+)', run.stderr))


def check_views(src, layers_dir, views, cxx, problems):
    """Each view finds what its row gives it and refuses every other header of the other layers."""
    every = {p.relative_to(src).as_posix() for p in src.rglob("*.h")}
    refused = 0
    with tempfile.TemporaryDirectory() as tmp:
        for layer, visible in sorted(views.items()):
            own = {h for h in every if h.split("/")[0] == layer}
            forbidden = every - own - visible
            for header in sorted(preprocess(cxx, layers_dir / layer, own | visible, True, tmp)):
                problems.append(f"the {layer} layer cannot find {header}, which it may include")
            for header in sorted(preprocess(cxx, layers_dir / layer, forbidden, False, tmp)):
                problems.append(f"the {layer} layer could include {header} against the layer order")
            refused += len(forbidden)
    return refused


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    src, layers_dir, cxx, architecture = Path(argv[1]).resolve(), Path(argv[2]), argv[3], argv[4]
    rows = read_table(architecture)
    problems = [f"src/{d.name} is not a layer (add a citydrive_layer line to cmake/layer_list.cmake)"
                for d in sorted(src.iterdir()) if d.is_dir() and not (layers_dir / d.name).is_dir()]
    views = check_table(src, layers_dir, rows, problems)
    graph = check_sources(src, {k: v for k, v in rows.items() if (src / k).is_dir()}, problems)
    cycle = find_cycle(graph)
    if cycle:
        problems.append("include cycle between folders: " + " -> ".join(cycle))
    refused = check_views(src, layers_dir, views, cxx, problems)

    print("includes between folders:")
    for layer in sorted(graph, key=lambda n: (len(rows[n][0]), n)):
        print(f"  {layer:9} -> {' '.join(sorted(graph[layer])) or '(nothing)'}")
    memo = {}
    print("views (the table's rows: the layers a view holds, and what reaches it passed on):")
    for layer in sorted(views, key=lambda n: (len(rows[n][0]), n)):
        passed = sorted(set().union(*(reexported(src, rows, d, memo) for d in rows[layer][0])) - set().union(
            *(public_headers(src, d) for d in rows[layer][0])))
        print(f"  {layer:9} {' '.join(sorted(rows[layer][0])) or '(nothing)'}" + (f" + {' '.join(passed)}" if passed else ""))
    print(f"{refused} headers of other layers refused by the views")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
