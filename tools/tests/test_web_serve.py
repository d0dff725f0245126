"""The web build's page server (scripts/web.d/serve.py): loopback only, the types a browser needs to
start WebAssembly, a precompressed file sent in the encoding the browser takes, hashed names kept
for good and the page revalidated, and a clear message for a port it cannot have."""
import gzip
import pathlib
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

SERVE = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "web.d" / "serve.py"
WASM = b"\0asm\1\0\0\0" * 100
HASHED_WASM = "citydrive.0123456789abcdef.wasm"
FOREVER = "public, max-age=31536000, immutable"


class PageServerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.folder.name)
        (root / "index.html").write_text("<!doctype html><title>t</title>")
        (root / HASHED_WASM).write_bytes(WASM)
        (root / (HASHED_WASM + ".gz")).write_bytes(gzip.compress(WASM))
        (root / (HASHED_WASM + ".br")).write_bytes(b"brotli stand-in")
        (root / "citydrive.0123456789abcdef.data").write_bytes(b"\1\2\3")
        (root / "manifest.webmanifest").write_text("{}")
        self.server = subprocess.Popen([sys.executable, "-B", str(SERVE), str(root), "--port", "0"],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.address = self.server.stdout.readline().strip()

    def tearDown(self):
        self.server.kill()
        self.server.wait(timeout=10)
        self.server.stdout.close()
        self.server.stderr.close()
        self.folder.cleanup()

    def fetch(self, name, **headers):
        request = urllib.request.Request(self.address + name, headers=headers)
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                return reply.status, reply.headers, reply.read()
        except urllib.error.HTTPError as e:
            return e.code, e.headers, e.read()

    def test_serves_the_page_on_the_loopback_address_with_the_types_a_browser_needs(self):
        self.assertTrue(self.address.startswith("http://127.0.0.1:"), self.address)
        for name, kind in [(HASHED_WASM, "application/wasm"), ("citydrive.0123456789abcdef.data", "application/octet-stream"),
                           ("index.html", "text/html"), ("", "text/html"), ("manifest.webmanifest", "application/manifest+json")]:
            with self.subTest(name=name):
                status, headers, _ = self.fetch(name)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"].split(";")[0], kind)

    def test_a_precompressed_file_goes_in_the_encoding_the_browser_takes(self):
        cases = [("gzip, deflate, br", "br", b"brotli stand-in"),
                 ("gzip, deflate", "gzip", None),
                 ("br;q=0, gzip", "gzip", None),
                 ("identity", None, WASM),
                 ("", None, WASM)]
        for accept, encoding, body in cases:
            with self.subTest(accept=accept):
                status, headers, got = self.fetch(HASHED_WASM, **{"Accept-Encoding": accept})
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Encoding"], encoding)
                self.assertEqual(headers["Content-Type"], "application/wasm")
                self.assertEqual(headers["Vary"], "Accept-Encoding")
                self.assertEqual(int(headers["Content-Length"]), len(got))
                self.assertEqual(gzip.decompress(got) if encoding == "gzip" else got, body or WASM)

    def test_hashed_names_are_kept_for_good_and_the_page_is_revalidated(self):
        for name, cache in [(HASHED_WASM, FOREVER), ("index.html", "no-cache"), ("", "no-cache"),
                            ("manifest.webmanifest", "no-cache")]:
            with self.subTest(name=name):
                status, headers, _ = self.fetch(name, **{"Accept-Encoding": "gzip"})
                self.assertEqual(headers["Cache-Control"], cache)
                again, headers304, body = self.fetch(name, **{"Accept-Encoding": "gzip", "If-None-Match": headers["ETag"]})
                self.assertEqual(again, 304, "an unchanged file is not sent again")
                self.assertEqual(body, b"")
        (pathlib.Path(self.folder.name) / "index.html").write_text("<!doctype html><title>rebuilt</title>")
        _, headers, _ = self.fetch("index.html")
        status, _, body = self.fetch("index.html", **{"If-None-Match": headers["ETag"] + "x"})
        self.assertEqual((status, b"rebuilt" in body), (200, True))

    def test_a_missing_file_is_a_404(self):
        status, _, _ = self.fetch("citydrive.ffffffffffffffff.wasm")
        self.assertEqual(status, 404)

    def test_a_port_in_use_ends_with_a_message_naming_it(self):
        port = int(self.address.rsplit(":", 1)[1].rstrip("/"))
        second = subprocess.run([sys.executable, "-B", str(SERVE), self.folder.name, "--port", str(port)],
                                capture_output=True, text=True, timeout=30)
        self.assertNotEqual(second.returncode, 0)
        self.assertIn(f"127.0.0.1:{port}", second.stderr)
        self.assertIn("--port", second.stderr)

    def test_a_folder_without_a_page_ends_with_a_message(self):
        with tempfile.TemporaryDirectory() as empty:
            run = subprocess.run([sys.executable, "-B", str(SERVE), empty, "--port", "0"],
                                 capture_output=True, text=True, timeout=30)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("scripts/web --build", run.stderr)


if __name__ == "__main__":
    unittest.main()
