"""tamblin.easy: boxes on the screen from the class's answers, checked against the pixels they
cover in a picture standing in for the screen, its top-left pixel at an origin on the screen."""

from __future__ import annotations

import random
import sys
import types
from pathlib import Path
from typing import List

import numpy
import pytest

import tamblin
from tamblin.easy import Box, Point, box_at, center, colour_of, locate, locate_all, needle_image, rgb


@pytest.fixture(scope="module")
def screen() -> numpy.ndarray:
    # Random bytes: every needle cut from it lies in one place only.
    rng = random.Random(7)
    return numpy.array(bytearray(rng.randrange(256) for _ in range(30 * 40 * 3)), dtype=numpy.uint8).reshape(30, 40, 3)


def covered(screen: numpy.ndarray, box: Box, origin) -> numpy.ndarray:
    left, top = box.left - origin[0], box.top - origin[1]
    return screen[top: top + box.height, left: left + box.width]


@pytest.mark.parametrize("origin", [(0, 0), (100, 50), (-1920, 7)])
@pytest.mark.parametrize("left, top, width, height", [
    (0, 0, 1, 1), (0, 0, 5, 4), (35, 26, 5, 4), (39, 29, 1, 1), (12, 9, 7, 3), (3, 0, 1, 30), (0, 0, 40, 30),
])
def test_the_box_covers_the_needle_on_the_screen(screen, origin, left, top, width, height) -> None:
    needle = screen[top: top + height, left: left + width]
    big = tamblin.from_array(screen)
    box = locate(needle, big, origin)
    assert box == Box(origin[0] + left, origin[1] + top, width, height)
    assert (covered(screen, box, origin) == needle).all()
    # The class's own answer, turned by box_at: the pixel under the needle's bottom-left, from 1.
    found = tamblin.find_image(big, tamblin.from_array(needle), whole=True)
    assert found == (left + 1, top + height)
    assert box_at(found, (width, height), origin) == box


def test_every_box_in_the_class_order() -> None:
    screen = numpy.full((20, 30, 3), 0x40, dtype=numpy.uint8)
    needle = numpy.arange(2 * 3 * 3, dtype=numpy.uint8).reshape(2, 3, 3)
    places = [(2, 1), (20, 1), (9, 15), (26, 18)]
    for left, top in places:
        screen[top: top + 2, left: left + 3] = needle
    boxes = locate_all(needle, screen, (1000, 500))
    # Stored order: the lowest bottom row first, then the leftmost.
    expected: List[Box] = [Box(1000 + left, 500 + top, 3, 2) for left, top in
                           sorted(places, key=lambda p: (-(p[1] + 2), p[0]))]
    assert boxes == expected
    assert locate_all(needle, screen, (1000, 500), limit=2) == expected[:2]
    assert locate(needle, screen, (1000, 500)) == expected[0]


def test_near_matches_by_share_and_tolerance(screen) -> None:
    needle = screen[5:15, 10:20].copy()  # 100 pixels
    needle[0, 0] = 255 - needle[0, 0]
    assert locate(needle, screen) is None
    assert locate(needle, screen, share=0.99) == Box(10, 5, 10, 10)
    assert locate(needle, screen, share=1.0) is None
    noisy = screen[5:15, 10:20].astype(int)
    noisy = numpy.where(noisy < 128, noisy + 3, noisy - 3).astype(numpy.uint8)
    assert locate(noisy, screen, tolerance=2) is None
    assert locate(noisy, screen, tolerance=3) == Box(10, 5, 10, 10)


def test_a_needle_as_a_path_bytes_or_an_array(screen, tmp_path) -> None:
    cut = screen[20:23, 30:34]
    image = tamblin.from_array(cut)
    path = tmp_path / "needle.bmp"
    path.write_bytes(image)
    with_fourth = numpy.concatenate([cut, numpy.full((3, 4, 1), 9, dtype=numpy.uint8)], axis=2)
    for needle in [str(path), path, image, bytearray(image), memoryview(image), cut, with_fourth,
                   numpy.frombuffer(image, dtype=numpy.uint8)]:
        assert locate(needle, screen, (1, 2)) == Box(31, 22, 4, 3), type(needle)
    with pytest.raises(ValueError):
        needle_image(b"not a picture")
    with pytest.raises(FileNotFoundError):
        needle_image(str(tmp_path / "missing.png"))


def test_centres_and_colours() -> None:
    for box, point in [(Box(10, 20, 5, 4), (12, 22)), (Box(0, 0, 1, 1), (0, 0)), (Box(-5, 3, 2, 3), (-4, 4))]:
        assert center(box) == Point(*point)
    for colour, red_green_blue in [(0x000000FF, (255, 0, 0)), (0x00563412, (0x12, 0x34, 0x56)),
                                   (0x00FFFFFF, (255, 255, 255))]:
        assert rgb(colour) == red_green_blue and colour_of(red_green_blue) == colour
        assert tamblin.image_pixel(tamblin.from_pixels(1, 1, bytes(reversed(red_green_blue)) + bytes(1)), 1, 1) == colour
    for wrong in [(256, 0, 0), (0, -1, 0)]:
        with pytest.raises(ValueError):
            colour_of(wrong)


def test_the_screen_words_only_where_there_is_a_screen() -> None:
    for name in ["locate_on_screen", "locate_all_on_screen", "locate_center_on_screen", "pixel",
                 "pixel_matches_colour", "screenshot"]:
        assert not hasattr(tamblin.easy, name) and not hasattr(tamblin, name)
    assert tamblin.Box is Box and "locate" in tamblin.easy.__all__


@pytest.fixture
def on_windows(screen, monkeypatch):
    """tamblin.easy loaded afresh as on Windows, over a stand-in for the screen functions that
    captures from ``screen`` (its top-left pixel at screen point (0, 0)) as the class does: a
    width or height of 0 reaching the edge, the find-in search that capture searched."""
    from tamblin import _library, screen as screen_module

    def capture_region(x=0, y=0, width=0, height=0):
        width = width or screen.shape[1] - x
        height = height or screen.shape[0] - y
        if not (0 <= x < screen.shape[1] and 0 <= y < screen.shape[0] and 0 < width and 0 < height):
            return bytes(58)
        return tamblin.from_array(screen[y: y + height, x: x + width])

    def find_image_in_region(small, x=0, y=0, width=0, height=0, tolerance=0, start=None, window=None, whole=False,
                             transparent=None, misses=None, share=None):
        return tamblin.find_image(capture_region(x, y, width, height), small, tolerance, start, whole, transparent,
                                  misses, share)

    def screen_pixel(x, y, window=None, client_coordinates=False):
        return tamblin.image_pixel(tamblin.from_array(screen), x + 1, y + 1)

    monkeypatch.setattr(_library, "has", lambda name: True)
    monkeypatch.setattr(_library, "last_error", lambda what: OSError(f"{what}: failed"))
    for name, fake in [("capture_region", capture_region), ("find_image_in_region", find_image_in_region),
                       ("screen_pixel", screen_pixel)]:
        monkeypatch.setattr(screen_module, name, fake)
    # A second copy of the module, made while the screen functions are there.
    module = types.ModuleType("tamblin._easy_on_windows")
    module.__package__ = "tamblin"
    module.__file__ = tamblin.easy.__file__
    monkeypatch.setitem(sys.modules, module.__name__, module)
    source = Path(module.__file__).read_text(encoding="utf-8")
    exec(compile(source, module.__file__, "exec"), module.__dict__)
    return module


def test_the_screen_words_in_screen_terms(screen, on_windows) -> None:
    easy = on_windows
    needle = screen[12:16, 20:25]
    for region in [None, (0, 0, 0, 0), (3, 4, 0, 0), (20, 12, 5, 4), (15, 10, 12, 9)]:
        assert easy.locate_on_screen(needle, region) == Box(20, 12, 5, 4), region
        assert easy.locate_all_on_screen(needle, region) == [Box(20, 12, 5, 4)], region
        assert easy.locate_center_on_screen(needle, region) == Point(22, 14), region
    assert easy.locate_on_screen(needle, (21, 12, 5, 4)) is None
    assert easy.locate_center_on_screen(needle, (0, 0, 10, 10)) is None
    assert easy.screenshot((20, 12, 5, 4)).tolist() == needle.tolist()
    assert easy.screenshot().shape == screen.shape
    with pytest.raises(OSError):
        easy.screenshot((50, 0, 5, 5))
    blue, green, red = (int(v) for v in screen[7, 9])
    assert easy.pixel(9, 7) == (red, green, blue)
    assert easy.pixel_matches_colour(9, 7, (red, green, blue))
    nudged = (min(red + 2, 255) if red < 253 else red - 2, green, blue)
    assert not easy.pixel_matches_colour(9, 7, nudged, tolerance=1)
    assert easy.pixel_matches_colour(9, 7, nudged, tolerance=2)
