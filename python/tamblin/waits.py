"""Waiting on the live screen (Windows only): until an image or a colour appears, until it is gone,
until a region changes, until it settles.

Each tick captures the region once and decides on that picture; between ticks the thread sleeps
``interval`` seconds, and one more tick falls on the ``timeout`` itself, so a timeout answers
within one interval of its time (``timeout=None``: no limit; 0: one look). The region is ``x``,
``y``, ``width``, ``height`` on the screen, or in the client area of ``window`` (a handle), which
the region follows as the window moves; a width or height of 0 reaches the edge.

A timeout returns None. Ctrl+C ends a wait at once (KeyboardInterrupt), and so does a
:class:`Cancel` given as ``cancel=`` when another thread cancels it (:class:`WaitCancelled`).
A window that is gone, or a capture that fails, raises OSError; arguments a wait cannot use,
ValueError or TypeError.

>>> import tamblin
>>> button = tamblin.load_image("button.png")                           # doctest: +SKIP
>>> tamblin.wait_image(button, whole=True, timeout=10, window=hwnd)     # doctest: +SKIP
(0, (115, 213))
"""

from __future__ import annotations

import ctypes
import math
import threading
from typing import Any, Callable, List, Optional, Sequence, Set, Tuple, Union

from . import _arguments as _a
from . import _library
from ._arguments import BytesLike, Point
from .images import alpha_needle

Window = Optional[int]
Sighting = Tuple[int, Point]
"""(index, (x, y)): which needle, in the order given from 0, and where in the region's picture
(counted from 1, the pixel under its bottom-left pixel, as the searches answer)."""

_CANCELLED = -2
_INT32_MAX = 2**31 - 1


class WaitCancelled(Exception):
    """A wait ended by :meth:`Cancel.cancel`."""


class Cancel:
    """A cancel for waits: :meth:`cancel`, from any thread, ends every wait given it as ``cancel=``
    at once (not after its interval), each raising :class:`WaitCancelled`. It stays cancelled: a
    wait begun with it ends at once."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._cancelled = False
        self._waits: Set[int] = set()  # the library's cancels of the waits running now

    def cancel(self) -> None:
        with self._lock:
            self._cancelled = True
            for handle in self._waits:
                _library.native.tamblin_wait_cancel(handle)

    @property
    def cancelled(self) -> bool:
        return self._cancelled

    def _join(self, handle: int) -> None:
        with self._lock:
            self._waits.add(handle)
            if self._cancelled:
                _library.native.tamblin_wait_cancel(handle)

    def _leave(self, handle: int) -> None:
        with self._lock:
            self._waits.discard(handle)


def _milliseconds(seconds: Optional[float], name: str, *, rounding: Callable[[float], Any] = math.ceil) -> int:
    if seconds is None:
        return -1
    if isinstance(seconds, bool) or not isinstance(seconds, (int, float)):
        raise TypeError(f"{name} must be a number of seconds, not {type(seconds).__name__}")
    if not seconds >= 0:
        raise ValueError(f"{name} must be 0 or more seconds, not {seconds!r}")
    return min(int(rounding(seconds * 1000)), _INT32_MAX)


def _timing(timeout: Optional[float], interval: float) -> Tuple[int, int]:
    if interval is None:
        raise TypeError("interval must be a number of seconds, not None")
    return _milliseconds(timeout, "timeout"), _milliseconds(interval, "interval", rounding=round)


def _run(what: str, interval_ms: int, cancel: Optional[Cancel], call: Callable[[int], int]) -> int:
    """Runs ``call(handle)``, a wait of the library given its own cancel ``handle``, on a worker
    thread, and joins it in slices: a Ctrl+C lands between two of them (a blocked join could not
    take it on Windows), cancels the wait and is raised once the wait has ended."""
    native = _library.native
    handle = native.tamblin_wait_cancel_new()
    if not handle:
        raise MemoryError(f"{what}: no memory for a cancel")
    done: dict = {}

    def work() -> None:
        try:
            status = call(handle)
            # The reason is kept per thread: read it on the thread that failed.
            done["error" if status == _library.FAILED else "status"] = (
                _library.last_error(what) if status == _library.FAILED else status)
        except BaseException as error:  # handed to the caller's thread
            done["error"] = error

    worker = threading.Thread(target=work, name=f"tamblin {what}", daemon=True)
    if cancel is not None:
        cancel._join(handle)
    try:
        worker.start()
        slice_ = min(max(interval_ms, 1) / 1000, 0.1)
        try:
            while worker.is_alive():
                worker.join(slice_)
        except BaseException:
            native.tamblin_wait_cancel(handle)
            worker.join()
            raise
    finally:
        if cancel is not None:
            cancel._leave(handle)
        if not worker.is_alive():
            native.tamblin_wait_cancel_free(handle)
    if "error" in done:
        raise done["error"]
    status = done["status"]
    if status == _CANCELLED:
        raise WaitCancelled(f"{what}: cancelled")
    return status


def _several(value: Any, single: Callable[[Any], bool]) -> List[Any]:
    if single(value):
        return [value]
    if isinstance(value, (list, tuple)):
        return list(value)
    raise TypeError(f"expected one or a list of them, not {type(value).__name__}")


def _is_image(value: Any) -> bool:
    return not isinstance(value, (list, tuple, int, str)) and value is not None


def _is_colour(value: Any) -> bool:
    return not isinstance(value, (list, tuple))


class _Needles:
    """A list of needles in the library, freed on leaving the ``with``."""

    def __init__(self, what: str) -> None:
        self.what = what
        self.handle = _library.native.tamblin_needles_new()
        if not self.handle:
            raise MemoryError(f"{what}: no memory for a list of needles")

    def __enter__(self) -> "_Needles":
        return self

    def __exit__(self, *_: object) -> None:
        _library.native.tamblin_needles_free(self.handle)

    def _added(self, index: int) -> None:
        if index == _library.FAILED:
            raise _library.last_error(self.what)

    def images(self, images: Sequence[BytesLike], tolerance: int, whole: bool, transparent: Optional[int]) -> None:
        if transparent is not None and not whole:
            raise ValueError("transparent needs whole=True")
        for image in images:
            if whole:
                needle, colour = alpha_needle(image, transparent)
            else:
                needle, colour = image, None
            data, size = _a.image_buffer(needle, "image")
            self._added(_library.native.tamblin_needles_add_image(
                self.handle, data, size, _a.int32(tolerance, "tolerance"), int(bool(whole)),
                0 if colour is None else colour, int(colour is not None)))

    def colours(self, colours: Sequence[int], tolerance: int) -> None:
        for colour in colours:
            self._added(_library.native.tamblin_needles_add_colour(self.handle, _a.colour(colour),
                                                                 _a.int32(tolerance, "tolerance")))

    def wait(self, gone: bool, region: Tuple[int, int, int, int, Window], timeout: Optional[float], interval: float,
             cancel: Optional[Cancel]) -> Tuple[int, Optional[Sighting]]:
        timeout_ms, interval_ms = _timing(timeout, interval)
        x, y, width, height, window = region
        index, ax, ay = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32()
        status = _run(self.what, interval_ms, cancel, lambda handle: _library.native.tamblin_wait_needles(
            self.handle, int(gone), x, y, width, height, window, timeout_ms, interval_ms, handle,
            ctypes.byref(index), ctypes.byref(ax), ctypes.byref(ay)))
        sighting = (index.value, (ax.value, ay.value)) if index.value >= 0 else None
        return status, sighting


def _region(x: int, y: int, width: int, height: int, window: Window) -> Tuple[int, int, int, int, Window]:
    return (_a.int32(x, "x"), _a.int32(y, "y"), _a.int32(width, "width"), _a.int32(height, "height"),
            _a.window(window))


def wait_image(images: Union[BytesLike, Sequence[BytesLike]], *, timeout: Optional[float] = 30.0,
               interval: float = 0.1, x: int = 0, y: int = 0, width: int = 0, height: int = 0,
               window: Window = None, tolerance: int = 0, whole: bool = False, transparent: Optional[int] = None,
               cancel: Optional[Cancel] = None) -> Optional[Sighting]:
    """Until one of ``images`` (one image or a list) is seen in the region: ``(index, (x, y))`` of
    the first in the order given that the tick saw, or None on timeout.

    Each image is found as :func:`tamblin.find_image` finds it: its bottom row, each byte within
    ``tolerance``; with ``whole=True`` every pixel, PNG transparency and ``transparent`` taken into
    account."""
    with _Needles("wait_image") as needles:
        needles.images(_several(images, _is_image), tolerance, whole, transparent)
        status, sighting = needles.wait(False, _region(x, y, width, height, window), timeout, interval, cancel)
    return sighting if status == 1 else None


def wait_colour(colours: Union[int, Sequence[int]], *, timeout: Optional[float] = 30.0, interval: float = 0.1,
                x: int = 0, y: int = 0, width: int = 0, height: int = 0, window: Window = None, tolerance: int = 0,
                cancel: Optional[Cancel] = None) -> Optional[Sighting]:
    """Until a pixel of one of ``colours`` (0x00BBGGRR; one or a list) is seen, each of red, green
    and blue within ``tolerance``: ``(index, (x, y))`` of the first colour in the order given that
    the tick saw, at its first pixel in the searches' order (bottom row first); None on timeout."""
    with _Needles("wait_colour") as needles:
        needles.colours(_several(colours, _is_colour), tolerance)
        status, sighting = needles.wait(False, _region(x, y, width, height, window), timeout, interval, cancel)
    return sighting if status == 1 else None


def wait_gone(images: Union[BytesLike, Sequence[BytesLike], None] = None,
              colours: Union[int, Sequence[int], None] = None, *, timeout: Optional[float] = 30.0,
              interval: float = 0.1, x: int = 0, y: int = 0, width: int = 0, height: int = 0, window: Window = None,
              tolerance: int = 0, whole: bool = False, transparent: Optional[int] = None,
              cancel: Optional[Cancel] = None) -> Optional[bool]:
    """Until none of ``images`` and ``colours`` is seen any more (searched as :func:`wait_image`
    and :func:`wait_colour` search them): True, or None on timeout."""
    with _Needles("wait_gone") as needles:
        if images is not None:
            needles.images(_several(images, _is_image), tolerance, whole, transparent)
        if colours is not None:
            needles.colours(_several(colours, _is_colour), tolerance)
        status, _ = needles.wait(True, _region(x, y, width, height, window), timeout, interval, cancel)
    return True if status == 1 else None


def _share(share: float) -> float:
    if isinstance(share, bool) or not isinstance(share, (int, float)):
        raise TypeError(f"share must be a number from 0 to below 1, not {type(share).__name__}")
    return float(share)


def wait_change(*, timeout: Optional[float] = 30.0, interval: float = 0.1, x: int = 0, y: int = 0, width: int = 0,
                height: int = 0, window: Window = None, tolerance: int = 0, share: float = 0.0,
                settle: Optional[float] = None, cancel: Optional[Cancel] = None) -> Optional[bool]:
    """Until the region differs from its first picture: more than ``share`` (0 to below 1) of its
    pixels with a colour byte more than ``tolerance`` away (``share`` 0: any one pixel). With
    ``settle`` (seconds), then also until it has not changed for that long: an animation that
    began has ended. True, or None on timeout."""
    arguments = (*_region(x, y, width, height, window), _a.int32(tolerance, "tolerance"), _share(share),
                 _milliseconds(settle, "settle", rounding=round))
    timeout_ms, interval_ms = _timing(timeout, interval)
    status = _run("wait_change", interval_ms, cancel, lambda handle: _library.native.tamblin_wait_change(
        *arguments, timeout_ms, interval_ms, handle))
    return True if status == 1 else None


def wait_settled(settle: float, *, timeout: Optional[float] = 30.0, interval: float = 0.1, x: int = 0, y: int = 0,
                 width: int = 0, height: int = 0, window: Window = None, tolerance: int = 0, share: float = 0.0,
                 cancel: Optional[Cancel] = None) -> Optional[bool]:
    """Until the region has not changed for ``settle`` seconds (the rule of :func:`wait_change`),
    counted from the first tick: True, or None on timeout."""
    if settle is None:
        raise TypeError("settle must be a number of seconds, not None")
    arguments = (*_region(x, y, width, height, window), _a.int32(tolerance, "tolerance"), _share(share),
                 _milliseconds(settle, "settle", rounding=round))
    timeout_ms, interval_ms = _timing(timeout, interval)
    status = _run("wait_settled", interval_ms, cancel, lambda handle: _library.native.tamblin_wait_settled(
        *arguments, timeout_ms, interval_ms, handle))
    return True if status == 1 else None
