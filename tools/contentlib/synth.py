# A tiny synthesiser for the game's sounds and music: wavetable voices with envelopes, noise
# drums, and a mix buffer that can wrap round so a piece loops without a seam (notes that ring
# past the end sound again at the start). The effects are made at RATE; the music and the
# ambience pass their own rate.
import math
import operator
from itertools import accumulate, repeat

RATE = 22050
TABLE_SIZE = 2048


def _table(harmonics):
    """One period of a waveform from (harmonic number, amplitude) pairs, peak-normalised."""
    t = [sum(a * math.sin(2 * math.pi * h * i / TABLE_SIZE) for h, a in harmonics) for i in range(TABLE_SIZE)]
    peak = max(abs(v) for v in t) or 1.0
    return [v / peak for v in t]


WAVES = {
    "sine": _table([(1, 1.0)]),
    "keys": _table([(1, 1.0), (2, 0.35), (3, 0.12), (4, 0.08)]),
    "bass": _table([(1, 1.0), (2, 0.45), (3, 0.2)]),
    "saw": _table([(h, 1.0 / h) for h in range(1, 9)]),
    "square": _table([(h, 1.0 / h) for h in range(1, 10, 2)]),
    "organ": _table([(1, 1.0), (2, 0.5), (4, 0.25), (8, 0.1)]),
    "bell": _table([(1, 1.0), (2.0, 0.0), (3, 0.3), (5, 0.12)]),
}


class Noise:
    """Deterministic white noise (a 32-bit LCG), so every run makes the same sounds."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


class Mix:
    """A mono mix buffer of a fixed length; with wrap, writes past the end continue at the start."""

    def __init__(self, seconds=None, frames=None, wrap=False):
        self.frames = frames if frames is not None else int(round(seconds * RATE))
        self.data = [0.0] * self.frames
        self.wrap = wrap

    def add(self, start, samples):
        n, d = self.frames, self.data
        for i, s in enumerate(samples):
            j = start + i
            if j >= n:
                if not self.wrap:
                    break
                j %= n
            d[j] += s

    def normalised(self, peak=0.89):
        top = max(abs(v) for v in self.data) or 1.0
        k = peak / top
        return [v * k for v in self.data]


def tone(freq, seconds, wave="sine", volume=0.5, attack=0.005, decay=None, release=0.05,
         vibrato=0.0, vibrato_hz=5.0, glide_to=None, rate=RATE):
    """A note: the wave at freq with a linear attack, an exponential decay (time constant in
    seconds, None to hold) and a linear release at its end."""
    table = WAVES[wave]
    n = int(seconds * rate)
    if n <= 0:
        return []
    mask = TABLE_SIZE - 1
    if glide_to is None and not vibrato:  # a steady pitch: the phase is a straight line
        step = freq * TABLE_SIZE / rate
        out = [table[int(i * step) & mask] for i in range(n)]
    else:
        out, phase = [0.0] * n, 0.0
        for i in range(n):
            f = freq if glide_to is None else freq + (glide_to - freq) * i / n
            if vibrato:
                f *= 1 + vibrato * math.sin(2 * math.pi * vibrato_hz * i / rate)
            out[i] = table[int(phase) & mask]
            phase += f * TABLE_SIZE / rate
    fall = math.exp(-1.0 / (decay * rate)) if decay else 1.0
    envelope = accumulate(repeat(fall, n - 1), operator.mul, initial=volume) if decay else repeat(volume, n)
    out = list(map(operator.mul, out, envelope))
    a_n, r_n = min(n, max(1, int(attack * rate))), min(n, max(1, int(release * rate)))
    out[:a_n] = [v * i / a_n for i, v in enumerate(out[:a_n])]
    out[n - r_n:] = [v * min(1.0, (r_n - i) / r_n) for i, v in enumerate(out[n - r_n:])]
    return out


def _one_pole(k, rate):
    """A one-pole smoothing step k set at RATE, for the same cutoff at another rate."""
    return k if rate == RATE else 1 - (1 - k) ** (RATE / rate)


def kick(volume=0.9, rate=RATE):
    n = int(0.32 * rate)
    out, phase = [0.0] * n, 0.0
    for i in range(n):
        t = i / rate
        f = 45 + 110 * math.exp(-t * 30)
        phase += 2 * math.pi * f / rate
        out[i] = math.sin(phase) * math.exp(-t * 9) * volume
    return out


def snare(noise, volume=0.5, rate=RATE):
    n = int(0.22 * rate)
    out, low = [0.0] * n, 0.0
    k = _one_pole(0.35, rate)
    for i in range(n):
        t = i / rate
        w = noise.next()
        low += (w - low) * k
        body = math.sin(2 * math.pi * 185 * t) * math.exp(-t * 30)
        out[i] = ((w - low * 0.5) * math.exp(-t * 18) * 0.8 + body * 0.5) * volume
    return out


def hat(noise, volume=0.18, length=0.05, rate=RATE):
    n = int(length * rate)
    out, low = [0.0] * n, 0.0
    k = _one_pole(0.5, rate)
    for i in range(n):
        w = noise.next()
        low += (w - low) * k
        out[i] = (w - low) * math.exp(-i / rate * (4.0 / length)) * volume
    return out


def lowpass(samples, cutoff, circular=False, rate=RATE):
    """One-pole low-pass; circular runs it round twice so the loop point carries the same state."""
    k = 1 - math.exp(-2 * math.pi * cutoff / rate)
    state = 0.0
    if circular:
        for s in samples:
            state += (s - state) * k
    out = [0.0] * len(samples)
    for i, s in enumerate(samples):
        state += (s - state) * k
        out[i] = state
    return out
