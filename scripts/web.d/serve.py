#!/usr/bin/env python3
"""Serves the web build's page folder (build-web/site) on 127.0.0.1 with Python's http.server.

Prints the page's address on the first line of standard output. A file named by its content's hash
(citydrive.0123456789abcdef.wasm) never changes, so browsers may keep it for good; every other file
(the page, its manifest and service worker) is revalidated on each visit, so a rebuilt page is what
the next visit gets. A file with a precompressed sibling (NAME.br, NAME.gz) is sent as that, with its
encoding, to a browser that takes it.
"""
import argparse
import email.utils
import functools
import http.server
import pathlib
import re
import sys

HASHED_NAME = re.compile(r"\.[0-9a-f]{16}\.[^/]+$")
FOREVER = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]  # the first a browser takes wins


def quality(params):
    """The q value of an Accept-Encoding entry's parameters; 1 without one, or with one unreadable."""
    for param in params.split(";"):
        key, _, value = param.strip().partition("=")
        if key.lower() == "q":
            try:
                return float(value)
            except ValueError:
                return 1.0
    return 1.0


def accepted_encodings(header):
    """The encodings an Accept-Encoding header takes (those with q=0 refused)."""
    taken = set()
    for item in (header or "").split(","):
        name, _, params = item.strip().partition(";")
        if quality(params) == 0:
            continue
        if name:
            taken.add(name.strip().lower())
    return taken


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".ogg": "audio/ogg",
    }

    def send_head(self):
        path = pathlib.Path(self.translate_path(self.path))
        if path.is_dir() and self.path.split("?", 1)[0].endswith("/"):
            path = path / "index.html"
        if not path.is_file():
            return super().send_head()  # a folder's redirect or listing, or the 404
        encoding, body = self.encoded(path)
        stat = body.stat()
        tag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}-{encoding or "identity"}"'
        cache = FOREVER if HASHED_NAME.search(path.name) else REVALIDATE
        if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            self.send_common(tag, cache)
            self.end_headers()
            return None
        try:
            out = open(body, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(str(path)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_common(tag, cache)
        self.end_headers()
        return out

    def send_common(self, tag, cache):
        self.send_header("ETag", tag)
        self.send_header("Cache-Control", cache)
        self.send_header("Vary", "Accept-Encoding")

    def encoded(self, path):
        """The encoding and the file to send for path: its precompressed sibling when the browser takes one."""
        taken = accepted_encodings(self.headers.get("Accept-Encoding"))
        for encoding, suffix in ENCODINGS:
            sibling = path.with_name(path.name + suffix)
            if encoding in taken and sibling.is_file():
                return encoding, sibling
        return None, path

    def log_message(self, format, *args):  # quiet unless asked
        if self.server.verbose:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="the folder to serve (build-web/site)")
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    args = parser.parse_args()
    if not pathlib.Path(args.folder, "index.html").is_file():
        sys.exit(f"web: {args.folder} has no index.html: build the page first (scripts/web --build)")
    handler = functools.partial(PageHandler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        sys.exit(f"web: cannot serve on 127.0.0.1:{args.port}: {e.strerror} (give another with --port N)")
    server.verbose = args.verbose
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
