"""The web build's packing (tools/web_site.py): the preload package leaves the test scenes out and
keeps of each music track only what gives its length, whole in streamed/; the served folder names
every build file by its content's hash, fills the page, its manifest and its worker in with those
names, and puts a .br and a .gz beside each file that compresses."""
import gzip
import importlib.util
import json
import pathlib
import shutil
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
spec = importlib.util.spec_from_file_location("web_site", ROOT / "tools" / "web_site.py")
web_site = importlib.util.module_from_spec(spec)
spec.loader.exec_module(web_site)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.out = pathlib.Path(cls.folder.name)
        web_site.package(ROOT / "content", cls.out)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_test_scenes_and_the_desktop_launcher_stay_out_and_the_game_scenes_go_in(self):
        scenes = {p.name for p in (self.out / "content" / "scenes").iterdir()}
        self.assertFalse([s for s in scenes if s.startswith("test_")], scenes)
        wanted = json.loads((ROOT / "content" / "scenes" / "build.json").read_text())["scenes"]
        self.assertLessEqual(set(wanted), scenes)
        self.assertFalse((self.out / "content" / "desktop").exists())

    def test_each_long_track_keeps_its_length_in_the_package_and_goes_whole_beside_it(self):
        streamed = json.loads((self.out / "streamed.json").read_text())
        music = sorted(p.name for p in (ROOT / "content" / "audio").glob("music_*.ogg"))
        self.assertEqual(sorted(streamed), music, "the music streams, the 30 s ambience rides whole")
        for name, path in streamed.items():
            with self.subTest(name=name):
                original = (ROOT / "content" / "audio" / name).read_bytes()
                stub = (self.out / path.removeprefix("/")).read_bytes()
                self.assertLess(len(stub), 8000)
                self.assertAlmostEqual(web_site.ogg_seconds(stub), web_site.ogg_seconds(original), places=3)
                self.assertEqual((self.out / "streamed" / name).read_bytes(), original)

    def test_short_clips_ride_whole(self):
        for name in ("ambience_city.ogg", "coins.wav"):
            with self.subTest(name=name):
                self.assertEqual((self.out / "content" / "audio" / name).read_bytes(),
                                 (ROOT / "content" / "audio" / name).read_bytes())

    def test_a_folder_that_is_no_content_is_refused_with_its_name(self):
        with tempfile.TemporaryDirectory() as empty, self.assertRaises(SystemExit) as refused:
            web_site.package(pathlib.Path(empty), self.out / "elsewhere")
        self.assertIn("scenes/build.json", str(refused.exception))


@unittest.skipUnless(shutil.which("brotli"), "the brotli command (Debian's brotli, which scripts/web installs)")
class SiteTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.folder.name)
        self.game, self.packed, self.out = root / "game", root / "package", root / "site"
        self.game.mkdir()
        for name, data in [("citydrive.js", b"var Module;" * 50), ("citydrive.wasm", b"\0asm" * 100),
                           ("citydrive.data", b"\1\2\3" * 100)]:
            (self.game / name).write_bytes(data)
        (self.packed / "streamed").mkdir(parents=True)
        (self.packed / "streamed" / "music_menu.ogg").write_bytes(b"OggS whole track")
        (self.packed / "streamed.json").write_text(json.dumps({"music_menu.ogg": "/content/audio/music_menu.ogg"}))

    def tearDown(self):
        self.folder.cleanup()

    def build(self):
        web_site.site(self.game, self.packed, ROOT / "src" / "backends" / "web", self.out)
        index = (self.out / "index.html").read_text()
        files = json.loads(index.split("var files = ", 1)[1].split(";\n", 1)[0])
        worker = (self.out / "service_worker.js").read_text()
        return index, files, worker

    def test_every_file_is_named_by_its_hash_and_the_page_and_its_worker_name_them(self):
        index, files, worker = self.build()
        self.assertNotIn("@@", index + worker + (self.out / "manifest.webmanifest").read_text())
        kept = json.loads(worker.split("const files = JSON.parse('", 1)[1].split("')", 1)[0])
        for key, name in [("js", "citydrive.js"), ("wasm", "citydrive.wasm"), ("data", "citydrive.data")]:
            with self.subTest(key=key):
                data = (self.game / name).read_bytes()
                self.assertEqual(files[key], {"url": web_site.hashed_name(name, data), "bytes": len(data)})
                self.assertEqual((self.out / files[key]["url"]).read_bytes(), data)
                self.assertIn(files[key]["url"], kept)
        music = files["streamed"]["/content/audio/music_menu.ogg"]
        self.assertIn(music, kept)
        for name in kept:
            self.assertTrue((self.out / name).exists() or name == "./", name)
        manifest = json.loads((self.out / "manifest.webmanifest").read_text())
        self.assertEqual([i["sizes"] for i in manifest["icons"]], ["192x192", "512x512"])
        for icon in manifest["icons"]:
            self.assertIn(icon["src"], kept)

    def test_each_file_that_compresses_has_its_brotli_and_gzip_beside_it_and_music_has_none(self):
        _, files, _ = self.build()
        for name in [files["wasm"]["url"], files["js"]["url"], files["data"]["url"], "index.html", "service_worker.js"]:
            with self.subTest(name=name):
                data = (self.out / name).read_bytes()
                self.assertEqual(gzip.decompress((self.out / (name + ".gz")).read_bytes()), data)
                unpacked = subprocess.run(["brotli", "-d", "-c", str(self.out / (name + ".br"))],
                                          capture_output=True, check=True).stdout
                self.assertEqual(unpacked, data)
        self.assertFalse((self.out / (files["streamed"]["/content/audio/music_menu.ogg"] + ".gz")).exists())

    def test_a_new_build_has_new_names_a_new_worker_version_and_none_of_the_old_files(self):
        _, before, worker_before = self.build()
        (self.game / "citydrive.wasm").write_bytes(b"\0asm changed")
        _, after, worker_after = self.build()
        self.assertNotEqual(before["wasm"]["url"], after["wasm"]["url"])
        self.assertEqual(before["data"]["url"], after["data"]["url"], "an unchanged file keeps its name")
        self.assertFalse((self.out / before["wasm"]["url"]).exists())
        version = lambda worker: worker.split("const version = '", 1)[1].split("'", 1)[0]
        self.assertNotEqual(version(worker_before), version(worker_after))

    def test_a_missing_game_file_is_named(self):
        (self.game / "citydrive.wasm").unlink()
        with self.assertRaises(SystemExit) as refused:
            self.build()
        self.assertIn("citydrive.wasm is missing", str(refused.exception))


if __name__ == "__main__":
    unittest.main()
