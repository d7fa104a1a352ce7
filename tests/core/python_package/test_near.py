"""Near matches through the package (find_image / find_all_images with misses or share, count_misses):
the table of tests/core/tool/near_cases.py through the package and through `recognise` on the same
files, both answering as the table says; then against a plain reference written here, and the
refusals."""

from __future__ import annotations

import math
import os
import random
import subprocess
import sys
from pathlib import Path
from typing import Dict, List, Optional, Tuple

import pytest

import tamblin
from conftest import random_image

SOURCE = Path(os.environ.get("TAMBLIN_SOURCE_DIR", "."))
sys.path.insert(0, str(SOURCE / "tests" / "core" / "tool"))
from near_cases import CASES, files  # noqa: E402

RECOGNISE = Path(os.environ.get("TAMBLIN_CLASS_ANSWERS", ".")).parents[3] / "tools" / "recognise"
# Under the sanitizers the interpreter has their runtime preloaded; the tool has its own.
ENVIRONMENT = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


@pytest.fixture(scope="module")
def folder(tmp_path_factory: pytest.TempPathFactory) -> Path:
    here = tmp_path_factory.mktemp("near")
    for name, data in files().items():
        (here / name).write_bytes(data)
    return here


def package_lines(folder: Path, big: str, small: str, options: List[str]) -> List[str]:
    """What `recognise find-image BIG SMALL --whole OPTIONS` prints, asked of the package."""
    search: Dict[str, object] = {}
    tolerance, start, limit, every, count = 0, None, None, False, False
    given = iter(options)
    for option in given:
        if option == "--all":
            every = True
        elif option == "--count-misses":
            count = True
        elif option == "--misses":
            search["misses"] = int(next(given))
        elif option == "--share":
            search["share"] = float(next(given))
        elif option == "--transparent":
            search["transparent"] = int(next(given), 16)
        elif option == "--tolerance":
            tolerance = int(next(given))
        elif option == "--start":
            start = tuple(int(v) for v in next(given).split(","))
        elif option == "--limit":
            limit, every = int(next(given)), True
        else:
            raise AssertionError(f"no package counterpart of {option}")
    big_image, small_image = tamblin.load_image(folder / big), tamblin.load_image(folder / small)
    if every:
        points = tamblin.find_all_images(big_image, small_image, tolerance, start, limit, whole=True, **search)
    else:
        found = tamblin.find_image(big_image, small_image, tolerance, start, whole=True, **search)
        points = [found] if found else []
    transparent = search.get("transparent")
    lines = [f"{x} {y}" + (f" {tamblin.count_misses(big_image, small_image, (x, y), tolerance, transparent)}"
                           if count else "") for x, y in points]
    return lines or ["-1 -1" + (" -1" if count else "")]


@pytest.mark.parametrize("big,small,options,lines,status", CASES,
                         ids=[f"{c[1]} {' '.join(c[2])}" for c in CASES])
def test_the_table_alike(folder: Path, big: str, small: str, options: List[str], lines: List[str],
                         status: object) -> None:
    tool = subprocess.run([str(RECOGNISE), "find-image", str(folder / big), str(folder / small), "--whole", *options],
                          capture_output=True, text=True, env=ENVIRONMENT, timeout=60)
    assert (tool.stdout.splitlines(), tool.returncode) == (lines, 1 if lines[0].startswith("-1 -1") else 0), tool.stderr
    if status != "tool":
        assert package_lines(folder, big, small, options) == lines


def reference(big: bytes, small: bytes, misses: int, tolerance: int, transparent: Optional[int],
              start: Optional[Tuple[int, int]]) -> Tuple[Optional[Tuple[int, int]], Dict[Tuple[int, int], int]]:
    """The definition, pixel by pixel: the first candidate after start with at most `misses` failing
    pixels, and every candidate's failing pixels."""
    W, H, _, _, B = tamblin.image_info(big)
    w, h, _, _, b = tamblin.image_info(small)
    counts: Dict[Tuple[int, int], int] = {}
    if not W or not w or w > W or h > H:
        return None, counts

    def colour_bytes(image: bytes, width: int, height: int, bpp: int, x: int, y: int) -> bytes:
        at = 58 + (width * bpp + 3) // 4 * 4 * (height - y) + bpp * (x - 1)
        return image[at:at + 3]

    key = None if transparent is None else bytes(((transparent >> 16) & 255, (transparent >> 8) & 255, transparent & 255))
    limit = max(tolerance, 0)
    first = None
    for Y in range(H, h - 1, -1):
        for X in range(1, W - w + 2):
            failing = 0
            for y in range(1, h + 1):
                for x in range(1, w + 1):
                    s = colour_bytes(small, w, h, b, x, y)
                    if key != s and not all(abs(p - q) <= limit
                                            for p, q in zip(s, colour_bytes(big, W, H, B, X + x - 1, Y - h + y))):
                        failing += 1
            counts[(X, Y)] = failing
            after = not start or start[0] < 1 or start[1] < 1 or Y < start[1] or (Y == start[1] and X > start[0])
            if first is None and after and failing <= misses:
                first = (X, Y)
    return first, counts


def cut(image: bytes, left: int, top: int, width: int, height: int) -> List[List[int]]:
    return [[tamblin.image_pixel(image, left + x, top + y) for x in range(width)] for y in range(height)]


@pytest.mark.parametrize("big_bpp", [3, 4])
def test_against_the_definition(rng: random.Random, big_bpp: int) -> None:
    for _ in range(10):
        W, H = rng.randrange(2, 30), rng.randrange(2, 10)
        big = random_image(rng, W, H, big_bpp, palette=4)
        w, h = rng.randrange(1, min(W, 4) + 1), rng.randrange(1, min(H, 3) + 1)
        picture = cut(big, rng.randrange(1, W - w + 2), rng.randrange(1, H - h + 2), w, h)
        for _ in range(rng.randrange(0, 3)):
            picture[rng.randrange(h)][rng.randrange(w)] = 0x00ABCDEF
        small = tamblin.from_pixels(w, h, b"".join(bytes(((c >> 16) & 255, (c >> 8) & 255, c & 255, 0))
                                                   for row in reversed(picture) for c in row), 32)
        tolerance = rng.choice([0, 0, 5])
        transparent = rng.choice([None, None, picture[0][0]])
        compared = sum(1 for row in picture for c in row if c != transparent)
        for misses in {0, 1, rng.randrange(0, w * h + 1), w * h}:
            start = rng.choice([None, (rng.randrange(0, W + 1), rng.randrange(0, H + 1))])
            expected, counts = reference(big, small, misses, tolerance, transparent, start)
            assert tamblin.find_image(big, small, tolerance, start, whole=True, transparent=transparent,
                                      misses=misses) == expected
            for point in list(counts)[:6] + ([expected] if expected else []):
                assert tamblin.count_misses(big, small, point, tolerance, transparent) == counts[point]
        share = rng.choice([1.0, 0.9, 0.5, 0.01])
        misses = math.floor((1 - share) * compared + 0.0000001)
        assert tamblin.find_all_images(big, small, tolerance, whole=True, transparent=transparent, share=share) == \
            tamblin.find_all_images(big, small, tolerance, whole=True, transparent=transparent, misses=misses)


def test_refusals(folder: Path) -> None:
    big, small = tamblin.load_image(folder / "big24.bmp"), tamblin.load_image(folder / "needle.bmp")
    for search in (tamblin.find_image, tamblin.find_all_images):
        for wrong in ({"misses": 1}, {"share": 0.9}):
            with pytest.raises(ValueError, match="needs whole=True"):
                search(big, small, **wrong)
        with pytest.raises(ValueError, match="exclude each other"):
            search(big, small, whole=True, misses=1, share=0.5)
        for share in (0, -0.5, 1.5, float("nan")):
            with pytest.raises(ValueError, match="share"):
                search(big, small, whole=True, share=share)
        with pytest.raises(ValueError, match="misses"):
            search(big, small, whole=True, misses=-1)
        with pytest.raises(TypeError, match="share"):
            search(big, small, whole=True, share="0.9")
        with pytest.raises(ValueError, match="32 bits"):
            search(big, small, whole=True, misses=2**31)
    assert tamblin.count_misses(big, small, (15, 13)) == 2
    for point in [(0, 13), (22, 13), (15, 2), (15, 15)]:
        with pytest.raises(ValueError, match="count_misses"):
            tamblin.count_misses(big, small, point)
    with pytest.raises(TypeError):
        tamblin.count_misses(big, small, None)  # type: ignore[arg-type]
