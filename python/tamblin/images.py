"""Bitmap images: their figures and pixels, reading BMP and PNG files, numpy arrays to and from.

The class's layout: a 14-byte file header ("BM"), a 44-byte info block (a 40-byte
BITMAPINFOHEADER and a zero colour entry), then the pixel rows bottom-up, each pixel blue,
green, red (and a fourth byte at 32 bits), each row padded to a multiple of 4 bytes.
"""

from __future__ import annotations

import ctypes
import operator
import os
import struct
from typing import Any, NamedTuple, Optional, Tuple, Union

from . import _arguments as _a
from . import _library
from ._arguments import BytesLike
from ._library import native as _native

PREFIX_SIZE = 58
"""Bytes before the pixel block: the file header and the info block."""


class ImageInfo(NamedTuple):
    """The figures of a bitmap image, all 0 when the bytes hold no image."""

    width: int
    height: int
    bits_per_pixel: int
    size: int
    bytes_per_pixel: int


def image_info(image: BytesLike) -> ImageInfo:
    """(width, height, bits_per_pixel, size, bytes_per_pixel) of ``image`` as the class reads it:
    width and height from the header, 24 or 32 bits, its length in bytes; all 0 when it holds no
    image (58 bytes or fewer, a side of 0).

    >>> image_info(from_pixels(2, 1, b"\\x01\\x02\\x03\\x04\\x05\\x06\\x00\\x00"))
    ImageInfo(width=2, height=1, bits_per_pixel=24, size=66, bytes_per_pixel=3)
    """
    data, size = _a.image_buffer(image, "image")
    info = (ctypes.c_int32 * 5)()
    _native.tamblin_get_image_info(data, size, info)
    return ImageInfo(*info)


def image_pixel(image: BytesLike, x: int, y: int) -> int:
    """The colour 0x00BBGGRR of pixel (x, y), counted from 1 at the top-left, or -1 for a point
    outside the picture or a pixel whose bytes are not all in ``image``."""
    data, size = _a.image_buffer(image, "image")
    return _native.tamblin_get_image_pixel(data, size, _a.int32(x, "x"), _a.int32(y, "y"))


def _stride(width: int, bytes_per_pixel: int) -> int:
    return (width * bytes_per_pixel + 3) // 4 * 4


def _prefix(width: int, height: int, bits: int, block_size: int) -> bytes:
    # File header: "BM", bfSize, reserved 0, bfOffBits 58; info block: biSize 44, planes 1, the
    # depth, no compression, biSizeImage = the pixel block's length, the rest 0.
    header = struct.pack("<2sIII", b"BM", PREFIX_SIZE + block_size, 0, PREFIX_SIZE)
    info = struct.pack("<IiiHHII", 44, width, height, 1, bits, 0, block_size) + bytes(44 - 24)
    return header + info


def from_pixels(width: int, height: int, block: BytesLike, bits_per_pixel: int = 24) -> bytes:
    """A bitmap image of ``width`` x ``height`` pixels at 24 or 32 bits from its pixel block as
    stored: rows bottom-up, each pixel blue, green, red (, fourth), rows padded to 4 bytes."""
    if bits_per_pixel not in (24, 32):
        raise ValueError(f"bits_per_pixel must be 24 or 32, not {bits_per_pixel!r}")
    width = _a.int32(width, "width")
    height = _a.int32(height, "height")
    if not (1 <= width <= 65535 and 1 <= height <= 65535):
        raise ValueError(f"an image of {width} x {height} pixels: each side must be 1 to 65535")
    data = bytes(memoryview(block).cast("B")) if not isinstance(block, bytes) else block
    need = _stride(width, bits_per_pixel // 8) * height
    if len(data) != need:
        raise ValueError(f"a {width} x {height} block at {bits_per_pixel} bits holds {need} bytes, not {len(data)}")
    return _prefix(width, height, bits_per_pixel, len(data)) + data


DEFAULT_MAX_PIXELS = 1 << 26
"""The pixel limit of :func:`load_image` and :func:`decode_image` when none is given: 8192 x 8192."""


class Image(bytes):
    """An image in the class's layout read from a PNG with pixels that are not opaque: 32 bits per
    pixel, the fourth byte the alpha (``alpha`` is True). As a big image it is searched as it is;
    as the small image of a whole-image search its pixels of alpha 0 take no part."""

    alpha: bool = False

    @property
    def transparent(self) -> Optional[int]:
        """The colour (0x00BBGGRR) a whole-image search gives this image's pixels of alpha 0 to
        leave them out: one that no other pixel has; None when none has alpha 0."""
        return alpha_needle(self)[1]


def decode_image(data: BytesLike, name: str = "data", max_pixels: Optional[int] = None) -> bytes:
    """The bytes of an image file in the class's layout: the class's own layout as it is, a standard
    BMP (24 or 32 bits, uncompressed, bottom-up or top-down) or a PNG converted, as ``recognise``
    reads them. A PNG with pixels that are not opaque comes back as an :class:`Image` with
    ``alpha`` True. A PNG of more than ``max_pixels`` pixels (default :data:`DEFAULT_MAX_PIXELS`) is
    refused before it is inflated.

    Raises ValueError for anything else (not an image, other depths, compression, a cut-short
    file, lying sizes, too many pixels) and MemoryError when memory runs out."""
    pointer, size = _a.buffer(data, name)
    if max_pixels is None:
        limit = 0
    else:
        limit = operator.index(max_pixels)
        if limit < 1:
            raise ValueError(f"max_pixels must be at least 1, not {limit}")
    alpha, length = ctypes.c_int32(), ctypes.c_size_t()
    buffer = _native.tamblin_load_image(pointer, size, min(limit, 2**64 - 1), ctypes.byref(alpha), ctypes.byref(length))
    if not buffer:
        raise _library.last_error(name)
    image = _library.taken(buffer, length)
    if alpha.value:
        image = Image(image)
        image.alpha = True
    return image


def load_image(path: Union[str, "os.PathLike[str]"], max_pixels: Optional[int] = None) -> bytes:
    """Reads an image file (BMP or PNG) into the class's layout: see :func:`decode_image`."""
    with open(path, "rb") as file:
        data = file.read()
    return decode_image(data, str(path), max_pixels)


def bmp_to_image(data: bytes, name: str = "data") -> bytes:
    """The bytes of a BMP (or PNG) file in the class's layout; see :func:`decode_image`."""
    return decode_image(data, name)


def alpha_needle(small: BytesLike, transparent: Optional[int] = None) -> Tuple[bytes, Optional[int]]:
    """The needle a whole-image search takes for ``small`` and the transparent colour to search
    with, as ``recognise`` makes them: an :class:`Image` with alpha gets its pixels of alpha 0
    painted in ``transparent`` (or a colour no other pixel has); any other image is left as it is."""
    if not getattr(small, "alpha", False):
        return small, None if transparent is None else _a.colour(transparent)
    pointer, size = _a.image_buffer(small, "small")
    chosen, has_chosen, length = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_size_t()
    given = 0 if transparent is None else _a.colour(transparent)
    buffer = _native.tamblin_alpha_needle(pointer, size, given, int(transparent is not None), ctypes.byref(chosen),
                                          ctypes.byref(has_chosen), ctypes.byref(length))
    if not buffer:
        raise _library.last_error("small")
    return _library.taken(buffer, length), chosen.value if has_chosen.value else None


def _numpy() -> Any:
    try:
        import numpy
    except ImportError:
        raise ImportError("tamblin.from_array and tamblin.to_array need numpy (pip install numpy)") from None
    return numpy


def from_array(array: Any) -> bytes:
    """A bitmap image from a numpy array of height x width x 3 (24 bits) or x 4 (32 bits) bytes,
    channels blue, green, red (, fourth), the top row first: OpenCV's layout.

    ``numpy.asarray`` is applied first, so nested lists of that shape do as well."""
    numpy = _numpy()
    pixels = numpy.asarray(array)
    if pixels.ndim != 3 or pixels.shape[2] not in (3, 4):
        raise ValueError(f"array must be height x width x 3 or 4 (blue, green, red[, fourth]), not {pixels.shape}")
    if pixels.dtype != numpy.uint8:
        if pixels.size and (not numpy.issubdtype(pixels.dtype, numpy.integer) or pixels.min() < 0 or pixels.max() > 255):
            raise ValueError(f"array must hold bytes 0-255 (dtype uint8), not {pixels.dtype}")
        pixels = pixels.astype(numpy.uint8)
    height, width, channels = pixels.shape
    if not (1 <= width <= 65535 and 1 <= height <= 65535):
        raise ValueError(f"an image of {width} x {height} pixels: each side must be 1 to 65535")
    stride = _stride(width, channels)
    block = numpy.zeros((height, stride), dtype=numpy.uint8)
    block[:, : width * channels] = pixels[::-1].reshape(height, width * channels)
    return _prefix(width, height, channels * 8, block.size) + block.tobytes()


def to_array(image: BytesLike) -> Any:
    """The pixels of a bitmap image as a new numpy array of height x width x 3 or 4 bytes (the
    image's bytes per pixel), channels blue, green, red (, fourth), the top row first.

    Raises ValueError when ``image`` holds no image or lacks some of its pixel bytes."""
    numpy = _numpy()
    info = image_info(image)
    if info.width == 0:
        raise ValueError("image holds no bitmap image (58 bytes or fewer, or a side of 0)")
    data, size = _a.image_buffer(image, "image")
    stride = _stride(info.width, info.bytes_per_pixel)
    need = PREFIX_SIZE + stride * info.height
    if size < need:
        raise ValueError(f"image of {info.width} x {info.height} pixels at {info.bits_per_pixel} bits needs {need} "
                         f"bytes, it has {size}")
    flat = numpy.frombuffer(memoryview(image).cast("B"), dtype=numpy.uint8, count=stride * info.height,
                            offset=PREFIX_SIZE)
    rows = flat.reshape(info.height, stride)[:, : info.width * info.bytes_per_pixel]
    return rows[::-1].reshape(info.height, info.width, info.bytes_per_pixel).copy()
