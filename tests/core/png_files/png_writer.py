"""Writing PNG files for the tests, with Python's zlib: every colour type and depth, interlaced or
not, and files that lie."""
import struct
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def ihdr(width, height, depth, colour_type, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace))


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def scanline(samples, depth):
    """One row of samples packed at depth bits (big-endian for 16), with filter byte 0."""
    out = bytearray([0])
    if depth == 16:
        for s in samples:
            out += struct.pack(">H", s)
    elif depth == 8:
        out += bytes(samples)
    else:
        bits, acc, n = 0, 0, 0
        for s in samples:
            acc = (acc << depth) | s
            n += depth
            if n == 8:
                out.append(acc)
                acc, n = 0, 0
        if n:
            out.append(acc << (8 - n))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(rows, depth, colour_type, palette=None, trns=None, interlace=0, split=1):
    """rows: top row first, each a list of pixels, each a tuple of samples (one for grey and palette)."""
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    if interlace:
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, height, dy):
                line = [s for x in range(x0, width, dx) for s in rows[y][x]]
                if line:
                    raw += scanline(line, depth)
    else:
        for row in rows:
            raw += scanline([s for pixel in row for s in pixel], depth)
    data = zlib.compress(bytes(raw), 9)
    out = b"\x89PNG\r\n\x1a\n" + ihdr(width, height, depth, colour_type, interlace)
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    step = max(1, (len(data) + split - 1) // split)
    for i in range(0, len(data), step):
        out += chunk(b"IDAT", data[i:i + step])
    return out + chunk(b"IEND", b"")


def raw_png(width, height, depth, colour_type, idat, interlace=0, end=True):
    """A file with the given header and image data as they are: for lies."""
    out = b"\x89PNG\r\n\x1a\n" + ihdr(width, height, depth, colour_type, interlace) + chunk(b"IDAT", idat)
    return out + (chunk(b"IEND", b"") if end else b"")
