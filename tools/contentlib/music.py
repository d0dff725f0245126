# Music in stereo at 44.1 kHz, arranged from parts made once. Every note and drum hit is
# synthesised a single time and placed in the mix wherever it sounds, each voice at its own place
# between the speakers, some with a few early echoes for width; the pad, bass and arpeggio of a
# chord and the drums of a bar are mixed once for each way they are played. A track is a form of
# sections (intro, verses, chorus, break, outro); the sections' returns change their
# accompaniment and a seeded draw picks each bar's hats and fills, so bars seldom repeat.
import math
import operator

from contentlib.loudness import integrated_loudness
from contentlib.synth import Noise, hat, kick, midi_hz, snare, tone

RATE = 44100
MAJ, MIN, MIN7, DOM7, MAJ7 = (0, 4, 7), (0, 3, 7), (0, 3, 7, 10), (0, 4, 7, 10), (0, 4, 7, 11)
MINOR_SCALE, MAJOR_SCALE = [0, 2, 3, 5, 7, 8, 10], [0, 2, 4, 5, 7, 9, 11]


class Bus:
    """Stereo samples. With wrap, what runs past the end sounds again at the start, so a loop
    has no seam; with grow, the bus lengthens to hold what is added; else the end cuts it off."""

    def __init__(self, frames, wrap=False, grow=False):
        self.frames, self.wrap, self.grow = frames, wrap, grow
        self.channels = [[0.0] * frames, [0.0] * frames]
        self.filled = [0, 0]  # from here on, each channel is still silent

    @property
    def left(self):
        return self.channels[0]

    @property
    def right(self):
        return self.channels[1]

    def add_mono(self, start, samples, left, right):
        self._add(0, start, samples, left)
        self._add(1, start, samples, right)

    def add_channel(self, channel, start, samples, gain=1.0):
        self._add(channel, start, samples, gain)

    def add_bus(self, start, other, gain=1.0):
        self._add(0, start, other.channels[0], gain)
        self._add(1, start, other.channels[1], gain)

    def _add(self, ch, start, samples, gain):
        if gain == 0.0:
            return
        if gain != 1.0:
            samples = [v * gain for v in samples]
        d = self.channels[ch]
        if self.grow and start + len(samples) > len(d):
            d.extend([0.0] * (start + len(samples) - len(d)))
            self.frames = max(self.frames, len(d))
        n = len(d)
        while samples:
            end = min(n, start + len(samples))
            if start < end:
                self._write(ch, start, end, samples if end - start == len(samples) else samples[:end - start])
            if not self.wrap:
                return
            samples, start = samples[max(0, end - start):], 0

    def _write(self, ch, start, end, samples):
        """Adds samples at start..end; past what was written before, where all is still silence,
        they are copied, which is many times quicker."""
        d, filled = self.channels[ch], self.filled[ch]
        if start >= filled:
            d[start:end] = samples
        elif end <= filled:
            d[start:end] = map(operator.add, d[start:end], samples)
        else:
            d[start:filled] = map(operator.add, d[start:filled], samples[:filled - start])
            d[filled:end] = samples[filled - start:]
        self.filled[ch] = max(filled, end)


def pan_gains(pan):
    """Constant-power gains for a place from -1 (left) to 1 (right)."""
    angle = (pan + 1) * math.pi / 4
    return math.cos(angle) * math.sqrt(2), math.sin(angle) * math.sqrt(2)


# Early echoes that give a voice room, each from one side: (delay in seconds, gain, channel)
ROOM = [(0.021, 0.30, 0), (0.037, 0.26, 1), (0.109, 0.16, 0), (0.151, 0.13, 1)]


class Parts:
    """The parts of one piece, each made once: sounds placed in stereo (with their echoes), and
    stems (a chord's pad, a bar's drums ...) by a key of how they are played."""

    def __init__(self):
        self._placed, self._stems = {}, {}

    def placed(self, key, make, pan, room=0.0):
        """The sound made by make(), at pan, with the room's echoes at this level."""
        full = (key, pan, room)
        if full not in self._placed:
            samples = make()
            bus = Bus(len(samples) + (int(ROOM[-1][0] * RATE) + 1 if room else 0))
            bus.add_mono(0, samples, *pan_gains(pan))
            for delay, gain, channel in ROOM if room else ():
                bus.add_channel(channel, int(delay * RATE), samples, gain * room)
            self._placed[full] = bus
        return self._placed[full]

    def stem(self, key, fill):
        """A stem that fill(bus) writes, as long as what it holds, made the first time it is asked for."""
        if key not in self._stems:
            bus = Bus(0, grow=True)
            fill(bus)
            self._stems[key] = bus
        return self._stems[key]


def loudness(mix):
    """The integrated loudness of a mix, measured on every fourth sample, in a quarter of the
    time: what lies above 5.5 kHz folds down into the treble, which the weighting lifts alike, and
    little of the music's power is there (it reads within 0.05 dB of the full measurement). The
    content tests measure the encoded files in full."""
    return integrated_loudness([mix.left[::4], mix.right[::4]], RATE // 4)


class Section:
    """Bars of a piece: a chord progression and how it is played. melody: a letter naming its
    tune (the same letter, the same tune) or None; drums: a pattern name or None; bass: which of
    the track's bass lines; flags: the voices that play ("pad", "bass", "arp", "counter"), "high"
    for the tune an octave up, "sparse" for thinned hats; fade: the level across the section."""

    def __init__(self, bars, chords, melody=None, drums=None, bass=0, flags=(), fade=None):
        self.bars, self.chords, self.melody, self.drums, self.bass = bars, chords, melody, drums, bass
        self.flags, self.fade = set(flags), fade


class Track:
    """One piece: its tempo (a whole number of frames a sixteenth, so bars are equal to the
    sample), key, voices and form."""

    def __init__(self, bpm, key, seed, form, voices, drums, rhythms, loop=False, minor=True):
        self.step = int(round(60.0 / bpm / 4 * RATE))
        self.bar_frames = 16 * self.step
        self.key, self.seed, self.form, self.voices = key, seed, form, voices
        self.drum_patterns, self.rhythms, self.loop = drums, rhythms, loop
        self.scale = MINOR_SCALE if minor else MAJOR_SCALE
        self.bars = sum(s.bars for s in form)

    def seconds(self, steps):
        return steps * self.step / RATE

    def bar_starts(self):
        return [b * self.bar_frames for b in range(self.bars)]

    # ---- rendering

    def render(self):
        """The mixed piece (a Bus), with the ring-out after the last bar unless it loops."""
        self.parts = Parts()
        self.noise = Noise(self.seed)
        self.draw = Noise(self.seed * 7 + 1)
        tail = 0 if self.loop else int(2.5 * RATE)
        mix = Bus(self.bars * self.bar_frames + tail, wrap=self.loop)
        tunes = {}
        bar = 0
        for number, section in enumerate(self.form):
            if section.melody and section.melody not in tunes:
                tunes[section.melody] = self.tune(section.melody, section.bars)
            for b in range(section.bars):
                start = bar * self.bar_frames
                chord = self.chord(section, b)
                level = 1.0 if section.fade is None else section.fade(b / section.bars)
                mix.add_bus(start, self.accompaniment(chord, section), level)
                if section.drums:
                    mix.add_bus(start, self.drums(section, number, b), level)
                if section.melody:
                    self.play_tune(mix, start, tunes[section.melody], b, section, chord, level)
                bar += 1
        return mix

    def chord(self, section, b):
        root, quality = section.chords[b % len(section.chords)]
        return tuple(self.key + root + q for q in quality)

    def pick(self, n):
        return int((self.draw.next() + 1) / 2 * n) % n

    def accompaniment(self, chord, section):
        """The bar's pad, bass and arpeggio on this chord, mixed once for each way they are played."""
        voices = tuple(f for f in ("pad", "bass", "arp") if f in section.flags)
        key = ("accompaniment", chord, voices, section.bass)

        def fill(bus):
            if "pad" in voices:
                bus.add_bus(0, self.parts.stem(("pad", chord), lambda b: self.pad(b, chord)))
            if "bass" in voices:
                bus.add_bus(0, self.parts.stem(("bass", chord, section.bass),
                                               lambda b: self.bass(b, chord, section.bass)))
            if "arp" in voices and self.voices.get("arp"):
                bus.add_bus(0, self.parts.stem(("arp", chord), lambda b: self.arp(b, chord)))
        return self.parts.stem(key, fill)

    def pad(self, bus, chord):
        """The chord held for the bar, each note on its own side, its echo on the other."""
        v = self.voices
        length = self.seconds(16) + 0.15
        for k, note in enumerate(chord):
            n = v["pad_octave"] + (note - v["pad_octave"]) % 12
            make = (lambda n=n: tone(midi_hz(n), length, v["pad_wave"], v["pad_volume"],
                                     attack=v.get("pad_attack", 0.25), release=0.3, rate=RATE))
            side = (-1, 1)[k % 2] * (0.8 - 0.25 * (k // 2))
            bus.add_bus(0, self.parts.placed(("pad", n, length), make, side))

    def bass(self, bus, chord, pattern_index):
        v = self.voices
        root = v["bass_octave"] + (chord[0] - v["bass_octave"]) % 12
        for step, length, degree, shift in v["bass"][pattern_index]:
            note = root + (chord[degree % len(chord)] - chord[0]) + 12 * shift
            seconds = self.seconds(length)
            make = (lambda note=note, seconds=seconds: tone(midi_hz(note), seconds, v["bass_wave"], v["bass_volume"],
                                                            attack=0.004, decay=0.4, release=0.03, rate=RATE))
            bus.add_bus(step * self.step, self.parts.placed(("bass", note, seconds), make, 0.0))

    def arp(self, bus, chord):
        steps, octave, wave, volume, length, order = self.voices["arp"]
        for k, step in enumerate(steps):
            note = octave + (chord[order[k % len(order)] % len(chord)] - octave) % 12
            seconds = self.seconds(length)
            make = (lambda note=note, seconds=seconds: tone(midi_hz(note), seconds, wave, volume, decay=0.25,
                                                            release=0.05, rate=RATE))
            bus.add_bus(step * self.step, self.parts.placed(("arp", note, seconds), make, -0.6, room=0.7))

    def drums(self, section, number, b):
        """The bar's drums: the section's pattern with one of the hat lines, a fill at the end of
        each four bars and a crash where a section starts, drawn by the track's seed."""
        fill = self.pick(len(FILLS)) + 1 if b % 4 == 3 else 0
        hats = self.pick(len(HAT_VARIANTS))
        crash = b == 0 and number > 0
        sparse = "sparse" in section.flags
        key = ("drums", section.drums, fill, hats, crash, sparse)
        pattern = self.drum_patterns[section.drums]
        return self.parts.stem(key, lambda bus: self.drum_bar(bus, pattern, fill, hats, crash, sparse))

    def drum_bar(self, bus, pattern, fill, hats, crash, sparse):
        p = self.parts
        hat_line = HAT_VARIANTS[hats](pattern.get("h", ""))
        snare_line, kick_line = pattern.get("s", ""), pattern.get("k", "")
        if fill:
            roll = FILLS[fill - 1]
            snare_line = snare_line.ljust(16, ".")[:16 - len(roll)] + roll
            hat_line = hat_line[:16 - len(roll)]
        if sparse:
            hat_line = "".join(c if i % 4 == 2 else "." for i, c in enumerate(hat_line))
        for step in range(16):
            start = step * self.step
            k = kick_line[step:step + 1]
            if k in ("x", "X"):
                level = 0.9 if k == "X" else 0.7
                bus.add_bus(start, p.placed(("kick", level), lambda: kick(level, rate=RATE), 0.0))
            s = snare_line[step:step + 1]
            if s in ("x", "X", "g"):
                level = {"X": 0.45, "x": 0.2, "g": 0.1}[s]
                # a few different hits, so a roll is not one sample again and again
                bus.add_bus(start, p.placed(("snare", level, step % 3), lambda: snare(self.noise, level, rate=RATE),
                                            0.08, room=0.5))
            h = hat_line[step:step + 1]
            if h in ("x", "o"):
                level, length = (0.16 if step % 4 else 0.2), (0.2 if h == "o" else 0.05)
                bus.add_bus(start, p.placed(("hat", level, length, step % 2),
                                            lambda: hat(self.noise, level, length, rate=RATE), 0.45))
        if crash:
            bus.add_bus(0, p.placed(("crash",), lambda: hat(self.noise, 0.22, 1.2, rate=RATE), -0.3, room=0.7))

    # ---- the tune

    def tune(self, letter, bars):
        """A seeded tune for a section: two-bar phrases, each a rhythm walking the scale; the
        second half answers the first (its start again, its end new)."""
        rnd = Noise(self.seed * 31 + ord(letter))
        phrases = []
        for phrase in range(2):
            notes, position = [], 2 + phrase
            for bar in range(2):
                rhythm = self.rhythms[int((rnd.next() + 1) / 2 * len(self.rhythms)) % len(self.rhythms)]
                for step, length in rhythm:
                    position = max(-2, min(9, position + int(round(rnd.next() * 2))))
                    notes.append((bar, step, length, position))
            phrases.append(notes)
        answer = [n for n in phrases[0] if n[0] == 0] + [n for n in phrases[1] if n[0] == 1]
        closing = [n for n in phrases[1] if n[0] == 0] + [(1, 0, 8, 0), (1, 8, 8, 2)]
        form = [phrases[0], answer, phrases[1], closing]
        return [form[(k // 2) % 4] for k in range(0, bars, 2)]

    def play_tune(self, mix, start, tune, b, section, chord, level):
        v, p = self.voices, self.parts
        phrase = tune[b // 2]
        octave = v["lead_octave"] + (12 if "high" in section.flags else 0)
        for bar, step, length, position in phrase:
            if bar != b % 2:
                continue
            note = self.note_on(position, chord, step, octave)
            seconds = self.seconds(length) * 0.95
            make = (lambda note=note, seconds=seconds: tone(midi_hz(note), seconds, v["lead_wave"], v["lead_volume"],
                                                            attack=0.01, decay=0.6, release=0.04,
                                                            vibrato=v.get("vibrato", 0.004), rate=RATE))
            mix.add_bus(start + step * self.step, p.placed(("lead", note, seconds), make, 0.25, room=0.9), level)
            if "counter" in section.flags:
                # a third under the tune, on the strong steps, further left
                if step % 4 == 0:
                    low = self.note_on(position - 2, chord, step, octave - 12)
                    make2 = (lambda low=low, seconds=seconds: tone(midi_hz(low), seconds, v["counter_wave"],
                                                                   v["counter_volume"], attack=0.02, decay=0.5,
                                                                   release=0.05, rate=RATE))
                    mix.add_bus(start + step * self.step, p.placed(("counter", low, seconds), make2, -0.65, room=0.6),
                                level)

    def note_on(self, position, chord, step, octave):
        degree = self.scale[position % 7] + 12 * (position // 7)
        note = self.key + degree
        if step % 8 == 0:  # on the strong steps, lean to the nearest chord tone
            tones = [c % 12 for c in chord]
            while (note % 12) not in tones:
                note -= 1
        return octave + (note - octave) % 24 - (12 if (note - octave) % 24 > 14 else 0)


# Fills for the last beat(s) of a phrase's last bar, on the snare ('g' a ghost note).
FILLS = ["..xX", ".xxX", "xgxX", "x.xxXxXX", "gxgxxXXX"]
# Hat lines a bar may take: the pattern's own, with an open hat at the end, thinned, or doubled.
HAT_VARIANTS = [
    lambda h: h,
    lambda h: h[:14] + "o." if h else h,
    lambda h: "".join(c if i % 4 != 1 else "." for i, c in enumerate(h)),
    lambda h: "".join("x" if (c != "." or i % 2 == 0) else "." for i, c in enumerate(h)) if h else h,
]
