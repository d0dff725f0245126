#!/usr/bin/env python3
"""Packs the web build: what rides in the game's preload package, and the folder the page is served from.

  web_site.py package CONTENT OUT
      The content for the preload package into OUT/content: the test scenes and the desktop's launcher
      left out, and each long Ogg track (the music, which the mixer streams: 45 s or more) cut to its
      first and last pages, which give its length; the whole tracks go to OUT/streamed/.
  web_site.py site --game DIR --package DIR --page DIR --out DIR
      The served folder: the game's files (citydrive.js, .wasm, .data from --game), the whole tracks (from
      --package, made by the first command), the icons named by their content's hash (cacheable for good); the page, its manifest and its
      service worker under fixed names, filled in with those names. Each file that compresses is
      written beside itself as .br and .gz, which the page's server sends to a browser that takes them.
"""
import argparse
import gzip
import hashlib
import json
import pathlib
import shutil
import struct
import subprocess
import sys

STREAMED_FROM_SECONDS = 45.0  # kStreamedFromSeconds in src/backends/audio/mixer_audio.cpp
COMPRESSED_SUFFIXES = {".js", ".wasm", ".data", ".html", ".webmanifest", ".json", ".css"}
GAME_FILES = {"js": "citydrive.js", "wasm": "citydrive.wasm", "data": "citydrive.data"}
ICONS = ["icon-192.png", "icon-512.png"]


def fail(message):
    sys.exit(f"web_site: {message}")


# --- the preload package -------------------------------------------------------------------------

def ogg_pages(data):
    """(start, end, granule) of each Ogg page, in order; stops at the first damaged one."""
    at = 0
    while data[at:at + 4] == b"OggS" and at + 27 <= len(data):
        granule = struct.unpack_from("<q", data, at + 6)[0]
        segments = data[at + 26]
        body = sum(data[at + 27:at + 27 + segments])
        end = at + 27 + segments + body
        if end > len(data):
            return
        yield at, end, granule
        at = end


def ogg_seconds(data):
    """The length of an Ogg Vorbis file: its last page's granule over the rate of its first; None
    when it is no whole Ogg Vorbis file."""
    pages = list(ogg_pages(data))
    if not pages or data[pages[0][0] + 28:pages[0][0] + 35] != b"\x01vorbis":
        return None
    rate = struct.unpack_from("<I", data, pages[0][0] + 28 + 12)[0]
    return pages[-1][2] / rate if rate else None


def length_stub(data):
    """The first page (the Vorbis identification header) and the last (the stream's length): what
    the game reads of a track before it plays it."""
    pages = list(ogg_pages(data))
    first, last = pages[0], pages[-1]
    return data[first[0]:first[1]] + data[last[0]:last[1]]


def left_out(relative):
    parts = relative.parts
    return parts[0] == "desktop" or (parts[0] == "scenes" and relative.name.startswith("test_"))


def package(content, out):
    if not (content / "scenes" / "build.json").is_file():
        fail(f"{content} has no scenes/build.json: is it the game's content folder?")
    for folder in ("content", "streamed"):
        shutil.rmtree(out / folder, ignore_errors=True)
    streamed = {}
    for source in sorted(p for p in content.rglob("*") if p.is_file()):
        relative = source.relative_to(content)
        if left_out(relative):
            continue
        target = out / "content" / relative
        target.parent.mkdir(parents=True, exist_ok=True)
        data = source.read_bytes()
        seconds = ogg_seconds(data) if relative.parts[0] == "audio" and source.suffix.lower() == ".ogg" else None
        if seconds is not None and seconds >= STREAMED_FROM_SECONDS:
            target.write_bytes(length_stub(data))
            whole = out / "streamed" / relative.name
            whole.parent.mkdir(parents=True, exist_ok=True)
            whole.write_bytes(data)
            streamed[relative.name] = "/content/" + relative.as_posix()
        else:
            shutil.copyfile(source, target)
    (out / "streamed.json").write_text(json.dumps(streamed, indent=1, sort_keys=True) + "\n")


# --- the served folder ---------------------------------------------------------------------------

def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:16]


def hashed_name(name, data):
    stem, dot, suffix = name.partition(".")
    return f"{stem}.{content_hash(data)}{dot}{suffix}"


def brotli(data, cache):
    """Brotli at its best level; slow, so kept by the data's hash for the next build."""
    kept = cache / (hashlib.sha256(data).hexdigest() + ".br")
    if not kept.is_file():
        cache.mkdir(parents=True, exist_ok=True)
        packed = subprocess.run(["brotli", "-q", "11", "-c"], input=data, capture_output=True, check=True).stdout
        kept.write_bytes(packed)
    return kept.read_bytes()


def write(out, name, data, cache):
    path = out / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    if path.suffix in COMPRESSED_SUFFIXES:
        (out / (name + ".br")).write_bytes(brotli(data, cache))
        (out / (name + ".gz")).write_bytes(gzip.compress(data, 9, mtime=0))


def read(folder, name):
    path = folder / name
    if not path.is_file():
        fail(f"{path} is missing")
    return path.read_bytes()


def fill(template, values, where):
    for key, value in values.items():
        token = "@@" + key + "@@"
        if token not in template:
            fail(f"{where} has no {token} to fill in")
        template = template.replace(token, value)
    return template


def site(game, packed, page, out):
    cache = out.parent / (out.name + "-brotli")
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    files, kept = {}, []  # what the page loads; every hashed name, for the service worker

    def add(name, data):
        hashed = hashed_name(name, data)
        write(out, hashed, data, cache)
        kept.append(hashed)
        return hashed

    for key, name in GAME_FILES.items():
        data = read(game, name)
        files[key] = {"url": add(name, data), "bytes": len(data)}
    streamed_paths = json.loads(read(packed, "streamed.json"))
    files["streamed"] = {path: add("music/" + name, read(packed / "streamed", name))
                         for name, path in sorted(streamed_paths.items())}
    icons = {name: add(name, read(page, "icons/" + name)) for name in ICONS}

    manifest = fill(read(page, "manifest.webmanifest").decode(), {n: icons[n] for n in ICONS}, "manifest.webmanifest")
    index = fill(read(page, "index.html").decode(), {
        "files": json.dumps(files, sort_keys=True), "js": files["js"]["url"], "icon-192.png": icons["icon-192.png"]},
        "index.html")
    write(out, "manifest.webmanifest", manifest.encode(), cache)
    write(out, "index.html", index.encode(), cache)
    # The worker's own version: every file it keeps, the page and its manifest; a new build is a new
    # cache, filled whole before it replaces the old one.
    shell = ["./", "manifest.webmanifest"]
    version = content_hash("\n".join(sorted(kept) + [index, manifest]).encode())
    worker = fill(read(page, "service_worker.js").decode(), {
        "version": version, "files": json.dumps(shell + sorted(kept))}, "service_worker.js")
    write(out, "service_worker.js", worker.encode(), cache)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    p = commands.add_parser("package", help="the content for the preload package")
    p.add_argument("content", type=pathlib.Path)
    p.add_argument("out", type=pathlib.Path)
    s = commands.add_parser("site", help="the served folder")
    for option in ("--game", "--package", "--page", "--out"):
        s.add_argument(option, type=pathlib.Path, required=True)
    args = parser.parse_args()
    if args.command == "package":
        package(args.content, args.out)
    else:
        site(args.game, args.package, args.page, args.out)


if __name__ == "__main__":
    main()
