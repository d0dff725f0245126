# A minimal PNG encoder and decoder (8-bit RGB / RGBA, non-interlaced). The decoder exists so the
# tools' tests can read back what the encoder wrote and check every chunk's CRC.
import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_COLOUR_TYPES = {3: 2, 4: 6}  # channels -> PNG colour type


class PngError(ValueError):
    pass


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(width, height, channels, pixels):
    """pixels: bytes of width*height*channels, rows top to bottom."""
    if channels not in _COLOUR_TYPES:
        raise PngError("channels must be 3 or 4, got %r" % channels)
    stride = width * channels
    if len(pixels) != stride * height:
        raise PngError("expected %d bytes of pixels, got %d" % (stride * height, len(pixels)))
    raw = bytearray()
    previous = bytes(stride)
    for y in range(height):
        row = bytes(pixels[y * stride:(y + 1) * stride])
        # The Up filter helps the vertical gradients and repeated rows of the art; rows that
        # differ a lot from the one above go unfiltered.
        up = bytes((a - b) & 0xFF for a, b in zip(row, previous)) if y else row
        if y and up.count(0) >= row.count(0):
            raw.append(2)
            raw += up
        else:
            raw.append(0)
            raw += row
        previous = row
    header = struct.pack(">IIBBBBB", width, height, 8, _COLOUR_TYPES[channels], 0, 0, 0)
    return (PNG_SIGNATURE + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def read_chunks(data):
    """Every chunk as (kind, payload); PngError on a bad signature, a truncated chunk or a CRC."""
    if data[:8] != PNG_SIGNATURE:
        raise PngError("not a PNG: bad signature")
    pos, chunks = 8, []
    while pos < len(data):
        if pos + 12 > len(data):
            raise PngError("truncated chunk at byte %d" % pos)
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        end = pos + 12 + length
        if end > len(data):
            raise PngError("chunk %r at byte %d runs past the end" % (kind, pos))
        payload = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:end])
        if zlib.crc32(kind + payload) & 0xFFFFFFFF != crc:
            raise PngError("chunk %r at byte %d has a bad CRC" % (kind, pos))
        chunks.append((kind, payload))
        pos = end
        if kind == b"IEND":
            break
    if not chunks or chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
        raise PngError("PNG must start with IHDR and end with IEND")
    return chunks


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data):
    """Returns (width, height, channels, pixels) for 8-bit RGB/RGBA non-interlaced PNGs."""
    chunks = read_chunks(data)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise PngError("only 8-bit RGB/RGBA non-interlaced PNGs are read here")
    raw = zlib.decompress(b"".join(p for k, p in chunks if k == b"IDAT"))
    stride = width * channels
    if len(raw) != (stride + 1) * height:
        raise PngError("image data holds %d bytes, expected %d" % (len(raw), (stride + 1) * height))
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 0xFF
            elif ftype == 2:
                line[i] = (line[i] + b) & 0xFF
            elif ftype == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif ftype == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
            elif ftype != 0:
                raise PngError("row %d has unknown filter type %d" % (y, ftype))
        out += line
        prev = line
    return width, height, channels, bytes(out)
