# Ogg Vorbis for the music and the ambience, through Debian's vorbis-tools: oggenc encodes (with a
# fixed stream serial, so two runs write the same bytes) and oggdec decodes for the tests. The
# header reader needs neither: the rate and channels come from the Vorbis identification header,
# the length from the granule position of the stream's last page.
import array
import shutil
import struct
import subprocess
import sys

QUALITY = 3  # oggenc's -q: nominally 112 kbit/s for 44.1 kHz stereo, about 90 for our music


class OggError(ValueError):
    pass


def _tool(name):
    path = shutil.which(name)
    if path is None:
        raise OggError("%s is missing: install Debian's vorbis-tools (scripts/setup does)" % name)
    return path


def encode_ogg(channels, rate, serial, quality=QUALITY):
    """channels: lists of floats in -1..1, all one length; returns the bytes of an Ogg Vorbis file."""
    frames = len(channels[0])
    interleaved = array.array("f", bytes(4 * frames * len(channels)))
    for k, c in enumerate(channels):
        interleaved[k::len(channels)] = array.array("f", c)
    if sys.byteorder == "big":
        interleaved.byteswap()
    pcm = interleaved.tobytes()
    n = len(channels)
    fmt = struct.pack("<HHIIHH", 3, n, rate, rate * 4 * n, 4 * n, 32)  # IEEE float samples
    wav = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(pcm)) + pcm
    wav = b"RIFF" + struct.pack("<I", len(wav)) + wav
    run = subprocess.run([_tool("oggenc"), "-Q", "-q", str(quality), "-s", str(serial), "-o", "-", "-"],
                         input=wav, capture_output=True, check=False)
    if run.returncode != 0 or not run.stdout:
        raise OggError("oggenc failed: %s" % run.stderr.decode(errors="replace").strip())
    return run.stdout


def decode_ogg(path):
    """The channels of an Ogg Vorbis file as arrays of floats in -1..1, and its rate."""
    with open(path, "rb") as f:
        header = read_ogg_header(f.read())
    run = subprocess.run([_tool("oggdec"), "-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", "-", path],
                         capture_output=True, check=False)
    if run.returncode != 0:
        raise OggError("%s: oggdec failed: %s" % (path, run.stderr.decode(errors="replace").strip()))
    values = array.array("h", run.stdout)
    if sys.byteorder == "big":
        values.byteswap()
    n, scale = header["channels"], 1 / 32768
    return [array.array("d", map(scale.__mul__, values[k::n])) for k in range(n)], header["rate"]


def _pages(data):
    pos = 0
    while pos < len(data):
        if data[pos:pos + 4] != b"OggS":
            raise OggError("no Ogg page at byte %d" % pos)
        if pos + 27 > len(data):
            raise OggError("the page at byte %d is cut off" % pos)
        granule, = struct.unpack_from("<q", data, pos + 6)
        segments = data[pos + 26]
        if pos + 27 + segments > len(data):
            raise OggError("the page at byte %d is cut off" % pos)
        body = sum(data[pos + 27:pos + 27 + segments])
        start = pos + 27 + segments
        if start + body > len(data):
            raise OggError("the page at byte %d is cut off (the file ends inside it)" % pos)
        yield granule, data[start:start + body]
        pos = start + body


def read_ogg_header(data):
    """dict(channels, rate, frames) of an Ogg Vorbis file; OggError when it is not one or is cut off."""
    pages = _pages(data)
    try:
        _, first = next(pages)
    except StopIteration:
        raise OggError("the file is empty") from None
    if first[:7] != b"\x01vorbis" or len(first) < 30:
        raise OggError("the first page holds no Vorbis identification header")
    channels, rate = first[11], struct.unpack_from("<I", first, 12)[0]
    if channels == 0 or rate == 0:
        raise OggError("the Vorbis header gives %d channels at %d Hz" % (channels, rate))
    last = 0
    for granule, _ in pages:
        if granule >= 0:
            last = granule
    return {"channels": channels, "rate": rate, "frames": last}
