"""Loading tamblin_recognition.dll / libtamblin_recognition.so and declaring its functions.

Every function of include/tamblin/recognition.h is declared in SIGNATURES with its result and
argument types; the module-level functions of the package call them through ``native``.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import struct
import sys
from ctypes import POINTER, c_char_p, c_double, c_int32, c_size_t, c_uint8, c_uint64, c_void_p
from pathlib import Path

_i32 = c_int32
_p_i32 = POINTER(c_int32)
_bytes = c_void_p  # const uint8_t*: bytes objects and ctypes buffers both pass as a pointer
_window = c_void_p  # HWND

#: name: (result type, argument types), in the header's order.
SIGNATURES: dict[str, tuple[object, list[object]]] = {
    "tamblin_version": (_i32, []),
    "tamblin_free": (None, [c_void_p]),
    "tamblin_last_error_code": (_i32, []),
    "tamblin_last_error": (c_char_p, []),
    "tamblin_draw_text": (None, [_window, _i32, _i32, c_char_p, _i32, _i32, _i32, _i32, c_char_p, _i32, _i32, _i32]),
    "tamblin_get_colour_depth": (_i32, []),
    "tamblin_to_grey": (_i32, [_i32]),
    "tamblin_quantise565": (_i32, [_i32]),
    "tamblin_colour_difference": (_i32, [_i32, _i32, _i32]),
    "tamblin_colour_component": (_i32, [_i32, _i32]),
    "tamblin_colour_spread": (_i32, [_i32]),
    "tamblin_colour_brightness": (_i32, [_i32]),
    "tamblin_find_bytes_tolerant": (_i32, [_bytes, c_size_t, _bytes, c_size_t, _i32, _i32]),
    "tamblin_capture_region": (POINTER(c_uint8), [_i32, _i32, _i32, _i32, _window, _i32, POINTER(c_size_t)]),
    "tamblin_get_screen_pixel": (_i32, [_i32, _i32, _window, _i32]),
    "tamblin_find_image_in_region": (
        _i32,
        [_bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _window, _p_i32, _p_i32],
    ),
    "tamblin_find_colour_in_region": (_i32, [_i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _window, _p_i32, _p_i32]),
    "tamblin_prepare_window": (_i32, [_window, _i32]),
    "tamblin_capture_window": (POINTER(c_uint8), [_window, _i32, _i32, _i32, _i32, _i32, POINTER(c_size_t)]),
    "tamblin_get_window_pixel": (_i32, [_window, _i32, _i32]),
    "tamblin_find_image_in_window": (
        _i32,
        [_window, _bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _p_i32, _p_i32],
    ),
    "tamblin_find_colour_in_window": (_i32, [_window, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _p_i32, _p_i32]),
    "tamblin_get_image_info": (None, [_bytes, c_size_t, _p_i32]),
    "tamblin_get_image_pixel": (_i32, [_bytes, c_size_t, _i32, _i32]),
    "tamblin_find_image": (_i32, [_bytes, c_size_t, _bytes, c_size_t, _i32, _i32, _i32, _p_i32, _p_i32]),
    "tamblin_find_colour": (_i32, [_bytes, c_size_t, _i32, _i32, _i32, _i32, _p_i32, _p_i32]),
    "tamblin_find_image_whole": (
        _i32,
        [_bytes, c_size_t, _bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _p_i32, _p_i32],
    ),
    "tamblin_find_all_images_whole": (
        _i32,
        [_bytes, c_size_t, _bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _p_i32, _i32],
    ),
    "tamblin_load_image": (POINTER(c_uint8), [_bytes, c_size_t, c_uint64, _p_i32, POINTER(c_size_t)]),
    "tamblin_alpha_needle": (POINTER(c_uint8), [_bytes, c_size_t, _i32, _i32, _p_i32, _p_i32, POINTER(c_size_t)]),
    "tamblin_find_image_near": (
        _i32,
        [_bytes, c_size_t, _bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _i32, _p_i32, _p_i32],
    ),
    "tamblin_find_all_images_near": (
        _i32,
        [_bytes, c_size_t, _bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _i32, _p_i32, _i32],
    ),
    "tamblin_misses_for_share": (_i32, [_bytes, c_size_t, _i32, _i32, c_double]),
    "tamblin_count_misses": (_i32, [_bytes, c_size_t, _bytes, c_size_t, _i32, _i32, _i32, _i32, _i32]),
    "tamblin_find_image_whole_in_region": (
        _i32,
        [_bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _window, _p_i32, _p_i32],
    ),
    "tamblin_find_image_whole_in_window": (
        _i32,
        [_window, _bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _p_i32, _p_i32],
    ),
    "tamblin_find_image_near_in_region": (
        _i32,
        [_bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _window, _p_i32, _p_i32],
    ),
    "tamblin_find_image_near_in_window": (
        _i32,
        [_window, _bytes, c_size_t, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _i32, _p_i32, _p_i32],
    ),
    "tamblin_wait_cancel_new": (c_void_p, []),
    "tamblin_wait_cancel": (None, [c_void_p]),
    "tamblin_wait_cancel_free": (None, [c_void_p]),
    "tamblin_needles_new": (c_void_p, []),
    "tamblin_needles_add_image": (_i32, [c_void_p, _bytes, c_size_t, _i32, _i32, _i32, _i32]),
    "tamblin_needles_add_colour": (_i32, [c_void_p, _i32, _i32]),
    "tamblin_needles_free": (None, [c_void_p]),
    "tamblin_wait_needles": (
        _i32,
        [c_void_p, _i32, _i32, _i32, _i32, _i32, _window, _i32, _i32, c_void_p, _p_i32, _p_i32, _p_i32],
    ),
    "tamblin_wait_change": (_i32, [_i32, _i32, _i32, _i32, _window, _i32, c_double, _i32, _i32, _i32, c_void_p]),
    "tamblin_wait_settled": (_i32, [_i32, _i32, _i32, _i32, _window, _i32, c_double, _i32, _i32, _i32, c_void_p]),
}

#: The functions that need a screen: present in the Windows DLL only.
SCREEN_FUNCTIONS = frozenset(
    {
        "tamblin_draw_text",
        "tamblin_get_colour_depth",
        "tamblin_capture_region",
        "tamblin_get_screen_pixel",
        "tamblin_find_image_in_region",
        "tamblin_find_colour_in_region",
        "tamblin_prepare_window",
        "tamblin_capture_window",
        "tamblin_get_window_pixel",
        "tamblin_find_image_in_window",
        "tamblin_find_colour_in_window",
        "tamblin_find_image_whole_in_region",
        "tamblin_find_image_whole_in_window",
        "tamblin_find_image_near_in_region",
        "tamblin_find_image_near_in_window",
        "tamblin_wait_cancel_new",
        "tamblin_wait_cancel",
        "tamblin_wait_cancel_free",
        "tamblin_needles_new",
        "tamblin_needles_add_image",
        "tamblin_needles_add_colour",
        "tamblin_needles_free",
        "tamblin_wait_needles",
        "tamblin_wait_change",
        "tamblin_wait_settled",
    }
)


def _file_name() -> str:
    if sys.platform == "win32":
        return "tamblin_recognition.dll"
    if sys.platform == "darwin":
        return "libtamblin_recognition.dylib"
    return "libtamblin_recognition.so"


def _candidates() -> list[str]:
    """Where the library is looked for, first found wins."""
    found = []
    explicit = os.environ.get("TAMBLIN_LIBRARY")
    if explicit:
        found.append(explicit)
    here = Path(__file__).resolve().parent
    name = _file_name()
    # Beside the package's files; the release archive holds both Windows builds in x86/ and x64/.
    bits = "x64" if struct.calcsize("P") == 8 else "x86"
    found += [str(here / name), str(here / bits / name)]
    system = ctypes.util.find_library("tamblin_recognition")
    if system:
        found.append(system)
    return found


def _load() -> ctypes.CDLL:
    # 32-bit Windows: the functions are __stdcall (WinDLL); elsewhere the platform's convention.
    loader = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL  # type: ignore[attr-defined]
    tried = []
    for candidate in _candidates():
        if os.sep in candidate or "/" in candidate:
            if not os.path.exists(candidate):
                tried.append(candidate)
                continue
        try:
            return loader(candidate)
        except OSError as error:
            tried.append(f"{candidate} ({error})")
    raise OSError(
        f"tamblin: cannot load {_file_name()}; set TAMBLIN_LIBRARY to its path. Tried: " + "; ".join(tried)
    )


def _declare(library: ctypes.CDLL) -> ctypes.CDLL:
    for name, (result, arguments) in SIGNATURES.items():
        try:
            function = getattr(library, name)
        except AttributeError:
            if name in SCREEN_FUNCTIONS:
                continue  # no screen on this platform
            raise
        function.restype = result
        function.argtypes = arguments
    return library


native = _declare(_load())


#: What the extensions return when they fail, and the exception each reason raises.
FAILED = -1
_ERRORS = {1: ValueError, 2: MemoryError, 3: OSError, 4: ValueError, 5: ValueError}


def last_error(what: str) -> Exception:
    """The exception for the failure the library just reported on this thread, ``what`` naming the
    call that failed."""
    code = native.tamblin_last_error_code()
    reason = (native.tamblin_last_error() or b"").decode("ascii", errors="replace")
    return _ERRORS.get(code, RuntimeError)(f"{what}: {reason or 'failed'}")


def taken(pointer: object, size: c_size_t) -> bytes:
    """The bytes of a buffer the library handed out, copied, and the buffer released."""
    if not pointer:
        return b""
    try:
        return ctypes.string_at(pointer, size.value)
    finally:
        native.tamblin_free(pointer)


def has(name: str) -> bool:
    """Whether the loaded library has the function ``name`` (the screen functions: Windows only)."""
    return hasattr(native, name)
