# 16-bit PCM WAV writing (mono) and a header reader for the tests.
import array
import struct
import sys


class WavError(ValueError):
    pass


def encode_wav(samples, rate):
    """samples: floats in [-1, 1] (clipped); returns the bytes of a mono 16-bit PCM WAV file."""
    values = array.array("h", (int(round(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    if sys.byteorder == "big":
        values.byteswap()
    pcm = values.tobytes()
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(pcm)) + bytes(pcm)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def read_wav_header(data):
    """Returns dict(format, channels, rate, bits, frames, data_offset); WavError when malformed."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise WavError("not a RIFF/WAVE file")
    (riff_size,) = struct.unpack("<I", data[4:8])
    if riff_size + 8 != len(data):
        raise WavError("RIFF size %d does not match the file length %d" % (riff_size + 8, len(data)))
    pos, fmt, data_chunk = 12, None, None
    while pos + 8 <= len(data):
        kind = data[pos:pos + 4]
        (size,) = struct.unpack("<I", data[pos + 4:pos + 8])
        if pos + 8 + size > len(data):
            raise WavError("chunk %r runs past the end" % kind)
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        elif kind == b"data":
            data_chunk = (pos + 8, size)
        pos += 8 + size + (size & 1)
    if fmt is None or data_chunk is None:
        raise WavError("missing fmt or data chunk")
    audio_format, channels, rate, byte_rate, align, bits = fmt
    if byte_rate != rate * align or align != channels * bits // 8:
        raise WavError("inconsistent byte rate or block alignment")
    if data_chunk[1] % align:
        raise WavError("data chunk is not a whole number of frames")
    return {"format": audio_format, "channels": channels, "rate": rate, "bits": bits,
            "frames": data_chunk[1] // align, "data_offset": data_chunk[0]}


def read_samples(data):
    """The mono 16-bit samples of a WAV as ints."""
    h = read_wav_header(data)
    n = h["frames"] * h["channels"]
    return list(struct.unpack_from("<%dh" % n, data, h["data_offset"]))
