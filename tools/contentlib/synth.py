# A tiny synthesiser for the game's sounds and music: wavetable voices with envelopes, noise
# drums, and a mix buffer that can wrap round so a piece loops without a seam (notes that ring
# past the end sound again at the start).
import math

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
         vibrato=0.0, vibrato_hz=5.0, glide_to=None):
    """A note: the wave at freq with a linear attack, an exponential decay (time constant in
    seconds, None to hold) and a linear release at its end."""
    table = WAVES[wave]
    n = int(seconds * RATE)
    out = [0.0] * n
    phase = 0.0
    a_n, r_n = max(1, int(attack * RATE)), max(1, int(release * RATE))
    fall = math.exp(-1.0 / (decay * RATE)) if decay else 1.0
    env = 1.0
    mask = TABLE_SIZE - 1
    for i in range(n):
        f = freq if glide_to is None else freq + (glide_to - freq) * i / n
        if vibrato:
            f *= 1 + vibrato * math.sin(2 * math.pi * vibrato_hz * i / RATE)
        level = env * min(1.0, i / a_n) * min(1.0, (n - i) / r_n)
        out[i] = table[int(phase) & mask] * level * volume
        phase += f * TABLE_SIZE / RATE
        env *= fall
    return out


def kick(volume=0.9):
    n = int(0.32 * RATE)
    out, phase = [0.0] * n, 0.0
    for i in range(n):
        t = i / RATE
        f = 45 + 110 * math.exp(-t * 30)
        phase += 2 * math.pi * f / RATE
        out[i] = math.sin(phase) * math.exp(-t * 9) * volume
    return out


def snare(noise, volume=0.5):
    n = int(0.22 * RATE)
    out, low = [0.0] * n, 0.0
    for i in range(n):
        t = i / RATE
        w = noise.next()
        low += (w - low) * 0.35
        body = math.sin(2 * math.pi * 185 * t) * math.exp(-t * 30)
        out[i] = ((w - low * 0.5) * math.exp(-t * 18) * 0.8 + body * 0.5) * volume
    return out


def hat(noise, volume=0.18, length=0.05):
    n = int(length * RATE)
    out, low = [0.0] * n, 0.0
    for i in range(n):
        w = noise.next()
        low += (w - low) * 0.5
        out[i] = (w - low) * math.exp(-i / RATE * (4.0 / length)) * volume
    return out


def lowpass(samples, cutoff, circular=False):
    """One-pole low-pass; circular runs it round twice so the loop point carries the same state."""
    k = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    state = 0.0
    if circular:
        for s in samples:
            state += (s - state) * k
    out = [0.0] * len(samples)
    for i, s in enumerate(samples):
        state += (s - state) * k
        out[i] = state
    return out
