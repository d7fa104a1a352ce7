"""tamblin: the screen-recognition class 识图1类 from Python.

Pure Python over ctypes: it loads tamblin_recognition.dll on Windows and
libtamblin_recognition.so elsewhere (found beside this package, or at $TAMBLIN_LIBRARY) and gives
every operation of the class the class's answers.

Everywhere:
    find_image, find_colour, find_all_images, find_all_colours, find_bytes, count_misses,
    image_info, image_pixel, grey, quantise565, colour_difference, colour_component,
    colour_spread, colour_brightness; load_image / decode_image (BMP and PNG files, read by the
    library's one reader), alpha_needle, from_array / to_array (numpy).
On Windows also:
    capture_region, capture_window, screen_pixel, window_pixel, prepare_window,
    find_image_in_region, find_colour_in_region, find_image_in_window,
    find_colour_in_window, draw_text, colour_depth; the waits wait_image, wait_colour,
    wait_gone, wait_change, wait_settled (with Cancel and WaitCancelled).

tamblin.easy says the same in the words of screen automation: locate_on_screen and its kin
answering a Box on the screen, pixel, screenshot (these on Windows also exported from here).

Images are bytes-like objects in the class's bitmap layout; points in images count from 1 at the
top-left, screen and window points from 0. Colours are 0x00BBGGRR (red in the low byte).

A miss answers None (or -1); a failure raises: ValueError for arguments that are wrong,
MemoryError when memory runs out, OSError when a capture fails.

>>> import tamblin
>>> image = tamblin.from_pixels(2, 1, bytes([0, 0, 255, 255, 0, 0]) + bytes(2))
>>> tamblin.find_colour(image, 0xFF0000)
(2, 1)
"""

from __future__ import annotations

from ._arguments import BytesLike, Point
from ._library import has as _has
from ._library import native as _native
from .colours import colour_brightness, colour_component, colour_difference, colour_spread, grey, quantise565
from .images import (
    DEFAULT_MAX_PIXELS,
    Image,
    ImageInfo,
    alpha_needle,
    bmp_to_image,
    decode_image,
    from_array,
    from_pixels,
    image_info,
    image_pixel,
    load_image,
    to_array,
)
from .searches import count_misses, find_all_colours, find_all_images, find_bytes, find_colour, find_image
from . import easy
from .easy import Box

__version__ = "1.0.0"

__all__ = [
    "BytesLike", "Point", "ImageInfo", "version",
    "find_image", "find_colour", "find_all_images", "find_all_colours", "find_bytes", "count_misses",
    "image_info", "image_pixel", "grey", "quantise565", "colour_difference", "colour_component",
    "colour_spread", "colour_brightness", "load_image", "decode_image", "bmp_to_image", "alpha_needle", "Image",
    "DEFAULT_MAX_PIXELS", "from_pixels", "from_array", "to_array", "easy", "Box",
]


def version() -> int:
    """The loaded library's version, 0x00MMmmpp: 0x00010000 for 1.0.0."""
    return _native.tamblin_version()


if _has("tamblin_capture_region"):
    from .screen import (  # noqa: F401
        capture_region,
        capture_window,
        colour_depth,
        draw_text,
        find_colour_in_region,
        find_colour_in_window,
        find_image_in_region,
        find_image_in_window,
        prepare_window,
        screen_pixel,
        window_pixel,
    )
    from .waits import Cancel, WaitCancelled, wait_change, wait_colour, wait_gone, wait_image, wait_settled  # noqa: F401
    from .easy import (  # noqa: F401
        locate_all_on_screen,
        locate_center_on_screen,
        locate_on_screen,
        pixel,
        pixel_matches_colour,
        screenshot,
    )

    __all__ += [
        "capture_region", "capture_window", "colour_depth", "draw_text", "find_colour_in_region",
        "find_colour_in_window", "find_image_in_region", "find_image_in_window", "prepare_window",
        "screen_pixel", "window_pixel",
        "wait_image", "wait_colour", "wait_gone", "wait_change", "wait_settled", "Cancel", "WaitCancelled",
        "locate_on_screen", "locate_all_on_screen", "locate_center_on_screen", "pixel", "pixel_matches_colour",
        "screenshot",
    ]
