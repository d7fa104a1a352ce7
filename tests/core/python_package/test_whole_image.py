"""The whole-image search through the package (find_image / find_all_images with whole=True) and PNG
files in load_image: against a plain reference written here, and against `recognise`'s PNG reader."""

from __future__ import annotations

import os
import random
import subprocess
import sys
import zlib
from pathlib import Path
from typing import List, Optional, Tuple

import pytest

import tamblin
from conftest import random_image

sys.path.insert(0, str(Path(os.environ.get("TAMBLIN_SOURCE_DIR", ".")) / "tests" / "core" / "png_files"))
from png_writer import png, raw_png  # noqa: E402


def reference(big: bytes, small: bytes, tolerance: int, transparent: Optional[int],
              start: Optional[Tuple[int, int]]) -> Optional[Tuple[int, int]]:
    """The definition, pixel by pixel."""
    W, H, _, _, B = tamblin.image_info(big)
    w, h, _, _, b = tamblin.image_info(small)
    if not W or not w or w > W or h > H:
        return None
    limit = max(tolerance, 0)

    def colour_bytes(image: bytes, width: int, height: int, bpp: int, x: int, y: int) -> bytes:
        at = 58 + (width * bpp + 3) // 4 * 4 * (height - y) + bpp * (x - 1)
        return image[at:at + 3]

    key = None if transparent is None else bytes(((transparent >> 16) & 255, (transparent >> 8) & 255, transparent & 255))
    for Y in range(H, h - 1, -1):
        for X in range(1, W - w + 2):
            if start and start[0] >= 1 and start[1] >= 1 and not (Y < start[1] or (Y == start[1] and X > start[0])):
                continue
            if all(key == s or all(abs(p - q) <= limit for p, q in zip(s, colour_bytes(big, W, H, B, X + x - 1, Y - h + y)))
                   for y in range(1, h + 1) for x in range(1, w + 1)
                   for s in [colour_bytes(small, w, h, b, x, y)]):
                return (X, Y)
    return None


def cut(image: bytes, left: int, top: int, width: int, height: int, bpp: int) -> bytes:
    W, H, _, _, B = tamblin.image_info(image)
    rows = []
    for y in range(top + height - 1, top - 1, -1):
        at = 58 + (W * B + 3) // 4 * 4 * (H - y) + B * (left - 1)
        row = b"".join(image[at + B * i:at + B * i + 3] + (b"\x7f" if bpp == 4 else b"") for i in range(width))
        rows.append(row + bytes((width * bpp + 3) // 4 * 4 - width * bpp))
    block = b"".join(rows)
    import struct
    return (b"BM" + struct.pack("<IHHI", 58 + len(block), 0, 0, 58) +
            struct.pack("<IiiHHIIiiII", 44, width, height, 1, bpp * 8, 0, len(block), 0, 0, 0, 0) + bytes(4) + block)


@pytest.mark.parametrize("big_bpp,small_bpp", [(3, 3), (3, 4), (4, 3), (4, 4)])
def test_against_the_definition(rng: random.Random, big_bpp: int, small_bpp: int) -> None:
    for _ in range(12):
        W, H = rng.randrange(1, 40), rng.randrange(1, 12)
        big = random_image(rng, W, H, big_bpp, palette=3)
        w, h = rng.randrange(1, min(W, 4) + 1), rng.randrange(1, min(H, 3) + 1)
        small = cut(big, rng.randrange(1, W - w + 2), rng.randrange(1, H - h + 2), w, h, small_bpp)
        tolerance = rng.choice([0, 0, 3, 300])
        transparent = rng.choice([None, tamblin.image_pixel(small, 1, 1)])
        for start in [None, (rng.randrange(-1, W + 2), rng.randrange(-1, H + 2))]:
            expected = reference(big, small, tolerance, transparent, start)
            assert tamblin.find_image(big, small, tolerance, start, whole=True, transparent=transparent) == expected
        walk, start = [], None
        while len(walk) < 5:
            start = reference(big, small, tolerance, transparent, start)
            if start is None:
                break
            walk.append(start)
        assert tamblin.find_all_images(big, small, tolerance, limit=5, whole=True, transparent=transparent) == walk


def test_png_needle_with_alpha(tmp_path: Path) -> None:
    picture = [[(x * 20, y * 30, 100) for x in range(12)] for y in range(8)]
    big = tamblin.from_array(__import__("numpy").array([[p[::-1] for p in row] for row in picture], dtype="uint8"))
    needle = [[picture[2 + y][5 + x] + (255,) for x in range(4)] for y in range(3)]
    needle[0][0] = (1, 2, 3, 0)  # a wrong colour, left out
    path = tmp_path / "needle.png"
    path.write_bytes(png(needle, 8, 6))
    small = tamblin.load_image(path)
    assert small.transparent is not None and tamblin.image_info(small).bits_per_pixel == 32
    assert tamblin.find_image(big, small, whole=True) == (6, 5)
    assert tamblin.find_all_images(big, small, whole=True) == [(6, 5)]
    # A colour of one's own leaves out both the pixels of alpha 0 and those of that colour.
    assert tamblin.find_image(big, small, whole=True, transparent=0x00ABCDEF) == (6, 5)
    # As a big image it keeps its pixels as they are.
    assert tamblin.image_pixel(small, 1, 1) == 0x00030201


def test_png_reads_as_recognise_does(tmp_path: Path) -> None:
    # The build tree of class_answers (tests/core/python_package) holds the tool too.
    recognise = Path(os.environ["TAMBLIN_CLASS_ANSWERS"]).parents[3] / "tools" / "recognise"
    # Under the sanitizers the interpreter has their runtime preloaded; the tool has its own.
    environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    files = {
        "rgb16.png": png([[(65535, 0, 4000), (1, 2, 3)], [(300, 60000, 0), (9, 9, 9)]], 16, 2),
        "palette4.png": png([[(0,), (1,), (2,)], [(2,), (1,), (0,)]], 4, 3, palette=[(1, 2, 3), (4, 5, 6), (7, 8, 9)]),
        "grey2-interlaced.png": png([[((x + y) % 4,) for x in range(9)] for y in range(5)], 2, 0, interlace=1),
        "grey-alpha.png": png([[(10, 255), (20, 128)]], 8, 4),
    }
    for name, data in files.items():
        path = tmp_path / name
        path.write_bytes(data)
        image = tamblin.load_image(path)
        width, height = tamblin.image_info(image)[:2]
        for x in range(1, width + 1):
            for y in range(1, height + 1):
                shown = subprocess.run([str(recognise), "pixel", str(path), str(x), str(y)], capture_output=True,
                                       text=True, env=environment).stdout.strip()
                assert tamblin.image_pixel(image, x, y) == int(shown, 16), (name, x, y)


@pytest.mark.parametrize("case", ["huge-claim", "too-wide", "cut-short"])
def test_hostile_png(tmp_path: Path, case: str) -> None:
    data, mentions = {
        "huge-claim": (raw_png(65535, 65535, 8, 6, zlib.compress(b"\0" * 100)), "limit"),
        "too-wide": (raw_png(70000, 1, 8, 2, b"x"), "65535"),
        "cut-short": (png([[(1, 2, 3)]], 8, 2)[:45], "cut short|more than the file|no image data"),
    }[case]
    path = tmp_path / "bad.png"
    path.write_bytes(data)
    with pytest.raises(ValueError, match=mentions):
        tamblin.load_image(path)


def test_zlib_bomb_inflates_no_further_than_the_image(tmp_path: Path) -> None:
    bomb = zlib.compressobj(9)
    stream = b"".join(bomb.compress(b"\0" * (1 << 20)) for _ in range(512)) + bomb.flush()  # 512 MB of zeros
    path = tmp_path / "bomb.png"
    path.write_bytes(raw_png(64, 64, 8, 6, stream))
    with pytest.raises(ValueError, match="cannot be decoded"):
        tamblin.load_image(path)


def test_bad_arguments(rng: random.Random) -> None:
    big = random_image(rng, 5, 5, 3)
    with pytest.raises(ValueError):
        tamblin.find_image(big, big, transparent=0)
    with pytest.raises(TypeError):
        tamblin.find_image(big, big, whole=True, transparent="red")
    assert tamblin.find_image(big, b"", whole=True) is None
    assert tamblin.find_image(b"\0" * 10, big, whole=True) is None
