# Sounds: WAV headers and lengths of the checked-in clips, loops without a seam, the size budget,
# and a malformed header refused.
import math
import os
import unittest

from support import CONTENT, content_files, read
from contentlib.wav import WavError, encode_wav, read_samples, read_wav_header


def seconds(name):
    h = read_wav_header(read("audio", name + ".wav"))
    return h["frames"] / h["rate"]


def seam_jump(samples):
    """How much bigger the step from the last sample to the first is than a typical large step."""
    steps = sorted(abs(samples[i + 1] - samples[i]) for i in range(len(samples) - 1))
    typical = steps[int(len(steps) * 0.999)] or 1
    return abs(samples[0] - samples[-1]) / typical


class CheckedInAudio(unittest.TestCase):
    def test_every_clip_is_16_bit_mono_pcm(self):
        for f in content_files("audio", ".wav"):
            with self.subTest(clip=f):
                h = read_wav_header(read("audio", f))
                self.assertEqual((h["format"], h["channels"], h["bits"], h["rate"]), (1, 1, 16, 22050))
                samples = read_samples(read("audio", f))
                self.assertGreater(max(abs(s) for s in samples), 8000, "%s is near silent" % f)

    def test_lengths(self):
        self.assertAlmostEqual(seconds("engine_loop"), 2.0, places=3)
        self.assertAlmostEqual(seconds("ambience_city"), 20.0, places=3)
        self.assertLess(seconds("ui_click"), 0.2)
        self.assertLess(seconds("impact"), 1.0)
        for layer in ("engine_idle", "engine_mid", "engine_high", "tyre_squeal"):
            self.assertTrue(0.5 <= seconds(layer) <= 2.0, layer)
        for sting in ("mission_accepted", "mission_completed", "mission_failed"):
            self.assertTrue(0.5 <= seconds(sting) <= 3.0, sting)
        self.assertTrue(20 <= seconds("music_menu") <= 40)
        city = [f[:-4] for f in content_files("audio", ".wav") if f.startswith("music_city_")]
        self.assertGreaterEqual(len(city), 2)
        for track in city:
            self.assertTrue(30 <= seconds(track) <= 60, track)

    def test_loops_have_no_seam(self):
        for name in ["engine_loop", "engine_idle", "engine_mid", "engine_high", "tyre_squeal", "ambience_city",
                     "music_menu"] + [f[:-4] for f in content_files("audio", ".wav") if f.startswith("music_city_")]:
            with self.subTest(clip=name):
                self.assertLess(seam_jump(read_samples(read("audio", name + ".wav"))), 1.0)

    def test_city_tracks_differ(self):
        city = [f for f in content_files("audio", ".wav") if f.startswith("music_city_")]
        self.assertEqual(len({read("audio", f) for f in city}), len(city))

    def test_size_budget(self):
        total = sum(os.path.getsize(os.path.join(CONTENT, "audio", f)) for f in content_files("audio", ".wav"))
        self.assertLess(total, 15 * 1024 * 1024)


class WavCodec(unittest.TestCase):
    def test_round_trip_and_clipping(self):
        data = encode_wav([0.0, 0.5, -0.5, 1.0, -1.0, 2.0, -2.0], 22050)
        self.assertEqual(read_samples(data), [0, 16384, -16384, 32767, -32767, 32767, -32767])

    def test_bad_headers(self):
        good = encode_wav([math.sin(i) for i in range(100)], 22050)
        cases = [("not riff", b"RIFX" + good[4:], "RIFF"), ("size", good[:-2], "size"),
                 ("byte rate", good[:28] + b"\x00\x00\x00\x00" + good[32:], "byte rate")]
        for label, data, message in cases:
            with self.subTest(label):
                with self.assertRaisesRegex(WavError, message):
                    read_wav_header(data)


if __name__ == "__main__":
    unittest.main()
