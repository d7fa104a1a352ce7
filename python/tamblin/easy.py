"""The words of screen automation (locate on screen, its centre, a pixel, a screenshot) over the
class's operations.

Nothing here searches or decodes: each function shapes its arguments, calls the class's operation
and turns its answer into screen terms. The class answers the pixel under the needle's bottom-left
pixel, counted from 1 within the capture; a :class:`Box` is the needle's rectangle on the screen,
counted from 0, as the region is given.

Everywhere (on a picture standing in for the screen):
    locate, locate_all, box_at, center, rgb, colour_of, needle_image.
On Windows also:
    locate_on_screen, locate_all_on_screen, locate_center_on_screen, pixel, pixel_matches_colour,
    screenshot.

>>> center(Box(10, 20, 5, 4))
Point(x=12, y=22)
"""

from __future__ import annotations

import os
from typing import Any, List, NamedTuple, Optional, Tuple, Union

from . import _library
from ._arguments import BytesLike
from .images import decode_image, from_array, image_info, load_image, to_array
from .searches import find_all_images, find_image


class Box(NamedTuple):
    """A rectangle on the screen: its top-left pixel counted from 0, and its size."""

    left: int
    top: int
    width: int
    height: int


class Point(NamedTuple):
    """A point on the screen, counted from 0."""

    x: int
    y: int


Region = Tuple[int, int, int, int]
"""(left, top, width, height) on the screen; a width or height of 0 reaches the screen's edge."""

Needle = Union[str, "os.PathLike[str]", BytesLike, Any]
"""A picture file's path, its bytes (BMP, PNG or the class's layout), or a height x width x 3 (or 4)
array in OpenCV's layout."""

RGB = Tuple[int, int, int]


def needle_image(needle: Needle) -> bytes:
    """``needle`` as an image in the class's layout: a path read with :func:`tamblin.load_image`, an
    array of pixels made one with :func:`tamblin.from_array`, bytes read with
    :func:`tamblin.decode_image` (an image already in the class's layout is kept as it is)."""
    if isinstance(needle, (str, os.PathLike)):
        return load_image(needle)
    if getattr(needle, "ndim", 1) > 1:
        return from_array(needle)
    if getattr(needle, "alpha", False):
        return needle  # a PNG's needle, read already: its alpha marks the pixels left out
    return decode_image(needle, "needle")


def box_at(found: Tuple[int, int], size: Tuple[int, int], origin: Tuple[int, int] = (0, 0)) -> Box:
    """The box on the screen of a needle of ``size`` (width, height) that the class found at
    ``found``: the capture's pixel under the needle's bottom-left pixel, counted from 1, in a capture
    whose top-left pixel is ``origin`` on the screen."""
    (x, y), (width, height), (left, top) = found, size, origin
    return Box(left + x - 1, top + y - height, width, height)


def center(box: Box) -> Point:
    """The point to click in ``box``: its middle pixel (the one right of and below the middle when
    a side is even)."""
    return Point(box.left + box.width // 2, box.top + box.height // 2)


def rgb(colour: int) -> RGB:
    """A colour value 0x00BBGGRR as (red, green, blue)."""
    return colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF


def colour_of(red_green_blue: RGB) -> int:
    """(red, green, blue) as the colour value 0x00BBGGRR the class takes."""
    red, green, blue = red_green_blue
    for name, value in (("red", red), ("green", green), ("blue", blue)):
        if not 0 <= value <= 255:
            raise ValueError(f"{name} must be 0 to 255, not {value}")
    return red | green << 8 | blue << 16


def _size(image: bytes) -> Tuple[int, int]:
    info = image_info(image)
    if info.width == 0:
        raise ValueError("needle holds no image")
    return info.width, info.height


def locate(needle: Needle, image: Needle, origin: Tuple[int, int] = (0, 0), share: Optional[float] = None,
           tolerance: int = 0) -> Optional[Box]:
    """The first box where ``needle`` lies in ``image``, a picture whose top-left pixel stands at
    ``origin`` on the screen, or None: :func:`tamblin.find_image` with ``whole=True`` (every pixel
    compared, each byte within ``tolerance``; at least ``share`` of them when it is given)."""
    small, big = needle_image(needle), needle_image(image)
    found = find_image(big, small, tolerance, whole=True, share=share)
    return None if found is None else box_at(found, _size(small), origin)


def locate_all(needle: Needle, image: Needle, origin: Tuple[int, int] = (0, 0), share: Optional[float] = None,
               tolerance: int = 0, limit: Optional[int] = None) -> List[Box]:
    """Every box :func:`locate` could answer, in the class's search order (the lowest first):
    :func:`tamblin.find_all_images` with ``whole=True``."""
    small, big = needle_image(needle), needle_image(image)
    size = _size(small)
    return [box_at(found, size, origin) for found in find_all_images(big, small, tolerance, limit=limit, whole=True,
                                                                     share=share)]


__all__ = ["Box", "Point", "Region", "needle_image", "box_at", "center", "rgb", "colour_of", "locate", "locate_all"]


if _library.has("tamblin_capture_region"):
    from .screen import capture_region, find_image_in_region, screen_pixel
    from .colours import colour_difference

    def _region(region: Optional[Region]) -> Region:
        if region is None:
            return 0, 0, 0, 0
        left, top, width, height = region
        return left, top, width, height

    def _capture(region: Optional[Region]) -> bytes:
        image = capture_region(*_region(region))
        if image_info(image).width == 0:
            error = _library.last_error("capture")
            raise error if isinstance(error, MemoryError) else OSError(*error.args)
        return image

    def screenshot(region: Optional[Region] = None) -> Any:
        """The screen, or ``region`` of it, as a height x width x 3 numpy array in OpenCV's layout
        (blue, green, red; the top row first); the image's bytes in the class's layout when numpy is
        missing. Raises OSError when the capture fails."""
        image = _capture(region)
        try:
            return to_array(image)
        except ImportError:
            return image

    def locate_on_screen(needle: Needle, region: Optional[Region] = None, share: Optional[float] = None,
                         tolerance: int = 0) -> Optional[Box]:
        """Where ``needle`` shows on the screen (within ``region``), or None: the class's
        find_image_in_region with ``whole=True``. Raises OSError when the capture fails."""
        small = needle_image(needle)
        left, top, width, height = _region(region)
        found = find_image_in_region(small, left, top, width, height, tolerance, whole=True, share=share)
        return None if found is None else box_at(found, _size(small), (left, top))

    def locate_all_on_screen(needle: Needle, region: Optional[Region] = None, share: Optional[float] = None,
                             tolerance: int = 0, limit: Optional[int] = None) -> List[Box]:
        """Every place ``needle`` shows on the screen (within ``region``), from one capture."""
        left, top, _, _ = _region(region)
        return locate_all(needle, _capture(region), (left, top), share, tolerance, limit)

    def locate_center_on_screen(needle: Needle, region: Optional[Region] = None, share: Optional[float] = None,
                                tolerance: int = 0) -> Optional[Point]:
        """The point to click on ``needle`` on the screen, or None."""
        box = locate_on_screen(needle, region, share, tolerance)
        return None if box is None else center(box)

    def pixel(x: int, y: int) -> RGB:
        """(red, green, blue) of screen point (x, y). Raises OSError when it cannot be read."""
        colour = screen_pixel(x, y)
        if colour == -1:
            raise OSError(f"the screen's pixel ({x}, {y}) cannot be read")
        return rgb(colour)

    def pixel_matches_colour(x: int, y: int, expected: RGB, tolerance: int = 0) -> bool:
        """Whether each of red, green and blue of screen point (x, y) lies within ``tolerance`` of
        ``expected`` (red, green, blue), as the class's find_colour compares."""
        colour, want = colour_of(pixel(x, y)), colour_of(expected)
        return all(colour_difference(colour, want, mode) <= tolerance for mode in (1, 2, 3))

    __all__ += ["screenshot", "locate_on_screen", "locate_all_on_screen", "locate_center_on_screen", "pixel",
                "pixel_matches_colour"]
