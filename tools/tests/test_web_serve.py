"""The web build's page server (scripts/web.d/serve.py): loopback only, the types a browser needs to
start WebAssembly, nothing cached, and a clear message for a port it cannot have."""
import pathlib
import subprocess
import sys
import tempfile
import unittest
import urllib.request

SERVE = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "web.d" / "serve.py"


class PageServerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.folder.name)
        (root / "index.html").write_text("<!doctype html><title>t</title>")
        (root / "citydrive.wasm").write_bytes(b"\0asm\1\0\0\0")
        (root / "citydrive.data").write_bytes(b"\1\2\3")
        self.server = subprocess.Popen([sys.executable, "-B", str(SERVE), str(root), "--port", "0"],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.address = self.server.stdout.readline().strip()

    def tearDown(self):
        self.server.kill()
        self.server.wait(timeout=10)
        self.server.stdout.close()
        self.server.stderr.close()
        self.folder.cleanup()

    def fetch(self, name):
        with urllib.request.urlopen(self.address + name, timeout=10) as reply:
            return reply.headers, reply.read()

    def test_serves_the_page_on_the_loopback_address_with_the_types_a_browser_needs(self):
        self.assertTrue(self.address.startswith("http://127.0.0.1:"), self.address)
        for name, kind, body in [("citydrive.wasm", "application/wasm", b"\0asm\1\0\0\0"),
                                 ("citydrive.data", "application/octet-stream", b"\1\2\3"),
                                 ("index.html", "text/html", None)]:
            with self.subTest(name=name):
                headers, got = self.fetch(name)
                self.assertEqual(headers["Content-Type"].split(";")[0], kind)
                self.assertEqual(headers["Cache-Control"], "no-store")
                if body is not None:
                    self.assertEqual(got, body)

    def test_a_port_in_use_ends_with_a_message_naming_it(self):
        port = int(self.address.rsplit(":", 1)[1].rstrip("/"))
        second = subprocess.run([sys.executable, "-B", str(SERVE), self.folder.name, "--port", str(port)],
                                capture_output=True, text=True, timeout=30)
        self.assertNotEqual(second.returncode, 0)
        self.assertIn(f"127.0.0.1:{port}", second.stderr)
        self.assertIn("--port", second.stderr)


if __name__ == "__main__":
    unittest.main()
