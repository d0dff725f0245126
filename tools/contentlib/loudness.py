# Integrated loudness of a sound the way broadcast meters measure it (ITU-R BS.1770): each
# channel K-weighted (a high shelf for the head, a high pass below the bass), mean square over
# 400 ms blocks stepping by 100 ms, blocks under -70 LUFS dropped, then blocks more than 10 LU
# under the mean of the rest dropped. A sound shorter than one block is measured whole.
import math
import operator
from itertools import accumulate, islice


def k_weighting(rate):
    """The two stages' (b, a) coefficients at this sample rate, from the filters' analogue design."""
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain_db / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0), \
        (2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    highpass = (1.0, -2.0, 1.0), (2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return shelf, highpass


def k_weighted(channel, rate):
    """The channel through the two K-weighting stages (one pass)."""
    (b0, b1, b2), (a1, a2) = k_weighting(rate)[0]
    (c0, c1, c2), (d1, d2) = k_weighting(rate)[1]
    x1 = x2 = y1 = y2 = z1 = z2 = 0.0
    out = [0.0] * len(channel)
    for i, x in enumerate(channel):
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        z = c0 * y + c1 * y1 + c2 * y2 - d1 * z1 - d2 * z2
        x2, x1, y2, y1, z2, z1 = x1, x, y1, y, z1, z
        out[i] = z
    return out


def integrated_loudness(channels, rate):
    """LUFS of the channels (sequences of floats in -1..1, all one length); -inf for silence.
    One channel is weighted at a time, so a long track needs little memory."""
    return _gated(_block_powers((k_weighted(c, rate) for c in channels), len(channels[0]), rate))


def _block_powers(weighted, n, rate):
    """The mean square of the weighted channels, summed, over 400 ms blocks stepping by 100 ms
    (the whole sound when it is shorter than a block)."""
    block, step = int(round(0.4 * rate)), int(round(0.1 * rate))
    if n <= block:
        return [sum(sum(map(operator.mul, c, c)) for c in weighted) / max(1, n)]
    # Sums from the start, kept only where a block may start or end.
    every = step if block % step == 0 else 1
    totals = None
    for c in weighted:
        prefix = list(islice(accumulate(map(operator.mul, c, c), initial=0.0), 0, None, every))
        totals = prefix if totals is None else list(map(operator.add, totals, prefix))
    span, stride = block // every, step // every
    return [(totals[i + span] - totals[i]) / block for i in range(0, (n - block) // every + 1, stride)]


def _gated(powers):
    def lufs(power):
        return -0.691 + 10 * math.log10(power) if power > 0 else float("-inf")

    loud = [p for p in powers if lufs(p) > -70.0]
    if not loud:
        return float("-inf")
    relative_gate = lufs(sum(loud) / len(loud)) - 10.0
    kept = [p for p in loud if lufs(p) > relative_gate]
    return lufs(sum(kept) / len(kept))


def peak_dbfs(channels):
    top = max(max(abs(v) for v in c) for c in channels)
    return 20 * math.log10(top) if top > 0 else float("-inf")
