#!/usr/bin/env python3
# Synthesises the game's sounds into content/audio/. The effects (the engine's layers and the
# traffic's engine loop, tyre squeal and impact, the UI click, the mission stings) are 16-bit mono
# WAV at 22050 Hz; the city ambience, the menu music and the city music tracks are stereo at
# 44.1 kHz, encoded as Ogg Vorbis by oggenc. The music is arranged in sections from chord
# progressions and seeded tunes (contentlib/music.py). Each file's gain comes from the mix plan
# (contentlib/mix_plan.py): its integrated loudness is set so that at its scene volume it meets
# its kind's target.
import argparse
import math
import operator
import os
import sys
import zlib
from concurrent.futures import ProcessPoolExecutor
from itertools import repeat

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from contentlib.synth import RATE, Mix, Noise, lowpass, midi_hz, tone  # noqa: E402
from contentlib.loudness import integrated_loudness  # noqa: E402
from contentlib.mix_plan import PEAK_CEILING, file_target, as_played  # noqa: E402
from contentlib.music import MAJ, MAJ7, MIN, MIN7, DOM7, Bus, Section, Track, pan_gains  # noqa: E402
from contentlib.music import RATE as MUSIC_RATE, loudness as music_loudness  # noqa: E402
from contentlib.ogg import QUALITY, encode_ogg  # noqa: E402
from contentlib.wav import encode_wav  # noqa: E402


# ---- effects

def engine_loop():
    """Two seconds of a four-cylinder engine at a steady idle-to-cruise rev; every partial
    fits a whole number of cycles into the loop, so it repeats seamlessly at any pitch the
    engine sound plays it."""
    seconds, f0 = 2.0, 40.0  # 80 cycles of the firing frequency per loop
    n = int(seconds * RATE)
    partials = [(1, 0.55), (2, 1.0), (3, 0.35), (4, 0.5), (6, 0.22), (8, 0.12), (0.5, 0.3)]
    noise = Noise(7)
    rumble = lowpass([noise.next() for _ in range(n)], 400, circular=True)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        # a slow throb (5 per loop) and a faster shake (20 per loop), both whole cycles
        throb = 1 + 0.12 * math.sin(2 * math.pi * 2.5 * t) + 0.06 * math.sin(2 * math.pi * 10 * t)
        s = sum(a * math.sin(2 * math.pi * f0 * h * t) for h, a in partials)
        out[i] = (s * 0.3 + rumble[i] * 0.9) * throb
    return mix_of(out)


def engine_layer(seconds, f0, partials, cutoff, rumble_level, seed, throb_hz=2.5):
    """A loop of the engine held at one speed: the firing frequency f0 and its partials, and
    low-passed noise for the rumble of the intake and exhaust. Every partial and the throb fit
    whole cycles into the loop, so it repeats without a seam at any pitch it is played."""
    n = int(round(seconds * RATE))
    noise = Noise(seed)
    rumble = lowpass(lowpass([noise.next() for _ in range(n)], cutoff, circular=True), cutoff, circular=True)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        throb = 1 + 0.14 * math.sin(2 * math.pi * throb_hz * t) + 0.05 * math.sin(2 * math.pi * 4 * throb_hz * t)
        s = sum(a * math.sin(2 * math.pi * f0 * h * t) for h, a in partials)
        out[i] = (s * 0.3 + rumble[i] * rumble_level) * throb
    return mix_of(out)


def engine_idle():
    """The engine at idle, about 900 rpm: a lumpy 30 Hz beat, deep and loose."""
    return engine_layer(2.0, 30.0, [(0.5, 0.5), (1, 0.8), (2, 1.0), (3, 0.3), (4, 0.35), (6, 0.12)],
                        300, 1.6, 11, throb_hz=2.5)


def engine_mid():
    """The engine at cruise, about 3400 rpm: a steady 114 Hz note with a growl under it."""
    return engine_layer(1.0, 114.0, [(0.5, 0.35), (1, 1.0), (2, 0.7), (3, 0.4), (4, 0.25), (6, 0.12), (8, 0.06)],
                        900, 1.1, 13, throb_hz=4.0)


def engine_high():
    """The engine near the limiter, about 6500 rpm: a hard 216 Hz howl, bright and buzzy."""
    return engine_layer(1.0, 216.0, [(0.5, 0.2), (1, 1.0), (2, 0.8), (3, 0.55), (4, 0.4), (5, 0.25), (6, 0.2),
                                     (8, 0.1), (10, 0.05)], 2500, 0.9, 17, throb_hz=6.0)


def tyre_squeal():
    """A second of tyres sliding, looping: a wavering screech near 1 kHz over hiss. The waver
    and every tone make whole cycles in the loop, so it has no seam."""
    seconds = 1.0
    n = int(seconds * RATE)
    noise = Noise(909)
    white = [noise.next() for _ in range(n)]
    low = lowpass(white, 1800, circular=True)
    hiss = [w - l for w, l in zip(white, low)]
    out = [0.0] * n
    phases = [0.0, 0.0, 0.0]
    tones = [(1000.0, 1.0), (1500.0, 0.45), (2600.0, 0.2)]
    for i in range(n):
        t = i / RATE
        waver = 0.03 * math.sin(2 * math.pi * 7 * t) + 0.015 * math.sin(2 * math.pi * 13 * t)
        s = 0.0
        for k, (f, a) in enumerate(tones):
            phases[k] += 2 * math.pi * f * (1 + waver) / RATE
            s += a * math.sin(phases[k])
        swell = 0.8 + 0.2 * math.sin(2 * math.pi * 3 * t)
        out[i] = (s * 0.5 * swell + hiss[i] * 0.35)
    return mix_of(out)


def impact():
    """A crash into something solid, in three layers a small speaker plays too: a thump in the
    low mids (a body note at 150 Hz over a drop from 110 to 45 Hz), a crunch of metal (noise in
    the 0.6-4 kHz band, in a few bursts as the panel folds) and glass breaking (short high bell
    partials scattered over the first quarter second)."""
    m = Mix(0.8)
    n = m.frames
    noise = Noise(4242)
    white = [noise.next() for _ in range(n)]
    low = lowpass(white, 600)
    crunch = [a - b for a, b in zip(lowpass(white, 4000), low)]  # the band between the two
    phase = body = 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (45 + 65 * math.exp(-t * 16)) / RATE
        body += 2 * math.pi * 150 / RATE
        folds = 1 + 0.6 * math.sin(2 * math.pi * 18 * t) ** 2  # the panel giving way in bursts
        m.data[i] += math.sin(phase) * math.exp(-t * 8) * 0.9
        m.data[i] += math.sin(body) * math.exp(-t * 14) * 0.45
        m.data[i] += crunch[i] * math.exp(-t * 9) * folds * 2.2
    shards = Noise(77)
    for k in range(9):
        at = 0.015 + 0.24 * (shards.next() * 0.5 + 0.5) * k / 8
        freq = 2500 + 3500 * (shards.next() * 0.5 + 0.5)
        m.add(int(at * RATE), tone(freq, 0.12, "bell", 0.16, attack=0.001, decay=0.03, release=0.02))
    m.add(int(0.01 * RATE), tone(310, 0.25, "bell", 0.2, attack=0.001, decay=0.06, release=0.02))
    # Driven into a soft clip, as a crash is: dense and loud rather than one sharp peak.
    top = max(abs(v) for v in m.data)
    m.data = [math.tanh(3.0 * v / top) for v in m.data]
    return m


def mix_of(samples):
    m = Mix(frames=len(samples))
    m.data = samples
    return m


def ui_click():
    m = Mix(0.06)
    m.add(0, tone(1800, 0.05, "sine", 0.8, attack=0.001, decay=0.012, release=0.005))
    m.add(0, tone(900, 0.03, "square", 0.25, attack=0.001, decay=0.006, release=0.005))
    return m


def sting(notes, seconds, wave="bell", spacing=0.12, length=0.6, volume=0.5, decay=0.35, chord_at=None):
    m = Mix(seconds)
    for k, note in enumerate(notes):
        m.add(int(k * spacing * RATE), tone(midi_hz(note), length, wave, volume, decay=decay, release=0.1))
    if chord_at is not None:
        start = int(chord_at * RATE)
        for note in notes[-3:]:
            m.add(start, tone(midi_hz(note), seconds - chord_at, "saw", 0.12, attack=0.02, decay=0.6, release=0.2))
    return m


def mission_accepted():
    return sting([72, 76, 79, 84], 1.2, spacing=0.1, length=0.7)


def mission_completed():
    m = sting([67, 72, 76, 79, 84], 2.2, wave="saw", spacing=0.11, length=0.5, volume=0.3, decay=0.3, chord_at=0.6)
    for k, note in enumerate([88, 91, 96]):
        m.add(int((0.65 + 0.08 * k) * RATE), tone(midi_hz(note), 1.2, "bell", 0.25, decay=0.4, release=0.2))
    return m


def mission_failed():
    m = Mix(1.8)
    notes = [67, 66, 65]
    for k, note in enumerate(notes):
        m.add(int(k * 0.28 * RATE), tone(midi_hz(note), 0.3, "saw", 0.35, attack=0.01, decay=0.5, release=0.06))
    m.add(int(0.84 * RATE), tone(midi_hz(64), 0.9, "saw", 0.35, attack=0.01, decay=0.8, release=0.3,
                                  vibrato=0.012, vibrato_hz=5.5, glide_to=midi_hz(62)))
    return m


def coins():
    m = Mix(0.6)
    m.add(0, tone(midi_hz(83), 0.15, "bell", 0.5, decay=0.08, release=0.02))
    m.add(int(0.08 * RATE), tone(midi_hz(88), 0.5, "bell", 0.5, decay=0.18, release=0.1))
    return m


def city_ambience():
    """Thirty seconds of the city in the distance, looping, in stereo: a traffic hum on each side
    (mostly from its own noise, so the sides differ), cars passing from one side to the other, and
    now and then a bird somewhere. Everything is mixed round the loop, so it has no seam."""
    rate, seconds = MUSIC_RATE, 30.0
    n = int(seconds * rate)
    m = Bus(n, wrap=True)
    common = lowpass(noise_run(505, n), 180, circular=True, rate=rate)
    for side, seed in ((0, 506), (1, 507)):
        own = lowpass(noise_run(seed, n), 180, circular=True, rate=rate)
        swell = [0.8 + 0.2 * math.sin(2 * math.pi * (2 + side) * i / n) for i in range(n)]  # whole cycles a loop
        m.add_channel(side, 0, [(o * 1.1 + c * 0.6) * w for o, c, w in zip(own, common, swell)])
    noise = Noise(508)
    for k in range(10):  # passing cars: a band of road noise that rises and falls as it crosses
        start = int((k * 2.95 + 0.4) * rate)
        length = int((2.2 + 0.4 * (k % 3)) * rate)
        towards = 1 if k % 2 else -1
        for side in (0, 1):  # each side hears its own rush of the tyres, louder as the car comes by it
            whoosh = lowpass([noise.next() for _ in range(length)], 650 + 150 * (k % 3), rate=rate)
            rush = []
            for i, w in enumerate(whoosh):
                x = i / length
                rush.append(w * 1.2 * math.sin(math.pi * x) ** 2 * pan_gains(towards * (2 * x - 1) * 0.8)[side])
            m.add_channel(side, start, rush)
    for k in range(7):  # a bird: quick falling chirps
        start = int((k * 4.3 + 1.3) * rate)
        gl, gr = pan_gains(((k * 5) % 7) / 3.5 - 1)
        for c in range(3):
            f = 3200 + 400 * ((k + c) % 3)
            chirp = tone(f, 0.07, "sine", 0.18, attack=0.005, decay=0.03, release=0.01, glide_to=f * 0.75, rate=rate)
            m.add_mono(start + int(c * 0.11 * rate), chirp, gl, gr)
    return m


def noise_run(seed, n):
    noise = Noise(seed)
    return [noise.next() for _ in range(n)]


# ---- music (stereo, 44.1 kHz: contentlib/music.py)

FOUR_FLOOR = {"k": "X...x...X...x...", "s": "....X.......X...", "h": "..x...x...x...x."}
BACKBEAT = {"k": "X.....x...x.....", "s": "....X.......X..x", "h": "x.x.x.x.x.x.x.xo"}
SOFT = {"k": "X.......x.......", "h": "..x...x...x...x."}
RHYTHMS = [
    [(0, 4), (4, 2), (6, 2), (8, 6)],
    [(0, 2), (2, 2), (4, 4), (8, 2), (10, 2), (12, 4)],
    [(0, 6), (6, 2), (8, 8)],
    [(2, 2), (4, 2), (6, 4), (10, 2), (12, 4)],
]


def city_form(verse, chorus, bridge, drums="main", short=False):
    """A city track's form: intro, the groove, verse and chorus, a break, the chorus and the
    verse again higher, an outro that fades. Each return plays its tune over another
    accompaniment. A short form leaves out the groove and the second chorus."""
    form = [Section(4, verse, flags=("pad", "bass", "arp"))]
    if not short:
        form.append(Section(4, verse, drums=drums, flags=("pad", "bass", "arp")))
    form += [
        Section(8, verse, melody="A", drums=drums, flags=("pad", "bass")),
        Section(8, chorus, melody="B", drums=drums, bass=1, flags=("pad", "bass", "arp", "counter")),
        Section(8, verse, melody="A", drums=drums, bass=1, flags=("bass", "arp", "counter")),
        Section(8, bridge, melody="C", drums=drums, flags=("pad", "bass", "sparse")),
    ]
    if not short:
        form.append(Section(8, chorus, melody="B", drums=drums, bass=1, flags=("pad", "bass", "arp", "high")))
    form += [
        Section(8, verse, melody="A", drums=drums, flags=("pad", "bass", "arp", "high", "counter")),
        Section(4, verse, flags=("pad", "bass", "arp"), fade=lambda x: 1.0 - 0.75 * x),
    ]
    return form


def menu_music():
    """A calm loop for the menus: 24 bars at 96 bpm (60 s), C major."""
    verse = [(0, MAJ7), (9, MIN7), (5, MAJ7), (7, DOM7)]
    chorus = [(5, MAJ7), (4, MIN7), (2, MIN7), (7, DOM7)]
    voices = dict(pad_octave=60, pad_wave="organ", pad_volume=0.045, bass=[[(0, 6, 0, 0), (6, 2, 2, 0), (8, 8, 0, 0)]],
                  bass_octave=36, bass_wave="bass", bass_volume=0.238,
                  arp=([0, 3, 6, 8, 11, 14], 72, "keys", 0.09, 2, (0, 1, 2, 3, 2, 1)),
                  lead_octave=76, lead_wave="bell", lead_volume=0.1, counter_wave="sine", counter_volume=0.06)
    form = [Section(8, verse, melody="A", drums="soft", flags=("pad", "bass", "arp")),
            Section(8, chorus, melody="B", drums="soft", flags=("pad", "bass", "counter")),
            Section(8, verse, melody="A", drums="soft", flags=("pad", "bass", "arp", "counter"))]
    return Track(96, 60, 101, form, voices, {"soft": SOFT}, RHYTHMS[2:], loop=True, minor=False)


def city_drive():
    """City track 1, driving pop: 60 bars at 124 bpm (1:56), A minor."""
    voices = dict(pad_octave=60, pad_wave="saw", pad_volume=0.03, pad_attack=0.05,
                  bass=[[(k, 2, 0, k // 2 % 2) for k in range(0, 16, 2)], [(k, 1, 0, k % 4 == 2) for k in range(16)]],
                  bass_octave=36, bass_wave="bass", bass_volume=0.204,
                  arp=([2, 6, 10, 14], 72, "keys", 0.08, 1, (0, 1, 2, 1)),
                  lead_octave=72, lead_wave="square", lead_volume=0.085, counter_wave="keys", counter_volume=0.06)
    return Track(124, 57, 202, city_form([(0, MIN), (8, MAJ), (3, MAJ), (10, MAJ)],
                                         [(5, MAJ), (0, MIN), (7, MAJ), (7, DOM7)],
                                         [(5, MAJ7), (3, MAJ), (10, MAJ), (7, MAJ)]),
                 voices, {"main": FOUR_FLOOR}, RHYTHMS)


def city_funk():
    """City track 2, a funky groove: 60 bars at 110 bpm (2:11), D dorian."""
    voices = dict(pad_octave=64, pad_wave="organ", pad_volume=0.035,
                  bass=[[(0, 3, 0, 0), (3, 1, 0, 1), (6, 2, 2, 0), (8, 2, 3, 0), (10, 1, 0, 1), (11, 2, 1, 0),
                         (14, 2, 2, 0)],
                        [(0, 2, 0, 0), (3, 1, 0, 1), (4, 2, 2, 0), (7, 1, 0, 1), (8, 3, 0, 0), (11, 1, 3, 0),
                         (12, 2, 1, 0), (14, 1, 0, 1)]],
                  bass_octave=38, bass_wave="bass", bass_volume=0.238,
                  arp=([4, 7, 12, 15], 64, "organ", 0.08, 1, (0, 1, 2, 3)),
                  lead_octave=74, lead_wave="keys", lead_volume=0.12, counter_wave="organ", counter_volume=0.06)
    return Track(110, 50, 303, city_form([(0, MIN7), (5, DOM7)], [(10, MAJ7), (0, MIN7), (3, MAJ7), (5, DOM7)],
                                         [(7, MIN7), (5, DOM7), (3, MAJ7), (2, MIN7)]),
                 voices, {"main": BACKBEAT}, RHYTHMS[1:])


def city_night():
    """City track 3, a night cruise: 48 bars at 90 bpm (2:08), F minor."""
    voices = dict(pad_octave=60, pad_wave="organ", pad_volume=0.055, pad_attack=0.5,
                  bass=[[(0, 8, 0, 0), (8, 4, 2, 0), (12, 4, 1, 0)], [(0, 6, 0, 0), (6, 2, 0, 1), (8, 4, 2, 0),
                                                                       (12, 2, 1, 0), (14, 2, 0, 0)]],
                  bass_octave=36, bass_wave="bass", bass_volume=0.255,
                  arp=([0, 6, 8, 14], 72, "sine", 0.07, 4, (0, 2, 1, 2)),
                  lead_octave=72, lead_wave="bell", lead_volume=0.12, vibrato=0.0, counter_wave="sine",
                  counter_volume=0.07)
    drums = {"main": {"k": "X.........x.....", "s": "........X.......", "h": "x..x..x.x..x..x."}}
    return Track(90, 53, 404, city_form([(0, MIN7), (8, MAJ7), (3, MAJ), (10, DOM7)],
                                        [(5, MIN7), (10, DOM7), (3, MAJ7), (8, MAJ7)],
                                        [(1, MAJ7), (0, MIN7), (10, MIN7), (7, DOM7)], short=True),
                 voices, drums, RHYTHMS[:3])


def city_synthwave():
    """City track 4, retro synths: 52 bars at 100 bpm (2:05), E minor."""
    voices = dict(pad_octave=60, pad_wave="saw", pad_volume=0.035, pad_attack=0.3,
                  bass=[[(k, 1, 0, 0) for k in range(0, 16)], [(k, 1, 0, 1 if k % 8 == 6 else 0) for k in range(16)]],
                  bass_octave=40, bass_wave="saw", bass_volume=0.128,
                  arp=(list(range(0, 16, 2)), 76, "square", 0.045, 1, (0, 1, 2, 1)),
                  lead_octave=67, lead_wave="saw", lead_volume=0.075, vibrato=0.006, counter_wave="square",
                  counter_volume=0.04)
    drums = {"main": {"k": "X.......X.......", "s": "....X.......X...", "h": "x.x.x.x.x.x.x.x."}}
    form = city_form([(0, MIN), (8, MAJ), (3, MAJ), (10, MAJ)], [(5, MAJ), (7, MAJ), (0, MIN), (0, MIN)],
                     [(3, MAJ), (10, MAJ), (5, MAJ), (7, MAJ)])
    del form[6]  # no second chorus: the break leads straight to the last verse
    return Track(100, 52, 505, form, voices, drums, RHYTHMS[:2] + RHYTHMS[3:])


def city_sunny():
    """City track 5, a bright shuffle: 60 bars at 116 bpm (2:04), G major."""
    voices = dict(pad_octave=64, pad_wave="keys", pad_volume=0.03,
                  bass=[[(0, 3, 0, 0), (3, 1, 2, 0), (4, 3, 1, 0), (8, 3, 0, 1), (11, 1, 2, 0), (12, 4, 1, 0)],
                        [(0, 2, 0, 0), (3, 1, 1, 0), (4, 2, 2, 0), (6, 2, 0, 1), (8, 3, 0, 0), (11, 1, 2, 0),
                         (12, 2, 1, 0), (14, 2, 2, 0)]],
                  bass_octave=43, bass_wave="bass", bass_volume=0.238,
                  arp=([2, 6, 10, 14], 67, "keys", 0.1, 2, (0, 1, 2, 3)),
                  lead_octave=79, lead_wave="bell", lead_volume=0.1, vibrato=0.0, counter_wave="keys",
                  counter_volume=0.06)
    drums = {"main": {"k": "X.....X...X.....", "s": "....X.......X...", "h": "x..xx..xx..xx..x"}}
    return Track(116, 55, 606, city_form([(0, MAJ), (9, MIN), (2, MIN7), (7, DOM7)],
                                         [(5, MAJ), (7, MAJ), (4, MIN), (9, MIN)],
                                         [(0, MAJ7), (5, MAJ7), (2, MIN7), (7, DOM7)]),
                 voices, drums, RHYTHMS, minor=False)


def city_rush():
    """City track 6, a rush hour: 48 bars at 132 bpm (1:27), B minor."""
    voices = dict(pad_octave=62, pad_wave="saw", pad_volume=0.028, pad_attack=0.04,
                  bass=[[(k, 1, 0, k % 4 == 3) for k in range(16)], [(k, 2, 0, k // 4 % 2) for k in range(0, 16, 2)]],
                  bass_octave=35, bass_wave="bass", bass_volume=0.2,
                  arp=([0, 4, 8, 12], 71, "square", 0.05, 1, (0, 2, 1, 2)),
                  lead_octave=71, lead_wave="saw", lead_volume=0.07, counter_wave="keys", counter_volume=0.05)
    return Track(132, 59, 707, city_form([(0, MIN), (10, MAJ), (8, MAJ), (7, MAJ)],
                                         [(3, MAJ), (10, MAJ), (0, MIN), (7, DOM7)],
                                         [(8, MAJ7), (5, MIN7), (3, MAJ), (7, DOM7)], short=True),
                 voices, {"main": FOUR_FLOOR}, RHYTHMS)


def city_lounge():
    """City track 7, a slow lounge: 40 bars at 100 bpm (1:36), E flat major."""
    voices = dict(pad_octave=60, pad_wave="keys", pad_volume=0.04, pad_attack=0.1,
                  bass=[[(0, 4, 0, 0), (6, 2, 2, 0), (8, 4, 1, 0), (14, 2, 2, 0)],
                        [(0, 3, 0, 0), (3, 1, 0, 1), (8, 3, 1, 0), (11, 1, 2, 0), (12, 4, 0, 0)]],
                  bass_octave=39, bass_wave="bass", bass_volume=0.24,
                  arp=([2, 6, 10, 14], 70, "keys", 0.08, 2, (0, 1, 2, 3)),
                  lead_octave=75, lead_wave="bell", lead_volume=0.1, vibrato=0.0, counter_wave="sine",
                  counter_volume=0.06)
    drums = {"main": {"k": "X.......x.x.....", "s": "....X.......X...", "h": "x.xxx.xxx.xxx.x."}}
    form = city_form([(0, MAJ7), (9, MIN7), (2, MIN7), (7, DOM7)], [(5, MAJ7), (4, MIN7), (9, MIN7), (2, DOM7)],
                     [(5, MIN7), (7, DOM7), (0, MAJ7), (0, MAJ7)], short=True)
    del form[3]  # the tune's second verse goes: the break follows the chorus
    return Track(100, 51, 808, form, voices, drums, RHYTHMS[1:], minor=False)


def city_highway():
    """City track 8, an open highway: 48 bars at 128 bpm (1:30), C sharp minor."""
    voices = dict(pad_octave=61, pad_wave="organ", pad_volume=0.035, pad_attack=0.2,
                  bass=[[(k, 2, 0, 0) for k in range(0, 16, 2)], [(0, 2, 0, 0), (2, 2, 0, 1), (4, 2, 2, 0),
                                                                  (6, 2, 0, 0), (8, 4, 1, 0), (12, 4, 0, 0)]],
                  bass_octave=37, bass_wave="saw", bass_volume=0.13,
                  arp=(list(range(0, 16, 2)), 73, "keys", 0.06, 1, (0, 1, 2, 3)),
                  lead_octave=73, lead_wave="square", lead_volume=0.07, counter_wave="organ", counter_volume=0.05)
    return Track(128, 49, 909, city_form([(0, MIN), (8, MAJ), (4, MIN), (10, MAJ)],
                                         [(8, MAJ), (3, MAJ), (10, MAJ), (7, MAJ)],
                                         [(5, MIN), (8, MAJ), (10, MAJ), (7, DOM7)], short=True),
                 voices, {"main": BACKBEAT}, RHYTHMS)


def city_rain():
    """City track 9, rain on the windscreen: 40 bars at 96 bpm (1:40), C minor."""
    voices = dict(pad_octave=60, pad_wave="organ", pad_volume=0.05, pad_attack=0.6,
                  bass=[[(0, 8, 0, 0), (8, 8, 1, 0)], [(0, 6, 0, 0), (6, 2, 2, 0), (8, 6, 1, 0), (14, 2, 0, 1)]],
                  bass_octave=36, bass_wave="bass", bass_volume=0.25,
                  arp=([0, 3, 8, 11], 72, "sine", 0.07, 3, (0, 2, 1, 3)),
                  lead_octave=72, lead_wave="keys", lead_volume=0.11, vibrato=0.0, counter_wave="sine",
                  counter_volume=0.07)
    drums = {"main": {"k": "X.......X.......", "s": "........X.......", "h": "..x...x...x..xx."}}
    form = city_form([(0, MIN7), (5, MIN7), (8, MAJ7), (7, DOM7)], [(3, MAJ7), (10, DOM7), (8, MAJ7), (7, DOM7)],
                     [(5, MIN7), (0, MIN7), (2, MIN7), (7, DOM7)], short=True)
    del form[3]
    return Track(96, 48, 1010, form, voices, drums, RHYTHMS[:3])


def city_disco():
    """City track 10, a disco strut: 48 bars at 120 bpm (1:36), F major."""
    voices = dict(pad_octave=65, pad_wave="keys", pad_volume=0.03,
                  bass=[[(k, 1, 0, k % 2) for k in range(16)], [(0, 2, 0, 0), (2, 1, 0, 1), (4, 2, 1, 0),
                                                                (6, 1, 0, 1), (8, 2, 2, 0), (10, 1, 0, 1),
                                                                (12, 2, 1, 0), (14, 1, 0, 1)]],
                  bass_octave=41, bass_wave="bass", bass_volume=0.22,
                  arp=([1, 5, 9, 13], 69, "organ", 0.07, 1, (0, 1, 2, 1)),
                  lead_octave=77, lead_wave="keys", lead_volume=0.11, counter_wave="organ", counter_volume=0.06)
    drums = {"main": {"k": "X...X...X...X...", "s": "....X.......X...", "h": "..x...x...x...x."}}
    return Track(120, 53, 1111, city_form([(0, MAJ7), (2, MIN7), (5, MAJ7), (7, DOM7)],
                                          [(9, MIN7), (2, MIN7), (7, DOM7), (0, MAJ7)],
                                          [(5, MAJ), (4, MIN7), (2, MIN7), (7, DOM7)], short=True),
                 voices, drums, RHYTHMS, minor=False)


def city_chase():
    """City track 11, a chase: 48 bars at 140 bpm (1:22), D minor."""
    voices = dict(pad_octave=62, pad_wave="saw", pad_volume=0.03, pad_attack=0.02,
                  bass=[[(k, 1, 0, 0) for k in range(16)], [(k, 1, 0 if k % 8 < 6 else 2, 0) for k in range(16)]],
                  bass_octave=38, bass_wave="saw", bass_volume=0.12,
                  arp=(list(range(16)), 74, "square", 0.035, 1, (0, 1, 2, 3, 2, 1)),
                  lead_octave=74, lead_wave="square", lead_volume=0.065, vibrato=0.005, counter_wave="saw",
                  counter_volume=0.035)
    drums = {"main": {"k": "X...X...X...X.x.", "s": "....X.......X...", "h": "xxxxxxxxxxxxxxxx"}}
    return Track(140, 50, 1212, city_form([(0, MIN), (10, MAJ), (8, MAJ), (10, MAJ)],
                                          [(5, MIN), (8, MAJ), (10, MAJ), (7, DOM7)],
                                          [(3, MAJ), (1, MAJ), (10, MAJ), (9, DOM7)], short=True),
                 voices, drums, RHYTHMS[:2] + RHYTHMS[3:])


def city_breeze():
    """City track 12, a sea breeze: 48 bars at 112 bpm (1:43), A major."""
    voices = dict(pad_octave=64, pad_wave="organ", pad_volume=0.035, pad_attack=0.2,
                  bass=[[(0, 3, 0, 0), (3, 3, 2, 0), (6, 2, 1, 0), (8, 3, 0, 0), (11, 3, 2, 0), (14, 2, 1, 0)],
                        [(0, 4, 0, 0), (4, 2, 1, 0), (6, 2, 2, 0), (8, 4, 0, 0), (12, 2, 2, 0), (14, 2, 0, 1)]],
                  bass_octave=45, bass_wave="bass", bass_volume=0.23,
                  arp=([0, 3, 6, 8, 11, 14], 69, "keys", 0.08, 2, (0, 1, 2, 3, 2, 1)),
                  lead_octave=81, lead_wave="bell", lead_volume=0.09, vibrato=0.0, counter_wave="keys",
                  counter_volume=0.06)
    drums = {"main": {"k": "X.....x...X.....", "s": "....X.......X...", "h": "x.x.x.x.x.x.x.x."}}
    return Track(112, 57, 1313, city_form([(0, MAJ), (7, MAJ), (9, MIN), (5, MAJ)],
                                          [(2, MIN7), (7, DOM7), (4, MIN7), (9, MIN7)],
                                          [(5, MAJ7), (4, MIN7), (2, MIN7), (7, DOM7)], short=True),
                 voices, drums, RHYTHMS, minor=False)


def city_dusk():
    """City track 13, dusk over the towers: 40 bars at 92 bpm (1:44), G minor."""
    voices = dict(pad_octave=62, pad_wave="saw", pad_volume=0.03, pad_attack=0.4,
                  bass=[[(0, 6, 0, 0), (6, 2, 2, 0), (8, 6, 1, 0), (14, 2, 2, 0)],
                        [(0, 4, 0, 0), (4, 4, 0, 1), (8, 4, 1, 0), (12, 4, 2, 0)]],
                  bass_octave=43, bass_wave="bass", bass_volume=0.24,
                  arp=([0, 6, 8, 14], 67, "sine", 0.07, 4, (0, 2, 1, 2)),
                  lead_octave=70, lead_wave="saw", lead_volume=0.07, vibrato=0.006, counter_wave="sine",
                  counter_volume=0.07)
    drums = {"main": {"k": "X.........X.....", "s": "....X.......X...", "h": "x...x.x.x...x.x."}}
    form = city_form([(0, MIN7), (3, MAJ7), (8, MAJ7), (10, DOM7)], [(5, MIN7), (8, MAJ7), (3, MAJ7), (2, DOM7)],
                     [(8, MAJ7), (10, DOM7), (0, MIN7), (7, DOM7)], short=True)
    del form[3]
    return Track(92, 55, 1414, form, voices, drums, RHYTHMS[1:])


TRACKS = {"music_menu": menu_music, "music_city_1": city_drive, "music_city_2": city_funk,
          "music_city_3": city_night, "music_city_4": city_synthwave, "music_city_5": city_sunny,
          "music_city_6": city_rush, "music_city_7": city_lounge, "music_city_8": city_highway,
          "music_city_9": city_rain, "music_city_10": city_disco, "music_city_11": city_chase,
          "music_city_12": city_breeze, "music_city_13": city_dusk}


EFFECTS = {
    "engine_loop": engine_loop, "engine_idle": engine_idle, "engine_mid": engine_mid, "engine_high": engine_high,
    "tyre_squeal": tyre_squeal, "impact": impact, "ui_click": ui_click, "mission_accepted": mission_accepted,
    "mission_completed": mission_completed, "mission_failed": mission_failed, "coins": coins,
}
STEREO = dict(TRACKS, ambience_city=city_ambience)
SOUNDS = dict(EFFECTS, **STEREO)


# The city's thirteen tracks at oggenc's -q 1 (about 65 kbit/s for this music): the synthesised
# voices lose nothing a player hears, and all thirteen stay inside the content's size budget. The
# menu loop and the ambience, heard alone and up close, keep the finer -q 3.
CITY_TRACK_QUALITY = 1


def file_name(name):
    """Effects are short WAV files; the music and the ambience, long and in stereo, are Ogg Vorbis."""
    return name + (".ogg" if name in STEREO else ".wav")


def gain_for(name, loudness, peak):
    """The gain that brings the file to its loudness target; refused if that would clip."""
    gain = 10 ** ((file_target(name) - loudness) / 20)
    if peak * gain > PEAK_CEILING:
        raise SystemExit("make_audio: %s cannot reach %.1f LUFS: its peaks would reach %.2f dBFS (the ceiling is -1)"
                         % (name, file_target(name), 20 * math.log10(peak * gain)))
    return gain


def render_effect(name):
    samples = EFFECTS[name]().data
    gain = gain_for(name, integrated_loudness(as_played([samples]), RATE), max(abs(v) for v in samples))
    return encode_wav([v * gain for v in samples], RATE)


def render_stereo(name):
    if name in TRACKS:
        track = TRACKS[name]()
        mix = track.render()
        loudness = music_loudness(mix)
        if not track.loop:
            trim_silent_end(mix)
    else:
        mix = STEREO[name]()
        loudness = integrated_loudness(mix.channels[:2], MUSIC_RATE)
    peak = max(max(map(abs, mix.left)), max(map(abs, mix.right)))
    gain = gain_for(name, loudness, peak)
    channels = [list(map(operator.mul, c, repeat(gain))) for c in mix.channels[:2]]
    quality = CITY_TRACK_QUALITY if name.startswith("music_city_") else QUALITY
    return encode_ogg(channels, MUSIC_RATE, serial=zlib.crc32(name.encode()) & 0x7FFFFFFF, quality=quality)


def trim_silent_end(mix, floor=1e-4, kept=0.05):
    """Cuts the digital silence after a track's ring-out (keeping 50 ms), so the next track
    follows without a gap."""
    end = len(mix.left)
    while end > 0 and abs(mix.left[end - 1]) < floor and abs(mix.right[end - 1]) < floor:
        end -= 1
    end = min(len(mix.left), end + int(kept * MUSIC_RATE))
    for c in mix.channels:
        del c[end:]


def render(name):
    return render_stereo(name) if name in STEREO else render_effect(name)


def main():
    parser = argparse.ArgumentParser(description="Synthesises the game's sounds and music.")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "content", "audio"))
    parser.add_argument("names", nargs="*", help="only these sounds (default: all)")
    args = parser.parse_args()
    names = args.names or sorted(SOUNDS)
    unknown = [n for n in names if n not in SOUNDS]
    if unknown:
        parser.error("unknown sound(s): %s" % ", ".join(unknown))
    os.makedirs(args.out, exist_ok=True)
    # The music takes the longest: each sound is made in a process of its own, longest first; a
    # track takes up to a gigabyte while it is made, so four at a time at most.
    order = sorted(names, key=lambda n: (n not in TRACKS, n))
    with ProcessPoolExecutor(max_workers=max(1, min(4, len(names), os.cpu_count() or 1))) as pool:
        for name, data in zip(order, pool.map(render, order)):
            with open(os.path.join(args.out, file_name(name)), "wb") as f:
                f.write(data)
    print("audio: %d files in %s" % (len(names), os.path.normpath(args.out)))


if __name__ == "__main__":
    main()
