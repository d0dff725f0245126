# Sounds: WAV headers and lengths of the checked-in clips, loops without a seam, the size budget,
# and a malformed header refused.
import json
import math
import os
import unittest

from support import CONTENT, content_files, read
from contentlib.loudness import integrated_loudness
from contentlib.mix_plan import PLAN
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
                self.assertGreater(max(abs(s) for s in samples), 4000, "%s is near silent" % f)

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


def components(node, name, kind):
    """The components of this kind on the objects of this name anywhere in a scene or prefab."""
    if isinstance(node, list):
        for item in node:
            yield from components(item, name, kind)
    elif isinstance(node, dict):
        if node.get("name") == name:
            yield from (c for c in node.get("components", []) if c.get("type") == kind)
        for key in ("objects", "children"):
            yield from components(node.get(key, []), name, kind)


def loudness_of(name):
    data = read("audio", name + ".wav")
    return integrated_loudness([[v / 32768 for v in read_samples(data)]], read_wav_header(data)["rate"])


class MixPlan(unittest.TestCase):
    def test_every_clip_meets_its_loudness_target_within_1_db(self):
        self.assertEqual(sorted(PLAN), [f[:-4] for f in content_files("audio", ".wav")], "every clip has a plan")
        for name, (kind, target, volume, _) in sorted(PLAN.items()):
            with self.subTest(clip=name, kind=kind):
                heard = loudness_of(name) + 20 * math.log10(volume)
                self.assertLessEqual(abs(heard - target), 1.0, "%s: %.2f LUFS at volume %g, target %.1f"
                                     % (name, heard, volume, target))

    def test_the_scenes_play_the_clips_at_the_planned_volumes(self):
        for name, (kind, target, volume, where) in sorted(PLAN.items()):
            if where is None:
                continue
            path, obj, kind = where
            with self.subTest(clip=name, at=path):
                with open(os.path.join(CONTENT, path), encoding="utf-8") as f:
                    found = list(components(json.load(f), obj, kind))
                self.assertTrue(found, "%s has no %s on %s" % (path, kind, obj))
                self.assertEqual(found[0].get("volume", 1.0), volume)

    def test_the_mix_keeps_its_order(self):
        level = {kind: target for kind, target, volume, where in PLAN.values()}
        self.assertGreaterEqual(level["music"] - level["ambience"], 6, "the ambience clearly under the music")
        self.assertGreater(level["engine"], level["music"], "the player's engine on top while driving")


class LoudnessMeter(unittest.TestCase):
    """Reference levels of the standard: a full-scale 1 kHz sine reads -3.01 LUFS in one channel."""

    def sine(self, hz, seconds, amplitude, rate):
        return [amplitude * math.sin(2 * math.pi * hz * i / rate) for i in range(int(seconds * rate))]

    def test_reference_sines(self):
        for rate in (22050, 44100, 48000):
            with self.subTest(rate=rate):
                self.assertAlmostEqual(integrated_loudness([self.sine(1000, 2, 1.0, rate)], rate), -3.01, delta=0.05)
                self.assertAlmostEqual(integrated_loudness([self.sine(1000, 2, 0.1, rate)], rate), -23.01, delta=0.05)
                both = self.sine(1000, 2, 0.1, rate)
                self.assertAlmostEqual(integrated_loudness([both, both], rate), -20.0, delta=0.05)

    def test_weighting_and_gates(self):
        rate = 22050
        # The high pass takes most of a 20 Hz rumble away; the shelf lifts 4 kHz.
        self.assertLess(integrated_loudness([self.sine(20, 2, 1.0, rate)], rate), -15)
        self.assertGreater(integrated_loudness([self.sine(4000, 2, 1.0, rate)], rate), -3.01 + 3)
        # Silence is not counted: a tone with a long silent tail reads as the tone (ungated it
        # would read 6 dB lower; only the blocks across the edge pull it down a little).
        tone = self.sine(1000, 2, 0.1, rate)
        self.assertAlmostEqual(integrated_loudness([tone + [0.0] * rate * 6], rate), -23.01, delta=0.5)
        self.assertEqual(integrated_loudness([[0.0] * rate], rate), float("-inf"))
        # A click shorter than a block is measured whole.
        self.assertAlmostEqual(integrated_loudness([self.sine(1000, 0.1, 0.1, rate)], rate), -23.01, delta=0.3)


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
