"""Searches in memory: bytes in bytes, an image in an image, a colour in an image.

Images are bytes-like objects in the class's bitmap layout (see :func:`tamblin.load_image` and
:func:`tamblin.from_array`); points count from 1 at the top-left. A search visits the image in
stored order, the bottom row first and each row left to right, and resumes after ``start``.
"""

from __future__ import annotations

import ctypes
from typing import List, Optional

from . import _arguments as _a
from . import _library
from ._arguments import BytesLike, Point
from ._library import native as _native
from .images import alpha_needle


def _answer(found: int, x: ctypes.c_int32, y: ctypes.c_int32) -> Optional[Point]:
    return (x.value, y.value) if found else None


def find_bytes(haystack: BytesLike, needle: BytesLike, start: int = 0, tolerance: int = 0) -> int:
    """Position, counted from 1, of the first place at or after ``start`` where ``needle`` occurs in
    ``haystack`` with every byte within ``tolerance``; -1 when there is none (or the needle is
    empty or longer than the haystack).

    >>> find_bytes(b"abcdef", b"cd")
    3
    >>> find_bytes(b"abcdef", b"ce", tolerance=1)
    3
    """
    hay, hay_size = _a.buffer(haystack, "haystack")
    pin, pin_size = _a.buffer(needle, "needle")
    return _native.tamblin_find_bytes_tolerant(hay, hay_size, pin, pin_size, _a.int32(start, "start"),
                                               _a.int32(tolerance, "tolerance"))


class _Needle:
    """A whole-image search's small image, converted once: the needle as the tool makes it (a PNG's
    pixels of alpha 0 left out), the colour to leave out, and the misses allowed (given, or the
    library's for a share)."""

    def __init__(self, small: BytesLike, transparent: Optional[int], misses: Optional[int], share: Optional[float],
                 what: str) -> None:
        needle, colour = alpha_needle(small, transparent)
        self.small, self.small_size = _a.image_buffer(needle, "small")
        self.colour = 0 if colour is None else colour
        self.has_colour = int(colour is not None)
        if misses is not None and share is not None:
            raise ValueError("misses and share exclude each other: give one")
        self.misses = 0 if misses is None else _a.int32(misses, "misses")
        if share is not None:
            self.misses = _native.tamblin_misses_for_share(self.small, self.small_size, self.colour, self.has_colour,
                                                           _a.real(share, "share"))
            if self.misses == _library.FAILED:
                raise _library.last_error(what)


def _near_needle(small: BytesLike, whole: bool, transparent: Optional[int], misses: Optional[int],
                 share: Optional[float], what: str) -> Optional[_Needle]:
    """The needle of a whole-image search, or None for the class's own search (which takes none of
    the whole search's options)."""
    if whole:
        return _Needle(small, transparent, misses, share, what)
    for name, value in (("transparent", transparent), ("misses", misses), ("share", share)):
        if value is not None:
            raise ValueError(f"{name} needs whole=True")
    return None


class _WholeSearch:
    """A whole-image search's arguments, converted once."""

    def __init__(self, big: BytesLike, needle: _Needle, tolerance: int) -> None:
        self.big, self.big_size = _a.image_buffer(big, "big")
        self.needle = needle
        self.tolerance = _a.int32(tolerance, "tolerance")

    def first(self, start: Optional[Point]) -> Optional[Point]:
        n = self.needle
        sx, sy = _a.start_point(start)
        x, y = ctypes.c_int32(), ctypes.c_int32()
        found = _native.tamblin_find_image_near(self.big, self.big_size, n.small, n.small_size, self.tolerance,
                                                n.colour, n.has_colour, n.misses, sx, sy, ctypes.byref(x),
                                                ctypes.byref(y))
        if found == _library.FAILED:
            raise _library.last_error("find_image")
        return _answer(found, x, y)

    def all(self, start: Optional[Point], limit: Optional[int]) -> List[Point]:
        # One prepared search walks a batch of answers; a batch that comes back full goes on from its last.
        answers: List[Point] = []
        sx, sy = _a.start_point(start)
        while limit is None or len(answers) < limit:
            batch = 1024 if limit is None else min(limit - len(answers), 1 << 16)
            points = (ctypes.c_int32 * (2 * batch))()
            n = self.needle
            count = _native.tamblin_find_all_images_near(self.big, self.big_size, n.small, n.small_size,
                                                         self.tolerance, n.colour, n.has_colour, n.misses, sx, sy,
                                                         points, batch)
            if count == _library.FAILED:
                raise _library.last_error("find_all_images")
            answers += [(points[2 * i], points[2 * i + 1]) for i in range(count)]
            if count < batch:
                break
            sx, sy = answers[-1]
        return answers


def find_image(big: BytesLike, small: BytesLike, tolerance: int = 0, start: Optional[Point] = None,
               whole: bool = False, transparent: Optional[int] = None, misses: Optional[int] = None,
               share: Optional[float] = None) -> Optional[Point]:
    """Where ``small`` lies in ``big``: the pixel (x, y) of ``big`` under ``small``'s bottom-left
    pixel, or None.

    As the class does, only ``small``'s bottom row is looked for, exactly when ``tolerance`` is 0,
    else with every byte within ``tolerance``; the first hit in stored order wins (the lowest row,
    then the leftmost place). ``start``, an earlier answer, resumes the search after that pixel.

    ``whole=True``: the whole-image search, an extension beside the class's: every pixel of
    ``small`` is compared (its colour bytes only, so either image may have 3 or 4 bytes per pixel),
    each byte within ``tolerance``; ``small``'s pixels of colour ``transparent`` (0x00BBGGRR) take
    no part, and so do the pixels of alpha 0 of a PNG read by :func:`load_image`.

    Near matches (with ``whole=True``): ``misses`` of ``small``'s compared pixels may fail, or at
    least ``share`` (0 < share <= 1) of them must pass: for pixels that change outright (a caret,
    a cursor, anti-aliased text), where ``tolerance`` is for colour noise. :func:`count_misses`
    tells how many fail at an answer.

    Raises ValueError for arguments that are no image (an array of pixels: see
    :func:`tamblin.from_array`), misses below 0 or a share out of range, and MemoryError when
    memory runs out; None is only a miss.
    """
    needle = _near_needle(small, whole, transparent, misses, share, "find_image")
    if needle is not None:
        return _WholeSearch(big, needle, tolerance).first(start)
    big_data, big_size = _a.image_buffer(big, "big")
    small_data, small_size = _a.image_buffer(small, "small")
    sx, sy = _a.start_point(start)
    x, y = ctypes.c_int32(), ctypes.c_int32()
    found = _native.tamblin_find_image(big_data, big_size, small_data, small_size, _a.int32(tolerance, "tolerance"),
                                       sx, sy, ctypes.byref(x), ctypes.byref(y))
    return _answer(found, x, y)


def find_colour(image: BytesLike, colour: int, tolerance: int = 0, start: Optional[Point] = None) -> Optional[Point]:
    """The first pixel (x, y) of ``image`` whose red, green and blue each lie within ``tolerance``
    of ``colour``'s (0x00BBGGRR), in stored order after ``start``; None when there is none."""
    data, size = _a.image_buffer(image, "image")
    sx, sy = _a.start_point(start)
    x, y = ctypes.c_int32(), ctypes.c_int32()
    found = _native.tamblin_find_colour(data, size, _a.colour(colour), _a.int32(tolerance, "tolerance"), sx, sy,
                                        ctypes.byref(x), ctypes.byref(y))
    return _answer(found, x, y)


def _walk(search, start: Optional[Point], limit: Optional[int]) -> List[Point]:
    # Each answer is fed back as the next start point, which resumes after it: the walk ends.
    if limit is not None:
        limit = _a.int32(limit, "limit")
    answers: List[Point] = []
    point = start
    while limit is None or len(answers) < limit:
        found = search(point)
        if found is None or found == point:
            break
        answers.append(found)
        point = found
    return answers


def find_all_images(big: BytesLike, small: BytesLike, tolerance: int = 0, start: Optional[Point] = None,
                    limit: Optional[int] = None, whole: bool = False, transparent: Optional[int] = None,
                    misses: Optional[int] = None, share: Optional[float] = None) -> List[Point]:
    """Every answer of :func:`find_image` in search order, each found from the one before (as
    ``recognise find-image --all`` does); at most ``limit`` of them when it is given. ``whole``,
    ``transparent``, ``misses`` and ``share`` as for :func:`find_image`."""
    needle = _near_needle(small, whole, transparent, misses, share, "find_all_images")
    if needle is not None:
        if limit is not None:
            limit = max(_a.int32(limit, "limit"), 0)
        return _WholeSearch(big, needle, tolerance).all(start, limit)
    big_data, big_size = _a.image_buffer(big, "big")
    small_data, small_size = _a.image_buffer(small, "small")
    tol = _a.int32(tolerance, "tolerance")
    x, y = ctypes.c_int32(), ctypes.c_int32()

    def search(point: Optional[Point]) -> Optional[Point]:
        sx, sy = _a.start_point(point)
        found = _native.tamblin_find_image(big_data, big_size, small_data, small_size, tol, sx, sy, ctypes.byref(x),
                                           ctypes.byref(y))
        return _answer(found, x, y)

    return _walk(search, start, limit)


def count_misses(big: BytesLike, small: BytesLike, point: Point, tolerance: int = 0,
                 transparent: Optional[int] = None) -> int:
    """How many of ``small``'s compared pixels fail the tolerance test with its bottom-left pixel on
    ``point`` of ``big`` (an answer of :func:`find_image`): for choosing ``misses`` or ``share``.
    ``transparent`` and a PNG's pixels of alpha 0 as for :func:`find_image`. ValueError when
    ``small`` does not lie wholly inside ``big`` there."""
    if point is None:
        raise TypeError("point must be a pair (x, y), not None")
    needle = _Needle(small, transparent, None, None, "count_misses")
    big_data, big_size = _a.image_buffer(big, "big")
    x, y = _a.start_point(point, "point")
    count = _native.tamblin_count_misses(big_data, big_size, needle.small, needle.small_size, x, y,
                                         _a.int32(tolerance, "tolerance"), needle.colour, needle.has_colour)
    if count == _library.FAILED:
        raise _library.last_error("count_misses")
    return count


def find_all_colours(image: BytesLike, colour: int, tolerance: int = 0, start: Optional[Point] = None,
                     limit: Optional[int] = None) -> List[Point]:
    """Every answer of :func:`find_colour` in search order, each found from the one before; at most
    ``limit`` of them when it is given."""
    data, size = _a.image_buffer(image, "image")
    value = _a.colour(colour)
    tol = _a.int32(tolerance, "tolerance")
    x, y = ctypes.c_int32(), ctypes.c_int32()

    def search(point: Optional[Point]) -> Optional[Point]:
        sx, sy = _a.start_point(point)
        found = _native.tamblin_find_colour(data, size, value, tol, sx, sy, ctypes.byref(x), ctypes.byref(y))
        return _answer(found, x, y)

    return _walk(search, start, limit)
