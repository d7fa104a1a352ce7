"""Turning Python arguments into what the C interface takes, with clear errors for wrong ones."""

from __future__ import annotations

import ctypes
import operator
from typing import Any, Optional, Tuple, Union

BytesLike = Union[bytes, bytearray, memoryview, Any]
"""Any object with the buffer protocol: bytes, bytearray, memoryview, array.array, a numpy array."""

Point = Tuple[int, int]

_INT32_MIN = -(2**31)
_INT32_MAX = 2**31 - 1


def int32(value: object, name: str) -> int:
    """``value`` as a 32-bit integer: TypeError for a non-integer, ValueError outside 32 bits."""
    try:
        number = operator.index(value)  # int, bool, numpy integers; not float, not str
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None
    if not _INT32_MIN <= number <= _INT32_MAX:
        raise ValueError(f"{name} {number} does not fit in 32 bits")
    return number


def real(value: object, name: str) -> float:
    """``value`` as a float: TypeError for anything but a real number (bool and str included)."""
    if isinstance(value, (bool, str, bytes)):
        raise TypeError(f"{name} must be a number, not {type(value).__name__}")
    try:
        return float(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a number, not {type(value).__name__}") from None


def colour(value: object, name: str = "colour") -> int:
    """A colour value 0x00BBGGRR; any 32-bit pattern, written signed or unsigned (0xFF000000)."""
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer colour value 0x00BBGGRR, not {type(value).__name__}") from None
    if not _INT32_MIN <= number <= 0xFFFFFFFF:
        raise ValueError(f"{name} {number:#x} does not fit in 32 bits")
    return number - 2**32 if number > _INT32_MAX else number


def start_point(start: Optional[Point], name: str = "start") -> Point:
    """(x, y) of a start point; None is (0, 0), the start of the search."""
    if start is None:
        return 0, 0
    try:
        x, y = start  # type: ignore[misc]
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be None or a pair (x, y), not {start!r}") from None
    return int32(x, f"{name}[0]"), int32(y, f"{name}[1]")


def window(value: object, name: str = "window") -> Optional[int]:
    """A window handle (HWND) as an integer; None or 0 is the null handle."""
    if value is None:
        return None
    try:
        handle = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be a window handle (an integer) or None, not {type(value).__name__}") from None
    if not -(2**63) <= handle < 2**64:
        raise ValueError(f"{name} {handle:#x} is no window handle")
    return handle or None


def buffer(value: BytesLike, name: str) -> Tuple[Any, int]:
    """A pointer argument for a bytes-like ``value`` and its length in bytes.

    bytes and writable buffers (bytearray, numpy arrays, array.array) are passed without a copy;
    read-only buffers other than bytes are copied once. The returned object keeps the memory
    alive: hold it until the call returns.
    """
    if isinstance(value, bytes):
        return value, len(value)
    if isinstance(value, str):
        raise TypeError(f"{name} must be a bytes-like object, not str (encode it, or read the file as bytes)")
    try:
        view = memoryview(value)  # type: ignore[arg-type]
    except TypeError:
        raise TypeError(
            f"{name} must be a bytes-like object (bytes, bytearray, memoryview, numpy array), "
            f"not {type(value).__name__}"
        ) from None
    if view.nbytes == 0:
        return None, 0
    if not view.c_contiguous:
        raise ValueError(f"{name} must be a contiguous buffer (use numpy.ascontiguousarray or bytes(...))")
    if view.readonly:
        owner = view.obj
        if isinstance(owner, bytes) and view.nbytes == len(owner) and view.format in ("B", "b", "c"):
            return owner, len(owner)
        copy = view.tobytes()
        return copy, len(copy)
    flat = view.cast("B") if view.format != "B" or view.ndim != 1 else view
    return (ctypes.c_char * flat.nbytes).from_buffer(flat), flat.nbytes


_BYTE_FORMATS = ("B", "b", "c")


def image_buffer(value: BytesLike, name: str) -> Tuple[Any, int]:
    """:func:`buffer` for an image in the class's layout: a flat run of bytes. An array of pixels
    (height x width x channels) or of wider items is refused, naming the way to turn it into one."""
    if not isinstance(value, (bytes, bytearray, str)):
        try:
            view = memoryview(value)  # type: ignore[arg-type]
        except TypeError:
            view = None
        if view is not None and (view.ndim > 1 or view.itemsize != 1 or view.format not in _BYTE_FORMATS):
            shape = "x".join(str(n) for n in view.shape)
            raise ValueError(
                f"{name} is an array of {shape} items of format {view.format!r}, not an image: an image is "
                f"the class's bitmap layout in one run of bytes; tamblin.from_array(pixels) makes one from "
                f"a height x width x 3 (or 4) array of uint8"
            )
    return buffer(value, name)


def text(value: Union[str, bytes, None], name: str, encoding: str) -> Optional[bytes]:
    """A text for the ANSI functions: str in ``encoding``, bytes as given, None left out."""
    if value is None or isinstance(value, bytes):
        return value
    if isinstance(value, str):
        return value.encode(encoding, errors="replace")
    raise TypeError(f"{name} must be str, bytes or None, not {type(value).__name__}")
