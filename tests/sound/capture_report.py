#!/usr/bin/python3
# Reads what SDL's disk audio driver wrote (16-bit stereo at 44.1 kHz, no header) and reports what
# a listener would notice: clicks, true peak, loudness over time, the balance between the sides,
# silences, and a spectrogram as PNG. Needs numpy (Debian's python3-numpy).
#   capture_report.py CAPTURE.raw [--png SPECTROGRAM.png] [--from S] [--to S]
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from contentlib.loudness import k_weighting  # noqa: E402
from contentlib.png import encode_png  # noqa: E402

RATE = 44100


def read_capture(path):
    data = np.fromfile(path, dtype="<i2")
    return data[: len(data) // 2 * 2].reshape(-1, 2).astype(np.float64) / 32768.0


def clicks(x, ratio=30.0, floor=0.1):
    """Times (s) of sample steps over `floor` that stand `ratio` times above the mean step of the
    5 ms around them, on either side; steps within 10 ms of each other count once."""
    found = []
    for c in range(x.shape[1]):
        step = np.abs(np.diff(x[:, c]))
        window = 221
        mean = np.convolve(step, np.ones(window) / (window - 1), mode="same") - step / (window - 1)
        hits = np.nonzero((step > floor) & (step > ratio * np.maximum(mean, 1e-9)))[0]
        found.extend(hits.tolist())
    found.sort()
    events = []
    for n in found:
        if not events or n - events[-1] > RATE // 100:
            events.append(n)
    return [n / RATE for n in events]


def true_peak_db(x):
    """The highest peak of the signal four times oversampled (a windowed-sinc interpolator)."""
    taps = np.arange(-24, 24)
    top = np.max(np.abs(x))
    for phase in (0.25, 0.5, 0.75):
        h = np.sinc(taps + phase) * np.kaiser(len(taps), 8.0)
        for c in range(x.shape[1]):
            top = max(top, np.max(np.abs(np.convolve(x[:, c], h, mode="same"))))
    return 20 * np.log10(max(top, 1e-12))


def _biquad(x, b, a):
    y = np.zeros_like(x)
    x1 = x2 = y1 = y2 = 0.0
    b0, b1, b2 = b
    a1, a2 = a
    for i, v in enumerate(x):  # plain loop: short captures only
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
    return y


def k_weighted(x):
    (b, a), (c, d) = k_weighting(RATE)
    return np.stack([_biquad(_biquad(x[:, i], b, a), c, d) for i in range(x.shape[1])], axis=1)


def momentary_lufs(xk, every=0.1, block=0.4):
    """Loudness of 400 ms blocks every 100 ms (K-weighted input), summed over both sides."""
    n, step = int(block * RATE), int(every * RATE)
    power = np.cumsum(np.concatenate([[0.0], np.sum(xk * xk, axis=1)]))
    starts = np.arange(0, len(xk) - n, step)
    p = (power[starts + n] - power[starts]) / n
    return starts / RATE, -0.691 + 10 * np.log10(np.maximum(p, 1e-12))


def side_balance_db(x, every=0.1):
    """Right minus left level in dB over 100 ms windows."""
    n = int(every * RATE)
    m = len(x) // n
    rms = np.sqrt(np.mean(x[: m * n].reshape(m, n, 2) ** 2, axis=1)) + 1e-9
    return np.arange(m) * every, 20 * np.log10(rms[:, 1] / rms[:, 0])


def silences(x, threshold=1e-4, least=0.2):
    """(start, length) in s of runs quieter than `threshold` lasting `least` s or more."""
    quiet = np.max(np.abs(x), axis=1) < threshold
    edges = np.diff(np.concatenate([[0], quiet.astype(np.int8), [0]]))
    starts, ends = np.nonzero(edges == 1)[0], np.nonzero(edges == -1)[0]
    return [(s / RATE, (e - s) / RATE) for s, e in zip(starts, ends) if e - s >= least * RATE]


def spectrogram_png(x, path, height=256, fmax=8000.0):
    """Time left to right (one column per 46 ms), frequency bottom to top up to fmax, level as
    brightness over 80 dB; a white tick on the bottom row every second."""
    mono = x.mean(axis=1)
    n, hop = 2048, 2048
    frames = max(1, (len(mono) - n) // hop)
    window = np.hanning(n)
    spec = np.array([np.abs(np.fft.rfft(mono[i * hop: i * hop + n] * window)) for i in range(frames)]).T
    bins = int(fmax / (RATE / n))
    db = 20 * np.log10(spec[:bins] + 1e-9)
    level = np.clip((db - (db.max() - 80)) / 80, 0, 1)
    rows = np.interp(np.linspace(0, bins - 1, height), np.arange(bins), np.arange(bins)).astype(int)
    image = level[rows][::-1]
    rgb = np.stack([image ** 0.6, image ** 1.2, image ** 3 * 0.6 + 0.2 * image], axis=2)
    rgb = (rgb * 255).astype(np.uint8)
    for second in range(int(frames * hop / RATE) + 1):
        col = int(second * RATE / hop)
        if col < frames:
            rgb[-6:, col] = 255
    with open(path, "wb") as f:
        f.write(encode_png(frames, height, 3, rgb.tobytes()))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("capture")
    parser.add_argument("--png")
    parser.add_argument("--from", dest="start", type=float, default=0.0)
    parser.add_argument("--to", dest="end", type=float, default=None)
    args = parser.parse_args()
    x = read_capture(args.capture)
    x = x[int(args.start * RATE): None if args.end is None else int(args.end * RATE)]
    print(f"length {len(x) / RATE:.1f} s")
    found = clicks(x)
    print(f"clicks {len(found)}: " + " ".join(f"{t + args.start:.2f}" for t in found[:40]))
    print(f"sample peak {20 * np.log10(max(np.max(np.abs(x)), 1e-12)):.2f} dBFS, "
          f"full-scale samples {int(np.sum(np.abs(x) >= 32767 / 32768))}")
    print(f"true peak {true_peak_db(x):.2f} dBTP")
    t, m = momentary_lufs(k_weighted(x))
    loud = m[m > -70]
    if len(loud):
        gate = 10 * np.log10(np.mean(10 ** (loud / 10))) - 10
        kept = loud[loud > gate]
        print(f"integrated {10 * np.log10(np.mean(10 ** (kept / 10))):.2f} LUFS, momentary max {m.max():.2f}")
    bt, bal = side_balance_db(x)
    print(f"balance R-L: min {bal.min():.1f} dB, max {bal.max():.1f} dB")
    for s, length in silences(x):
        print(f"silence at {s + args.start:.2f} s for {length:.2f} s")
    if args.png:
        spectrogram_png(x, args.png)
        print(f"spectrogram {args.png}")


if __name__ == "__main__":
    main()
