"""The package and `recognise` read image files with the library's one reader and prepare needles
the same way: the same files and options through both give the same answers, refusals included."""

from __future__ import annotations

import os
import struct
import subprocess
import sys
import zlib
from pathlib import Path
from typing import List, Optional

import pytest

import tamblin

sys.path.insert(0, str(Path(os.environ.get("TAMBLIN_SOURCE_DIR", ".")) / "tests" / "core" / "png_files"))
from png_writer import png, raw_png  # noqa: E402

RECOGNISE = Path(os.environ.get("TAMBLIN_CLASS_ANSWERS", ".")).parents[3] / "tools" / "recognise"
# Under the sanitizers the interpreter has their runtime preloaded; the tool has its own.
ENVIRONMENT = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


def recognise(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run([str(RECOGNISE), *args], capture_output=True, text=True, env=ENVIRONMENT, timeout=60)


def bmp(rows: List[List[tuple]], bits: int = 24, top_down: bool = False) -> bytes:
    """A standard BMP (40-byte header) of rows of (r, g, b) or (r, g, b, a), top row first."""
    height, width = len(rows), len(rows[0])
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    stored = rows if top_down else rows[::-1]
    block = b"".join(b"".join(bytes((p[2], p[1], p[0]) + ((p[3] if len(p) > 3 else 255),) * (step - 3)) for p in row)
                     + bytes(stride - width * step) for row in stored)
    header = b"BM" + struct.pack("<IHHI", 54 + len(block), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, 0, len(block), 0, 0, 0, 0)
    return header + info + block


PICTURE = [[(x * 20, y * 30, 100 + x + y) for x in range(7)] for y in range(5)]
NEEDLE = [[PICTURE[1 + y][2 + x] + (255,) for x in range(3)] for y in range(2)]
NEEDLE[0][0] = (1, 2, 3, 0)  # a wrong colour under alpha 0: left out of a needle
NEEDLE[1][2] = (9, 9, 9, 0)

FILES = {
    "alpha-needle.png": png(NEEDLE, 8, 6),
    "rgb16.png": png([[(65535, 0, 4000), (1, 2, 3)], [(300, 60000, 0), (9, 9, 9)]], 16, 2),
    "palette4-interlaced.png": png([[((x + y) % 3,) for x in range(5)] for y in range(4)], 4, 3,
                                   palette=[(1, 2, 3), (4, 5, 6), (7, 8, 9)], interlace=1),
    "palette-short.png": png([[(0,), (7,)], [(3,), (0,)]], 4, 3, palette=[(200, 100, 50)]),
    "grey2-interlaced.png": png([[((x + y) % 4,) for x in range(9)] for y in range(5)], 2, 0, interlace=1),
    "grey-alpha16.png": png([[(0, 65535), (25700, 0)], [(51400, 65535), (0, 65535)]], 16, 4),
    "top-down.bmp": bmp([[(1, 2, 3), (4, 5, 6), (7, 8, 9)], [(10, 11, 12), (13, 14, 15), (16, 17, 18)]],
                        top_down=True),
    "thirty-two.bmp": bmp([[(1, 2, 3, 4), (5, 6, 7, 8)]], bits=32),
}

REFUSED = {
    "huge-claim.png": raw_png(65535, 65535, 8, 6, zlib.compress(b"\0" * 100)),
    "lying-size.png": raw_png(4000, 4000, 8, 6, zlib.compress(b"\0" * 100)),
    "cut-short.png": png([[(1, 2, 3)]], 8, 2)[:45],
    "no-iend.png": png([[(1, 2, 3)]], 8, 2)[:-12],
    "eight-bit.bmp": bmp([[(1, 2, 3)]])[:28] + struct.pack("<H", 8) + bmp([[(1, 2, 3)]])[30:],
    "bmp-cut-short.bmp": bmp([[(1, 2, 3)] * 9] * 9)[:80],
}


@pytest.fixture(scope="module")
def folder(tmp_path_factory: pytest.TempPathFactory) -> Path:
    here = tmp_path_factory.mktemp("files")
    for name, data in {**FILES, **REFUSED}.items():
        (here / name).write_bytes(data)
    numpy = pytest.importorskip("numpy")
    big = tamblin.from_array(numpy.array([[p[::-1] for p in row] for row in PICTURE], dtype="uint8"))
    (here / "big.bmp").write_bytes(big)
    return here


@pytest.mark.parametrize("name", sorted(FILES))
def test_every_pixel_the_same(folder: Path, name: str) -> None:
    image = tamblin.load_image(folder / name)
    info = recognise("info", str(folder / name))
    assert info.returncode == 0, info.stderr
    assert tuple(int(v) for v in info.stdout.split()) == tuple(tamblin.image_info(image))
    width, height = tamblin.image_info(image)[:2]
    for y in range(1, height + 1):
        for x in range(1, width + 1):
            shown = recognise("pixel", str(folder / name), str(x), str(y)).stdout.strip()
            assert tamblin.image_pixel(image, x, y) == int(shown, 16), (name, x, y)


@pytest.mark.parametrize("name", sorted(REFUSED))
def test_refused_alike(folder: Path, name: str) -> None:
    tool = recognise("info", str(folder / name))
    assert tool.returncode == 2 and tool.stdout == "" and len(tool.stderr.splitlines()) == 1, tool
    with pytest.raises(ValueError) as refused:
        tamblin.load_image(folder / name)
    # The same reason, word for word, after the file's name (the tool adds how to get round it).
    assert tool.stderr.split(": ", 2)[2].startswith(str(refused.value).split(": ", 1)[1])


@pytest.mark.parametrize("options,transparent", [([], None), (["--transparent", "0x00ABCDEF"], 0x00ABCDEF),
                                                 (["--transparent", "0x0000A02A"], 0x0000A02A),
                                                 (["--tolerance", "40"], None)])
def test_needle_searches_alike(folder: Path, options: List[str], transparent: Optional[int]) -> None:
    tolerance = int(options[1]) if options[:1] == ["--tolerance"] else 0
    big = tamblin.load_image(folder / "big.bmp")
    small = tamblin.load_image(folder / "alpha-needle.png")
    tool = recognise("find-image", str(folder / "big.bmp"), str(folder / "alpha-needle.png"), "--whole", "--all",
                     *options)
    assert tool.returncode in (0, 1), tool.stderr
    shown = [tuple(int(v) for v in line.split()) for line in tool.stdout.splitlines() if line != "-1 -1"]
    assert shown == tamblin.find_all_images(big, small, tolerance, whole=True, transparent=transparent)
    assert shown[:1] == [p for p in [tamblin.find_image(big, small, tolerance, whole=True, transparent=transparent)]
                         if p is not None]


def test_a_big_image_keeps_its_pixels(folder: Path) -> None:
    # Pixels of alpha 0 are left out of a needle, never repainted in an image searched in.
    image = tamblin.load_image(folder / "alpha-needle.png")
    assert tamblin.image_pixel(image, 1, 1) == 0x00030201
    shown = recognise("pixel", str(folder / "alpha-needle.png"), "1", "1").stdout.strip()
    assert int(shown, 16) == 0x00030201
    assert tamblin.find_colour(image, 0x00030201) == (1, 1)


def test_pixel_limit(folder: Path) -> None:
    # A 1-bit picture packs 8 pixels a byte: a small file may claim half a gigapixel honestly.
    squeeze = zlib.compressobj(9)
    line = b"\0" + bytes(23170 // 8 + 1)
    data = raw_png(23170, 23170, 1, 0, b"".join(squeeze.compress(line) for _ in range(23170)) + squeeze.flush())
    assert len(data) < 100_000
    with pytest.raises(ValueError, match="above the limit of 67108864 pixels"):
        tamblin.decode_image(data)
    small = png([[(1, 2, 3)] * 4] * 2, 8, 2)
    assert tamblin.image_info(tamblin.decode_image(small, max_pixels=8)).width == 4
    with pytest.raises(ValueError, match="limit of 7 pixels"):
        tamblin.decode_image(small, max_pixels=7)
    with pytest.raises(ValueError):
        tamblin.decode_image(small, max_pixels=0)
    with pytest.raises(ValueError, match="not a BMP or PNG"):
        tamblin.decode_image(b"plain text, not an image")
