"""The operations over the live screen and its windows (Windows only).

Screen and window points count from 0, image points from 1. A window is its handle (HWND) as an
integer, e.g. from ``ctypes.windll.user32.FindWindowW``; None or 0 is the null handle.
"""

from __future__ import annotations

import ctypes
import locale
from typing import Optional, Union

from . import _arguments as _a
from ._arguments import BytesLike, Point
from . import _library
from ._library import native as _native
from .searches import _near_needle

Window = Optional[int]


class _LeftOut:
    def __repr__(self) -> str:
        return "LEFT_OUT"


LEFT_OUT = _LeftOut()
"""capture_region's window when it is left out (the screen's terms), as against None (the null window)."""


def _taken(pointer: "ctypes._Pointer[ctypes.c_uint8]", size: ctypes.c_size_t) -> bytes:
    return _library.taken(pointer, size)


def _found(found: int, x: ctypes.c_int32, y: ctypes.c_int32) -> Optional[Point]:
    return (x.value, y.value) if found else None


def colour_depth() -> int:
    """Bits per pixel of the display (0 when unknown)."""
    return _native.tamblin_get_colour_depth()


def draw_text(window: Window, x: int, y: int, text: Union[str, bytes], colour: Optional[int] = None,
              font_size: Optional[int] = None, face_name: Union[str, bytes, None] = None, bold: bool = False,
              italic: bool = False, underline: bool = False) -> None:
    """Draws ``text`` at client point (x, y) of ``window``, or on the whole screen for None.

    Left out, ``colour`` is 255 (red), ``font_size`` 16 and ``face_name`` 宋体. A str is encoded in
    the system's ANSI code page; bytes are drawn as given, up to a zero byte."""
    encoding = locale.getpreferredencoding(False) or "mbcs"
    drawn = _a.text(text, "text", encoding)
    if drawn is None:
        raise TypeError("text must be str or bytes, not None")
    _native.tamblin_draw_text(_a.window(window), _a.int32(x, "x"), _a.int32(y, "y"), drawn,
                              _a.colour(colour) if colour is not None else 0, int(colour is not None),
                              _a.int32(font_size, "font_size") if font_size is not None else 0,
                              int(font_size is not None), _a.text(face_name, "face_name", encoding),
                              1 if bold else 0, 1 if italic else 0, 1 if underline else 0)


def capture_region(x: int = 0, y: int = 0, width: int = 0, height: int = 0,
                   window: Union[Window, _LeftOut] = LEFT_OUT) -> bytes:
    """A 24-bit bitmap image of a screen rectangle; width or height 0 reaches the screen's edge.

    With ``window`` given (None or 0 included: the null handle), the rectangle is in that window's
    client terms and 0 reaches the client area's edge. On failure the bare 58-byte prefix."""
    size = ctypes.c_size_t()
    has_window = window is not LEFT_OUT
    handle = _a.window(window) if has_window else None
    pointer = _native.tamblin_capture_region(_a.int32(x, "x"), _a.int32(y, "y"), _a.int32(width, "width"),
                                             _a.int32(height, "height"), handle, int(has_window), ctypes.byref(size))
    return _taken(pointer, size)


def screen_pixel(x: int, y: int, window: Window = None, client_coordinates: bool = False) -> int:
    """The colour of screen point (x, y), or of client point (x, y) of ``window`` with
    ``client_coordinates``; -1 when it cannot be read."""
    return _native.tamblin_get_screen_pixel(_a.int32(x, "x"), _a.int32(y, "y"), _a.window(window),
                                            int(bool(client_coordinates)))


def find_image_in_region(small: BytesLike, x: int = 0, y: int = 0, width: int = 0, height: int = 0,
                         tolerance: int = 0, start: Optional[Point] = None, window: Window = None,
                         whole: bool = False, transparent: Optional[int] = None, misses: Optional[int] = None,
                         share: Optional[float] = None) -> Optional[Point]:
    """:func:`capture_region` (always in window terms, the null window meaning the screen), then
    :func:`tamblin.find_image` in it: a point of the capture, counted from 1, or None.

    ``whole``, ``transparent``, ``misses`` and ``share`` as for :func:`tamblin.find_image`; with
    ``whole`` a failed capture raises OSError (the class's own search answers None)."""
    needle = _near_needle(small, whole, transparent, misses, share, "find_image_in_region")
    if needle is not None:
        sx, sy = _a.start_point(start)
        ax, ay = ctypes.c_int32(), ctypes.c_int32()
        found = _native.tamblin_find_image_near_in_region(
            needle.small, needle.small_size, _a.int32(x, "x"), _a.int32(y, "y"), _a.int32(width, "width"),
            _a.int32(height, "height"), _a.int32(tolerance, "tolerance"), needle.colour, needle.has_colour,
            needle.misses, sx, sy, _a.window(window), ctypes.byref(ax), ctypes.byref(ay))
        if found == _library.FAILED:
            raise _library.last_error("find_image_in_region")
        return _found(found, ax, ay)
    data, size = _a.image_buffer(small, "small")
    sx, sy = _a.start_point(start)
    ax, ay = ctypes.c_int32(), ctypes.c_int32()
    found = _native.tamblin_find_image_in_region(data, size, _a.int32(x, "x"), _a.int32(y, "y"),
                                                 _a.int32(width, "width"), _a.int32(height, "height"),
                                                 _a.int32(tolerance, "tolerance"), sx, sy, _a.window(window),
                                                 ctypes.byref(ax), ctypes.byref(ay))
    return _found(found, ax, ay)


def find_colour_in_region(colour: int, x: int = 0, y: int = 0, width: int = 0, height: int = 0, tolerance: int = 0,
                          start: Optional[Point] = None, window: Window = None) -> Optional[Point]:
    """:func:`capture_region`, then :func:`tamblin.find_colour` in it."""
    sx, sy = _a.start_point(start)
    ax, ay = ctypes.c_int32(), ctypes.c_int32()
    found = _native.tamblin_find_colour_in_region(_a.colour(colour), _a.int32(x, "x"), _a.int32(y, "y"),
                                                  _a.int32(width, "width"), _a.int32(height, "height"),
                                                  _a.int32(tolerance, "tolerance"), sx, sy, _a.window(window),
                                                  ctypes.byref(ax), ctypes.byref(ay))
    return _found(found, ax, ay)


def prepare_window(window: Window, restore: bool = False) -> bool:
    """Shows a hidden or minimised top-level window off-screen, where it can be captured (or, with
    ``restore``, puts it back as it was). Not for several threads at once."""
    return _native.tamblin_prepare_window(_a.window(window), int(bool(restore))) == 1


def capture_window(window: Window, x: int = 0, y: int = 0, width: int = 0, height: int = 0,
                   window_coordinates: bool = False) -> bytes:
    """A bitmap image (at the display's depth) of ``window`` rendered with PrintWindow, cut to a
    rectangle of its client area (of the whole window with ``window_coordinates``); width or height
    below 1: the whole client area. b"" on failure (hidden or minimised: see prepare_window)."""
    size = ctypes.c_size_t()
    pointer = _native.tamblin_capture_window(_a.window(window), _a.int32(x, "x"), _a.int32(y, "y"),
                                             _a.int32(width, "width"), _a.int32(height, "height"),
                                             int(bool(window_coordinates)), ctypes.byref(size))
    return _taken(pointer, size)


def window_pixel(window: Window, x: int, y: int) -> int:
    """Pixel (x, y), counted from 1, of a fresh capture of ``window``'s client area; -1 on failure."""
    return _native.tamblin_get_window_pixel(_a.window(window), _a.int32(x, "x"), _a.int32(y, "y"))


def find_image_in_window(window: Window, small: BytesLike, x: int = 0, y: int = 0, width: int = 0, height: int = 0,
                         tolerance: int = 0, start: Optional[Point] = None, whole: bool = False,
                         transparent: Optional[int] = None, misses: Optional[int] = None,
                         share: Optional[float] = None) -> Optional[Point]:
    """:func:`capture_window` in client terms, then :func:`tamblin.find_image` in it. ``whole``,
    ``transparent``, ``misses`` and ``share`` as for :func:`find_image_in_region`."""
    needle = _near_needle(small, whole, transparent, misses, share, "find_image_in_window")
    if needle is not None:
        sx, sy = _a.start_point(start)
        ax, ay = ctypes.c_int32(), ctypes.c_int32()
        found = _native.tamblin_find_image_near_in_window(
            _a.window(window), needle.small, needle.small_size, _a.int32(x, "x"), _a.int32(y, "y"),
            _a.int32(width, "width"), _a.int32(height, "height"), _a.int32(tolerance, "tolerance"), needle.colour,
            needle.has_colour, needle.misses, sx, sy, ctypes.byref(ax), ctypes.byref(ay))
        if found == _library.FAILED:
            raise _library.last_error("find_image_in_window")
        return _found(found, ax, ay)
    data, size = _a.image_buffer(small, "small")
    sx, sy = _a.start_point(start)
    ax, ay = ctypes.c_int32(), ctypes.c_int32()
    found = _native.tamblin_find_image_in_window(_a.window(window), data, size, _a.int32(x, "x"), _a.int32(y, "y"),
                                                 _a.int32(width, "width"), _a.int32(height, "height"),
                                                 _a.int32(tolerance, "tolerance"), sx, sy, ctypes.byref(ax),
                                                 ctypes.byref(ay))
    return _found(found, ax, ay)


def find_colour_in_window(window: Window, colour: int, x: int = 0, y: int = 0, width: int = 0, height: int = 0,
                          tolerance: int = 0, start: Optional[Point] = None) -> Optional[Point]:
    """:func:`capture_window` in client terms, then :func:`tamblin.find_colour` in it."""
    sx, sy = _a.start_point(start)
    ax, ay = ctypes.c_int32(), ctypes.c_int32()
    found = _native.tamblin_find_colour_in_window(_a.window(window), _a.colour(colour), _a.int32(x, "x"),
                                                  _a.int32(y, "y"), _a.int32(width, "width"),
                                                  _a.int32(height, "height"), _a.int32(tolerance, "tolerance"), sx, sy,
                                                  ctypes.byref(ax), ctypes.byref(ay))
    return _found(found, ax, ay)
