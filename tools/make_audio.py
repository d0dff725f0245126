#!/usr/bin/env python3
# Synthesises the game's sounds into content/audio/ as 16-bit mono WAV at 22050 Hz: the engine's
# layers and the traffic's engine loop, tyre squeal and impact, the UI click, the mission stings,
# the city ambience, the menu music and the city music tracks. The music is written bar by bar from
# chord progressions and seeded melodies, and mixed round a loop so each piece repeats without a
# seam. Each file's gain comes from the mix plan (contentlib/mix_plan.py): its integrated loudness
# is set so that at its scene volume it meets its kind's target.
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from contentlib.synth import RATE, Mix, Noise, hat, kick, lowpass, midi_hz, snare, tone  # noqa: E402
from contentlib.loudness import integrated_loudness  # noqa: E402
from contentlib.mix_plan import PEAK_CEILING, file_target  # noqa: E402
from contentlib.wav import encode_wav  # noqa: E402

MAJ, MIN, MIN7, DOM7, MAJ7 = (0, 4, 7), (0, 3, 7), (0, 3, 7, 10), (0, 4, 7, 10), (0, 4, 7, 11)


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
    """A crash into something solid: a low thud that drops in pitch, a crunch of noise and a
    short metallic clank."""
    m = Mix(0.7)
    n = m.frames
    noise = Noise(4242)
    crunch = lowpass([noise.next() for _ in range(n)], 1200)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (40 + 60 * math.exp(-t * 18)) / RATE
        m.data[i] += math.sin(phase) * math.exp(-t * 9) * 1.0
        m.data[i] += crunch[i] * math.exp(-t * 22) * 1.6
    m.add(int(0.01 * RATE), tone(310, 0.25, "bell", 0.25, attack=0.001, decay=0.06, release=0.02))
    m.add(int(0.02 * RATE), tone(740, 0.18, "bell", 0.12, attack=0.001, decay=0.04, release=0.02))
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
    """Twenty seconds of the city in the distance, looping: a traffic hum, cars passing by and
    now and then a bird. Everything is mixed round the loop, so it has no seam."""
    seconds = 20.0
    m = Mix(seconds, wrap=True)
    noise = Noise(505)
    n = m.frames
    hum = lowpass([noise.next() for _ in range(n)], 180, circular=True)
    for i in range(n):  # the hum swells twice per loop, a whole number of times
        m.data[i] += hum[i] * 1.4 * (0.8 + 0.2 * math.sin(2 * math.pi * 2 * i / n))
    for k in range(7):  # passing cars: a band of noise that rises and falls
        start = int((k * 2.9 + 0.4) * RATE)
        length = int(2.4 * RATE)
        whoosh = lowpass([noise.next() for _ in range(length)], 700 + 150 * (k % 3))
        m.add(start, [w * 1.2 * math.sin(math.pi * i / length) ** 2 for i, w in enumerate(whoosh)])
    for k in range(5):  # a bird: quick falling chirps
        start = int((k * 4.1 + 1.3) * RATE)
        for c in range(3):
            f = 3200 + 400 * ((k + c) % 3)
            m.add(start + int(c * 0.11 * RATE), tone(f, 0.07, "sine", 0.18, attack=0.005, decay=0.03,
                                                     release=0.01, glide_to=f * 0.75))
    return m


# ---- music

class Song:
    """A loop of bars over a chord progression. Patterns are in sixteenth steps (16 a bar)."""

    def __init__(self, bpm, bars, key, progression, seed):
        self.bpm, self.bars, self.key, self.progression = bpm, bars, key, progression
        self.step = 60.0 / bpm / 4 * RATE  # frames per sixteenth
        self.mix = Mix(frames=int(round(bars * 16 * self.step)), wrap=True)
        self.noise = Noise(seed)
        self.seed = seed

    def at(self, bar, step):
        return int(round((bar * 16 + step) * self.step))

    def seconds(self, steps):
        return steps * self.step / RATE

    def chord(self, bar):
        root, quality = self.progression[bar % len(self.progression)]
        return [self.key + root + q for q in quality]

    def pad(self, octave=60, wave="organ", volume=0.06, attack=0.25):
        for bar in range(self.bars):
            for note in self.chord(bar):
                n = octave + (note - octave) % 12
                self.mix.add(self.at(bar, 0), tone(midi_hz(n), self.seconds(16) + 0.2, wave, volume,
                                                   attack=attack, release=0.3))

    def bass(self, pattern, octave=36, wave="bass", volume=0.32):
        """pattern: [(step, length in steps, chord tone index, octave shift)]."""
        for bar in range(self.bars):
            chord = self.chord(bar)
            root = octave + (chord[0] - octave) % 12
            for step, length, degree, shift in pattern:
                note = root + (chord[degree % len(chord)] - chord[0]) + 12 * shift
                self.mix.add(self.at(bar, step), tone(midi_hz(note), self.seconds(length), wave, volume,
                                                      attack=0.004, decay=0.4, release=0.03))

    def drums(self, pattern, bars=None):
        """pattern: {'k': 'x...x...', 's': ..., 'h': ...} with 16 characters a bar; 'X' is an
        accent, 'o' an open hat."""
        bars = bars or range(self.bars)
        for bar in bars:
            for step in range(16):
                start = self.at(bar, step)
                if pattern.get("k", "")[step:step + 1] in ("x", "X"):
                    self.mix.add(start, kick(0.9 if pattern["k"][step] == "X" else 0.7))
                if pattern.get("s", "")[step:step + 1] in ("x", "X"):
                    self.mix.add(start, snare(self.noise, 0.45 if pattern["s"][step] == "X" else 0.2))
                h = pattern.get("h", "")[step:step + 1]
                if h in ("x", "o"):
                    self.mix.add(start, hat(self.noise, 0.16 if step % 4 else 0.2, 0.2 if h == "o" else 0.05))

    def arpeggio(self, steps, octave=72, wave="keys", volume=0.12, length=2, order=(0, 1, 2, 1)):
        for bar in range(self.bars):
            chord = self.chord(bar)
            for k, step in enumerate(steps):
                note = octave + (chord[order[k % len(order)] % len(chord)] - octave) % 12
                self.mix.add(self.at(bar, step), tone(midi_hz(note), self.seconds(length), wave, volume,
                                                      decay=0.25, release=0.05))

    def melody(self, rhythms, octave=72, wave="square", volume=0.11, form="AABA", phrase_bars=2, vibrato=0.004):
        """A seeded tune: each phrase picks a rhythm and walks the chord tones and the scale
        steps between them; the form repeats phrases so the tune is recognisable."""
        scale = [0, 2, 3, 5, 7, 8, 10] if self.progression[0][1] in (MIN, MIN7) else [0, 2, 4, 5, 7, 9, 11]
        phrases = {}
        for letter in sorted(set(form)):
            rnd = Noise(self.seed * 31 + ord(letter))
            notes, position = [], 2
            for bar in range(phrase_bars):
                rhythm = rhythms[int((rnd.next() + 1) / 2 * len(rhythms)) % len(rhythms)]
                for step, length in rhythm:
                    move = int(round(rnd.next() * 2))
                    position = max(-2, min(9, position + move))
                    notes.append((bar, step, length, position))
            phrases[letter] = notes
        bar = 0
        while bar < self.bars:
            for letter in form:
                if bar >= self.bars:
                    break
                for b, step, length, position in phrases[letter]:
                    if bar + b >= self.bars:
                        continue
                    chord = self.chord(bar + b)
                    degree = scale[position % 7] + 12 * (position // 7)
                    note = self.key + degree
                    # on strong steps, lean to the nearest chord tone
                    if step % 8 == 0:
                        tones = [c % 12 for c in chord]
                        while (note % 12) not in tones:
                            note -= 1
                    note = octave + (note - octave) % 24 - (12 if (note - octave) % 24 > 14 else 0)
                    self.mix.add(self.at(bar + b, step), tone(midi_hz(note), self.seconds(length) * 0.95, wave,
                                                              volume, attack=0.01, decay=0.6, release=0.04,
                                                              vibrato=vibrato))
                bar += phrase_bars

    def render(self):
        return self.mix


FOUR_FLOOR = {"k": "X...x...X...x...", "s": "....X.......X...", "h": "..x...x...x...x."}
BACKBEAT = {"k": "X.....x...x.....", "s": "....X.......X..x", "h": "x.x.x.x.x.x.x.xo"}
SOFT = {"k": "X.......x.......", "h": "..x...x...x...x."}
RHYTHMS = [
    [(0, 4), (4, 2), (6, 2), (8, 6)],
    [(0, 2), (2, 2), (4, 4), (8, 2), (10, 2), (12, 4)],
    [(0, 6), (6, 2), (8, 8)],
    [(2, 2), (4, 2), (6, 4), (10, 2), (12, 4)],
]


def menu_music():
    """A calm loop for the menus: 12 bars at 96 bpm (30 s)."""
    s = Song(96, 12, 60, [(0, MAJ7), (9, MIN7), (5, MAJ7), (7, DOM7)], seed=101)
    s.pad(volume=0.05)
    s.arpeggio([0, 3, 6, 8, 11, 14], volume=0.1, order=(0, 1, 2, 3, 2, 1))
    s.bass([(0, 6, 0, 0), (6, 2, 2, 0), (8, 8, 0, 0)], volume=0.28)
    s.drums(SOFT)
    s.melody(RHYTHMS[2:], octave=76, wave="bell", volume=0.1, form="ABAC")
    return s.render()


def city_drive():
    """City track 1, driving pop: 24 bars at 124 bpm (46 s), A minor."""
    s = Song(124, 24, 57, [(0, MIN), (8, MAJ), (3, MAJ), (10, MAJ)], seed=202)
    s.pad(octave=60, wave="saw", volume=0.035, attack=0.05)
    s.bass([(k, 2, 0, k // 2 % 2) for k in range(0, 16, 2)], volume=0.26)
    s.drums(FOUR_FLOOR)
    s.arpeggio([2, 6, 10, 14], volume=0.08, length=1)
    s.melody(RHYTHMS, octave=72, wave="square", volume=0.09, form="AABA")
    return s.render()


def city_funk():
    """City track 2, a funky groove: 20 bars at 110 bpm (44 s), D dorian."""
    s = Song(110, 20, 50, [(0, MIN7), (5, DOM7)], seed=303)
    s.bass([(0, 3, 0, 0), (3, 1, 0, 1), (6, 2, 2, 0), (8, 2, 3, 0), (10, 1, 0, 1), (11, 2, 1, 0), (14, 2, 2, 0)],
           wave="bass", volume=0.3)
    s.drums(BACKBEAT)
    s.arpeggio([4, 7, 12, 15], octave=64, wave="organ", volume=0.09, length=1, order=(0, 1, 2, 3))
    s.arpeggio([4, 7, 12, 15], octave=64, wave="organ", volume=0.07, length=1, order=(2, 3, 0, 1))
    s.melody(RHYTHMS[1:], octave=74, wave="keys", volume=0.12, form="ABAB")
    return s.render()


def city_night():
    """City track 3, a night cruise: 16 bars at 90 bpm (43 s), F minor."""
    s = Song(90, 16, 53, [(0, MIN7), (8, MAJ7), (3, MAJ), (10, DOM7)], seed=404)
    s.pad(octave=60, wave="organ", volume=0.06, attack=0.5)
    s.bass([(0, 8, 0, 0), (8, 4, 2, 0), (12, 4, 1, 0)], volume=0.3)
    s.drums({"k": "X.........x.....", "s": "........X.......", "h": "x..x..x.x..x..x."})
    s.melody(RHYTHMS[:3], octave=72, wave="bell", volume=0.12, form="ABAC", vibrato=0.0)
    return s.render()


def city_synthwave():
    """City track 4, retro synths: 16 bars at 100 bpm (38 s), E minor."""
    s = Song(100, 16, 52, [(0, MIN), (8, MAJ), (3, MAJ), (10, MAJ)], seed=505)
    s.pad(octave=60, wave="saw", volume=0.04, attack=0.3)
    s.bass([(k, 1, 0, 0) for k in range(0, 16)], wave="saw", volume=0.16)
    s.drums({"k": "X.......X.......", "s": "....X.......X...", "h": "x.x.x.x.x.x.x.x."})
    s.arpeggio(list(range(0, 16, 2)), octave=76, wave="square", volume=0.05, length=1, order=(0, 1, 2, 1))
    s.melody(RHYTHMS[:2] + RHYTHMS[3:], octave=67, wave="saw", volume=0.08, form="AABB", vibrato=0.006)
    return s.render()


def city_sunny():
    """City track 5, a bright shuffle: 20 bars at 116 bpm (41 s), G major."""
    s = Song(116, 20, 55, [(0, MAJ), (9, MIN), (2, MIN7), (7, DOM7)], seed=606)
    s.bass([(0, 3, 0, 0), (3, 1, 2, 0), (4, 3, 1, 0), (8, 3, 0, 1), (11, 1, 2, 0), (12, 4, 1, 0)], volume=0.3)
    s.drums({"k": "X.....X...X.....", "s": "....X.......X...", "h": "x..xx..xx..xx..x"})
    s.arpeggio([2, 6, 10, 14], octave=67, wave="keys", volume=0.11, length=2, order=(0, 1, 2, 3))
    s.melody(RHYTHMS, octave=79, wave="bell", volume=0.1, form="ABAB", vibrato=0.0)
    return s.render()


SOUNDS = {
    "engine_loop": engine_loop, "engine_idle": engine_idle, "engine_mid": engine_mid, "engine_high": engine_high,
    "tyre_squeal": tyre_squeal, "impact": impact, "ui_click": ui_click, "mission_accepted": mission_accepted,
    "mission_completed": mission_completed, "mission_failed": mission_failed, "coins": coins,
    "ambience_city": city_ambience,
    "music_menu": menu_music, "music_city_1": city_drive, "music_city_2": city_funk, "music_city_3": city_night,
    "music_city_4": city_synthwave, "music_city_5": city_sunny,
}


def levelled(name, samples):
    """The samples scaled to the file's loudness target; refused if that would clip."""
    gain = 10 ** ((file_target(name) - integrated_loudness([samples], RATE)) / 20)
    peak = max(abs(v) for v in samples) * gain
    if peak > PEAK_CEILING:
        raise SystemExit("make_audio: %s cannot reach %.1f LUFS: its peaks would reach %.2f dBFS (the ceiling is -1)"
                         % (name, file_target(name), 20 * math.log10(peak)))
    return [v * gain for v in samples]


def render(name):
    return encode_wav(levelled(name, SOUNDS[name]().data), RATE)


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
    for name in names:
        with open(os.path.join(args.out, name + ".wav"), "wb") as f:
            f.write(render(name))
    print("audio: %d files in %s" % (len(names), os.path.normpath(args.out)))


if __name__ == "__main__":
    main()
