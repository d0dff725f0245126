# Sounds: the formats and lengths of the checked-in clips (the effects WAV, the music and the
# ambience Ogg Vorbis), loops without a seam, the size budget, every clip at its loudness target,
# the variety of the city's music bar by bar, and malformed headers refused.
import array
import hashlib
import json
import math
import os
import unittest
from collections import Counter
from concurrent.futures import ProcessPoolExecutor

from support import CONTENT, read
from contentlib.loudness import integrated_loudness
from contentlib.mix_plan import PLAN, as_played
from contentlib.ogg import OggError, decode_ogg, read_ogg_header
from contentlib.wav import WavError, encode_wav, read_samples, read_wav_header
import make_audio

AUDIO = os.path.join(CONTENT, "audio")
STEREO = sorted(make_audio.STEREO)
CITY_TRACKS = sorted(n for n in make_audio.TRACKS if n.startswith("music_city_"))


# A long clip as Python floats takes up to a gigabyte: four at a time at most.
def workers(n):
    return max(1, min(n, os.cpu_count() or 1, 4))


def header(name):
    data = read("audio", make_audio.file_name(name))
    return read_ogg_header(data) if name in make_audio.STEREO else read_wav_header(data)


def seconds(name):
    h = header(name)
    return h["frames"] / h["rate"]


def channels_of(name):
    """The clip's channels as floats in -1..1, and its rate (an Ogg Vorbis file decoded)."""
    if name in make_audio.STEREO:
        return decode_ogg(os.path.join(AUDIO, make_audio.file_name(name)))
    data = read("audio", name + ".wav")
    return [[v / 32768 for v in read_samples(data)]], read_wav_header(data)["rate"]


def seam_jump(samples):
    """How much bigger the step from the last sample to the first is than a typical large step."""
    steps = sorted(abs(samples[i + 1] - samples[i]) for i in range(len(samples) - 1))
    typical = steps[int(len(steps) * 0.999)] or 1
    return abs(samples[0] - samples[-1]) / typical


LOOPS = ["engine_loop", "engine_idle", "engine_mid", "engine_high", "tyre_squeal", "ambience_city", "music_menu"]


def measure(name):
    """What the tests read of a clip, from one decoding: its loudness, the seam of each channel of
    a loop, its loudest sample in its first eight and its last tenth of a second, and for the
    ambience how alike its two sides are."""
    channels, rate = channels_of(name)
    facts = {"loudness": integrated_loudness(as_played(channels), rate),
             "seams": [seam_jump(c) for c in channels] if name in LOOPS else [],
             "start": max(max(map(abs, c[:8])) for c in channels),
             "end": max(max(map(abs, c[-(rate // 10):])) for c in channels)}
    if name == "ambience_city":
        left, right = channels
        dot = sum(map(float.__mul__, left, right))
        power = sum(map(float.__mul__, left, left)) * sum(map(float.__mul__, right, right))
        facts["correlation"] = dot / math.sqrt(power)
    return facts


_measured = {}


def measured():
    """measure() of every clip, each decoded once, the long ones first, side by side."""
    if not _measured:
        names = sorted(make_audio.SOUNDS, key=lambda n: (n not in make_audio.STEREO, n))
        with ProcessPoolExecutor(max_workers=workers(len(names))) as pool:
            _measured.update(zip(names, pool.map(measure, names)))
    return _measured


class CheckedInAudio(unittest.TestCase):
    def test_effects_are_16_bit_mono_wav_and_the_music_and_ambience_stereo_ogg(self):
        expected = sorted(make_audio.file_name(n) for n in make_audio.SOUNDS)
        self.assertEqual(sorted(os.listdir(AUDIO)), expected)
        for name in sorted(make_audio.SOUNDS):
            with self.subTest(clip=name):
                h = header(name)
                if name in make_audio.STEREO:
                    self.assertEqual((h["channels"], h["rate"]), (2, 44100))
                else:
                    self.assertEqual((h["format"], h["channels"], h["bits"], h["rate"]), (1, 1, 16, 22050))
                    samples = read_samples(read("audio", name + ".wav"))
                    self.assertGreater(max(abs(s) for s in samples), 4000, "%s is near silent" % name)

    def test_lengths(self):
        self.assertAlmostEqual(seconds("engine_loop"), 2.0, places=3)
        self.assertAlmostEqual(seconds("ambience_city"), 30.0, places=3)
        self.assertLess(seconds("ui_click"), 0.2)
        self.assertLess(seconds("impact"), 1.0)
        for layer in ("engine_idle", "engine_mid", "engine_high", "tyre_squeal"):
            self.assertTrue(0.5 <= seconds(layer) <= 2.0, layer)
        for sting in ("mission_accepted", "mission_completed", "mission_failed"):
            self.assertTrue(0.5 <= seconds(sting) <= 3.0, sting)
        self.assertTrue(55 <= seconds("music_menu") <= 65)
        self.assertEqual(len(CITY_TRACKS), 13)
        for track in CITY_TRACKS:
            self.assertTrue(80 <= seconds(track) <= 150, track)

    def test_loops_have_no_seam(self):
        for name in LOOPS:
            for k, jump in enumerate(measured()[name]["seams"]):
                with self.subTest(clip=name, channel=k):
                    self.assertLess(jump, 1.0)

    def test_the_city_tracks_start_and_end_quietly(self):
        # Each is played once and the next follows: no click where one starts or ends.
        for name in CITY_TRACKS:
            with self.subTest(clip=name):
                self.assertLess(measured()[name]["start"], 0.01)
                self.assertLess(measured()[name]["end"], 0.01)

    def test_the_ambience_sides_differ(self):
        self.assertLess(measured()["ambience_city"]["correlation"], 0.5,
                        "the two sides of the ambience are nearly one signal")

    def test_city_tracks_differ(self):
        files = [make_audio.file_name(n) for n in CITY_TRACKS]
        self.assertEqual(len({read("audio", f) for f in files}), len(files))

    def test_size_budget(self):
        total = sum(os.path.getsize(os.path.join(AUDIO, f)) for f in os.listdir(AUDIO))
        self.assertLess(total, 15 * 1024 * 1024)


def bar_hashes(name):
    """A hash of each whole bar of the track as it is rendered (both sides, at 16 bits)."""
    track = make_audio.TRACKS[name]()
    mix = track.render()
    peak = max(max(map(abs, mix.left)), max(map(abs, mix.right)))
    out = []
    for start in track.bar_starts():
        end = start + track.bar_frames
        bar = array.array("h", [round(v / peak * 32767) for v in mix.left[start:end] + mix.right[start:end]])
        out.append(hashlib.sha1(bar.tobytes()).hexdigest())
    return out, track.bar_frames / make_audio.MUSIC_RATE


def city_playlist():
    with open(os.path.join(CONTENT, "scenes", "city.json"), encoding="utf-8") as f:
        music = [c for c in components(json.load(f), "MusicaCiudad", "Musica2Ciudad")]
    return music[0]["Musica2"]


class MusicVariety(unittest.TestCase):
    """Ten minutes of the city's tracks one after another, in the order the scene lists them, and
    no bar heard verbatim more than a few times."""

    @classmethod
    def setUpClass(cls):
        with ProcessPoolExecutor(max_workers=workers(len(CITY_TRACKS))) as pool:
            cls.bars = dict(zip(CITY_TRACKS, pool.map(bar_hashes, CITY_TRACKS)))

    def test_ten_minutes_of_the_playlist_repeat_no_bar_more_than_three_times(self):
        playlist = city_playlist()
        self.assertEqual(sorted(set(playlist)), CITY_TRACKS)
        heard, seconds, k = Counter(), 0.0, 0
        while seconds < 600:
            hashes, bar_seconds = self.bars[playlist[k % len(playlist)]]
            for h in hashes:
                if seconds >= 600:
                    break
                heard[h] += 1
                seconds += bar_seconds
            k += 1
        self.assertLessEqual(max(heard.values()), 3, "a bar heard %d times in ten minutes" % max(heard.values()))

    def test_within_a_track_a_bar_comes_back_at_most_twice_and_tracks_share_none(self):
        owners = {}
        for name, (hashes, _) in sorted(self.bars.items()):
            with self.subTest(track=name):
                counts = Counter(hashes)
                self.assertLessEqual(max(counts.values()), 2)
                self.assertGreater(len(counts), 0.9 * len(hashes), "most bars of a track are its own")
                for h in counts:
                    self.assertNotIn(h, owners, "%s shares a bar with %s" % (name, owners.get(h)))
                    owners[h] = name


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


class MixPlan(unittest.TestCase):
    def test_every_clip_meets_its_loudness_target_within_1_db(self):
        self.assertEqual(sorted(PLAN), sorted(make_audio.SOUNDS), "every clip has a plan")
        self.assertEqual(sorted(os.listdir(AUDIO)), sorted(make_audio.file_name(n) for n in PLAN), "and a file")
        for name, (kind, target, volume, _) in sorted(PLAN.items()):
            with self.subTest(clip=name, kind=kind):
                heard = measured()[name]["loudness"] + 20 * math.log10(volume)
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
        self.assertTrue(4 <= level["engine"] - 1.3 - level["music"] and level["engine"] - level["music"] <= 6,
                        "full throttle 4-6 LU over the music, from mid revs (1.3 dB down) to the limiter")

    def test_a_mono_effect_is_measured_on_both_sides_it_plays_on(self):
        tone = [0.1 * math.sin(2 * math.pi * 1000 * i / 22050) for i in range(22050)]
        one = integrated_loudness([tone], 22050)
        self.assertAlmostEqual(integrated_loudness(as_played([tone]), 22050) - one, 3.01, delta=0.02)
        self.assertEqual(as_played([tone, tone]), [tone, tone], "a stereo file is heard as it is")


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


class OggHeader(unittest.TestCase):
    def test_the_rate_channels_and_length_of_a_generated_file(self):
        data = read("audio", "music_menu.ogg")
        h = read_ogg_header(data)
        self.assertEqual((h["channels"], h["rate"]), (2, 44100))
        menu = make_audio.TRACKS["music_menu"]()
        self.assertEqual(h["frames"], menu.bars * menu.bar_frames)

    def test_bad_files(self):
        good = read("audio", "music_menu.ogg")
        cases = [("empty", b"", "empty"), ("not ogg", b"RIFF" + good[4:], "no Ogg page"),
                 ("cut off", good[:len(good) // 2], "cut off"),
                 ("not vorbis", good.replace(b"\x01vorbis", b"\x01xyzzyx", 1), "no Vorbis identification header")]
        for label, data, message in cases:
            with self.subTest(label):
                with self.assertRaisesRegex(OggError, message):
                    read_ogg_header(data)


if __name__ == "__main__":
    unittest.main()
