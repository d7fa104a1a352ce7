"""PNG files into the class's bitmap layout, with Python's zlib: 8 and 16 bits; grey, RGB and
palette, with or without alpha; interlaced or not. What ``recognise`` does with stb_image, done
here without a compiled extension: fast enough for needles, seconds for a whole screen.

A file whose header claims more than 65535 pixels a side, more than its compressed data could hold
or a bitmap image beyond 2 GiB is refused before anything is inflated; the inflating stops at the
size the image needs (a zlib bomb goes no further).
"""

from __future__ import annotations

import struct
import zlib
from typing import List, Optional, Tuple

SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
_DEPTHS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
_ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


class Image(bytes):
    """An image in the class's layout read from a PNG; ``transparent`` is the colour (0x00BBGGRR)
    that its pixels of alpha 0 were given, for a whole-image search to leave out (None when every
    pixel is opaque)."""

    transparent: Optional[int] = None


def _stride(width: int, bytes_per_pixel: int) -> int:
    return (width * bytes_per_pixel + 3) // 4 * 4


def _unfilter(data: memoryview, width: int, height: int, bits: int, name: str) -> List[bytearray]:
    """The scanlines of one (sub)image, filters undone."""
    line = (width * bits + 7) // 8
    step = max(1, bits // 8)
    rows: List[bytearray] = []
    previous = bytearray(line)
    at = 0
    for _ in range(height):
        kind = data[at]
        row = bytearray(data[at + 1:at + 1 + line])
        at += 1 + line
        if kind == 1:
            for i in range(step, line):
                row[i] = (row[i] + row[i - step]) & 255
        elif kind == 2:
            for i in range(line):
                row[i] = (row[i] + previous[i]) & 255
        elif kind == 3:
            for i in range(line):
                left = row[i - step] if i >= step else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(line):
                a = row[i - step] if i >= step else 0
                b = previous[i]
                c = previous[i - step] if i >= step else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + predictor) & 255
        elif kind != 0:
            raise ValueError(f"{name}: PNG scanline of unknown filter {kind}")
        rows.append(row)
        previous = row
    return rows


def _samples(row: bytearray, count: int, depth: int) -> List[int]:
    if depth == 8:
        return list(row[:count])
    if depth == 16:
        return [row[2 * i] for i in range(count)]  # the high byte, as stb_image and recognise take it
    per_byte = 8 // depth
    mask = (1 << depth) - 1
    return [(row[i // per_byte] >> (8 - depth * (i % per_byte + 1))) & mask for i in range(count)]


def png_to_image(data: bytes, name: str = "data") -> Image:
    """The bytes of a PNG file in the class's layout: 24 bits per pixel when every pixel is opaque,
    else 32 with the alpha in the fourth byte and :attr:`Image.transparent` set. Raises ValueError
    for a file that is not a sound PNG or claims more than it could hold."""
    if data[:8] != SIGNATURE:
        raise ValueError(f"{name} is not a PNG file")
    if len(data) < 33 or data[12:16] != b"IHDR" or struct.unpack_from(">I", data, 8)[0] != 13:
        raise ValueError(f"{name}: PNG header is cut short or missing")
    width, height, depth, colour_type, compression, filtering, interlace = struct.unpack_from(">IIBBBBB", data, 16)
    if colour_type not in _CHANNELS or depth not in _DEPTHS[colour_type] or compression or filtering or interlace > 1:
        raise ValueError(f"{name}: PNG of colour type {colour_type} at {depth} bits is not a valid PNG")
    if not (1 <= width <= 65535 and 1 <= height <= 65535):
        raise ValueError(f"{name}: PNG of {width} x {height} pixels: each side must be 1 to 65535")
    palette: List[Tuple[int, int, int]] = []
    trns = b""
    compressed = bytearray()
    at, ended = 8, False
    while at + 12 <= len(data):
        (length,) = struct.unpack_from(">I", data, at)
        kind = bytes(data[at + 4:at + 8])
        if length > 0x7FFFFFFF or at + 12 + length > len(data):
            raise ValueError(f"{name}: PNG chunk at byte {at} claims {length} bytes, more than the file holds")
        body = data[at + 8:at + 8 + length]
        if kind == b"IDAT":
            compressed += body
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body) - 2, 3)]  # type: ignore[misc]
        elif kind == b"tRNS":
            trns = bytes(body)
        elif kind == b"IEND":
            ended = True
            break
        at += 12 + length
    if not compressed:
        raise ValueError(f"{name}: PNG holds no image data")
    if not ended:
        raise ValueError(f"{name}: PNG is cut short (no IEND chunk)")
    if colour_type == 3 and not palette:
        raise ValueError(f"{name}: PNG with a palette has no PLTE chunk")
    bits = depth * _CHANNELS[colour_type]
    passes = _ADAM7 if interlace else [(0, 0, 1, 1)]
    sizes = [((width - x0 + dx - 1) // dx, (height - y0 + dy - 1) // dy) for x0, y0, dx, dy in passes]
    raw_size = sum(h * ((w * bits + 7) // 8 + 1) for w, h in sizes if w > 0 and h > 0)
    if raw_size > len(compressed) * 1032 + 64:
        raise ValueError(f"{name}: PNG claims {width} x {height} pixels, more than its {len(compressed)} bytes of "
                         f"image data could hold")
    if 58 + _stride(width, 4) * height > 0x7FFFFFFF:
        raise ValueError(f"{name}: PNG of {width} x {height} pixels is larger than a bitmap image can be (2 GiB)")
    inflater = zlib.decompressobj()
    try:
        raw = inflater.decompress(bytes(compressed), raw_size)
    except zlib.error as error:
        raise ValueError(f"{name}: PNG image data is corrupt ({error})") from None
    if len(raw) < raw_size:
        raise ValueError(f"{name}: PNG image data is cut short")

    # RGBA of every pixel, top row first.
    rgba = [[(0, 0, 0, 255)] * width for _ in range(height)]
    scale = {1: 255, 2: 85, 4: 17, 8: 1, 16: 1}[depth]
    key = struct.unpack(">H", trns[:2])[0] if colour_type == 0 and len(trns) >= 2 else None
    rgb_key = struct.unpack(">HHH", trns[:6]) if colour_type == 2 and len(trns) >= 6 else None
    view = memoryview(raw)
    offset = 0
    for (x0, y0, dx, dy), (w, h) in zip(passes, sizes):
        if w <= 0 or h <= 0:
            continue
        rows = _unfilter(view[offset:], w, h, bits, name)
        offset += h * ((w * bits + 7) // 8 + 1)
        channels = _CHANNELS[colour_type]
        for j, row in enumerate(rows):
            full = [int.from_bytes(row[2 * i:2 * i + 2], "big") for i in range(w * channels)] if depth == 16 else None
            samples = _samples(row, w * channels, depth)
            for i in range(w):
                s = samples[i * channels:(i + 1) * channels]
                if colour_type == 0:
                    v = s[0] * scale
                    alpha = 0 if key is not None and (full[i] if full else s[0]) == key else 255
                    pixel = (v, v, v, alpha)
                elif colour_type == 2:
                    alpha = 0 if rgb_key is not None and tuple(full[3 * i:3 * i + 3] if full else s) == rgb_key else 255
                    pixel = (s[0], s[1], s[2], alpha)
                elif colour_type == 3:
                    if s[0] >= len(palette):
                        raise ValueError(f"{name}: PNG pixel names palette entry {s[0]} of {len(palette)}")
                    r, g, b = palette[s[0]]
                    pixel = (r, g, b, trns[s[0]] if s[0] < len(trns) else 255)
                elif colour_type == 4:
                    pixel = (s[0], s[0], s[0], s[1])
                else:
                    pixel = (s[0], s[1], s[2], s[3])
                rgba[y0 + j * dy][x0 + i * dx] = pixel

    opaque = all(p[3] == 255 for row in rgba for p in row)
    bpp = 3 if opaque else 4
    stride = _stride(width, bpp)
    block = bytearray(stride * height)
    for y in range(height):
        at = stride * (height - 1 - y)
        for r, g, b, a in rgba[y]:
            block[at:at + 3] = bytes((b, g, r))
            if bpp == 4:
                block[at + 3] = a
            at += bpp
    header = b"BM" + struct.pack("<IHHI", 58 + len(block), 0, 0, 58)
    info = struct.pack("<IiiHHIIiiII", 44, width, height, 1, bpp * 8, 0, len(block), 0, 0, 0, 0) + bytes(4)
    transparent = None
    if not opaque and any(p[3] == 0 for row in rgba for p in row):
        # The colour the pixels of alpha 0 take: magenta by custom, else one no other pixel has.
        used = {(r | g << 8 | b << 16) for row in rgba for r, g, b, a in row if a != 0}
        transparent = 0x00FF00FF if 0x00FF00FF not in used else next(c for c in range(1 << 24) if c not in used)
        for y in range(height):
            at = stride * (height - 1 - y)
            for x, (_r, _g, _b, a) in enumerate(rgba[y]):
                if a == 0:
                    block[at + 4 * x:at + 4 * x + 3] = bytes(
                        ((transparent >> 16) & 255, (transparent >> 8) & 255, transparent & 255))
    image = Image(header + info + bytes(block))
    image.transparent = transparent
    return image
