# Textures: the PNG encoder round-trips through our decoder, corrupt files are refused, and the
# checked-in textures decode with the sizes the game expects.
import json
import os
import unittest
import zlib

from support import CONTENT, content_files, read
from contentlib.png import PngError, decode_png, encode_png, read_chunks
from contentlib.raster import hash01

ICONS = ["icon_music_on", "icon_music_off", "icon_sound_on", "icon_sound_off", "icon_pause", "icon_camera",
         "icon_zoom_in", "icon_zoom_out", "icon_back", "icon_help"]


class PngCodec(unittest.TestCase):
    def test_round_trip(self):
        # noisy rows and repeated rows, so both of the encoder's row filters are used
        for channels in (3, 4):
            with self.subTest(channels=channels):
                w, h = 37, 23
                px = bytearray()
                for y in range(h):
                    for x in range(w):
                        for k in range(channels):
                            px.append(int(hash01(x, y, k) * 255) if y % 3 else (x * 7 + k) & 0xFF)
                data = encode_png(w, h, channels, bytes(px))
                filters = set(zlib.decompress(read_chunks(data)[1][1])[::w * channels + 1])
                self.assertEqual(filters, {0, 2})
                self.assertEqual(decode_png(data), (w, h, channels, bytes(px)))

    def test_bad_input(self):
        good = encode_png(2, 2, 4, bytes(16))
        flipped = bytearray(good)
        flipped[40] ^= 0xFF  # inside the IDAT payload
        cases = [("signature", b"\x00" + good[1:], "signature"), ("crc", bytes(flipped), "CRC"),
                 ("truncated", good[:-6], "truncated|past the end")]
        for label, data, message in cases:
            with self.subTest(label):
                with self.assertRaisesRegex(PngError, message):
                    decode_png(data)
        with self.assertRaisesRegex(PngError, "expected 16 bytes"):
            encode_png(2, 2, 4, bytes(15))


class CheckedInTextures(unittest.TestCase):
    def size(self, name):
        w, h, channels, _ = decode_png(read("textures", name + ".png"))
        return w, h, channels

    def test_every_texture_decodes(self):
        for f in content_files("textures", ".png"):
            with self.subTest(texture=f):
                w, h, channels, px = decode_png(read("textures", f))
                self.assertEqual(len(px), w * h * channels)
                self.assertGreater(len(set(px[i:i + channels] for i in range(0, len(px), channels * 97))), 1,
                                   "%s is a single colour" % f)

    def test_loading_pictures_are_16_by_9(self):
        loading = [f for f in content_files("textures", ".png") if f.startswith("loading_")]
        self.assertGreaterEqual(len(loading), 3)
        for f in loading:
            w, h, _ = self.size(f[:-4])
            self.assertEqual(w * 9, h * 16, f)
            self.assertLessEqual(w, 1280, f)

    def test_icons(self):
        for name in ICONS:
            with self.subTest(icon=name):
                w, h, channels, px = decode_png(read("textures", name + ".png"))
                self.assertEqual((w, h, channels), (128, 128, 4))
                self.assertEqual(px[3], 0, "corners are transparent")
        for size in (16, 32, 48, 64, 128, 256):
            self.assertEqual(self.size("app_icon_%d" % size), (size, size, 4))

    def test_materials_name_existing_textures(self):
        textures = {f[:-4] for f in content_files("textures", ".png")}
        for f in content_files("materials", ".json"):
            with open(os.path.join(CONTENT, "materials", f)) as fh:
                m = json.load(fh)
            with self.subTest(material=f):
                self.assertEqual(m["name"], f[:-5])
                self.assertEqual(len(m["colour"]), 4)
                self.assertTrue(all(0 <= c <= 1 for c in m["colour"] + m.get("emission", [])))
                if "texture" in m:
                    self.assertIn(m["texture"], textures)


if __name__ == "__main__":
    unittest.main()
