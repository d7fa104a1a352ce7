"""Images in and out of the package: numpy arrays both ways, and BMP files as `recognise` reads them."""

from __future__ import annotations

import random
import struct

import pytest

import tamblin
from conftest import ClassAnswers, random_image, stride

numpy = pytest.importorskip("numpy")


@pytest.mark.parametrize("channels", [3, 4])
@pytest.mark.parametrize("width,height", [(1, 1), (3, 2), (5, 7), (64, 3)])
def test_numpy_round_trip(rng: random.Random, channels: int, width: int, height: int) -> None:
    array = numpy.random.default_rng(width * height + channels).integers(0, 256, (height, width, channels), numpy.uint8)
    image = tamblin.from_array(array)
    assert tamblin.image_info(image) == (width, height, channels * 8, 58 + stride(width, channels) * height, channels)
    back = tamblin.to_array(image)
    assert back.dtype == numpy.uint8 and back.flags.writeable
    assert numpy.array_equal(back, array)
    # Top row first, BGR: the class reads array[y - 1, x - 1] as pixel (x, y).
    for _ in range(10):
        x, y = rng.randrange(1, width + 1), rng.randrange(1, height + 1)
        b, g, r = (int(v) for v in array[y - 1, x - 1, :3])
        assert tamblin.image_pixel(image, x, y) == r | g << 8 | b << 16
    # The numpy array itself is a bytes-like image too, searched without a copy.
    flat = numpy.frombuffer(image, numpy.uint8).copy()
    assert tamblin.find_image(flat, tamblin.from_array(array[-1:, :1])) == (1, height)


def test_numpy_array_of_a_capture_layout(rng: random.Random) -> None:
    image = random_image(rng, 7, 5, 3)
    array = tamblin.to_array(image)
    assert tamblin.from_array(array) == image  # padding zero, as the class writes it
    assert tamblin.from_array(array.tolist()) == image  # nested lists of bytes do as well


@pytest.mark.parametrize("bad", [
    numpy.zeros((2, 2), numpy.uint8),          # no channels
    numpy.zeros((2, 2, 2), numpy.uint8),       # two channels
    numpy.zeros((0, 2, 3), numpy.uint8),       # no rows
    numpy.full((2, 2, 3), 300, numpy.int32),   # not bytes
    numpy.full((2, 2, 3), 0.5),                # not integers
])
def test_from_array_refuses_other_shapes(bad) -> None:
    with pytest.raises(ValueError):
        tamblin.from_array(bad)


def test_to_array_refuses_what_holds_no_whole_image(rng: random.Random) -> None:
    image = random_image(rng, 4, 4, 3)
    for bad in [b"", image[:58], image[:-1]]:
        with pytest.raises(ValueError):
            tamblin.to_array(bad)


def standard_bmp(width: int, height: int, bits: int, pixels: bytes, top_down: bool, info_size: int = 40,
                 compression: int = 0, masks: bytes = b"") -> bytes:
    """A BMP as paint programs write it: a 40-byte (or longer) info header."""
    info = struct.pack("<IiiHHIIiiII", info_size, width, -height if top_down else height, 1, bits, compression,
                       len(pixels), 2835, 2835, 0, 0)
    info = (info + masks).ljust(info_size, b"\0")
    offset = 14 + info_size
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels


def test_load_image_converts_as_recognise_does(class_answers: ClassAnswers, rng: random.Random, tmp_path) -> None:
    files = []
    for bits in (24, 32):
        for top_down in (False, True):
            w, h = rng.randrange(1, 9), rng.randrange(1, 6)
            pixels = bytes(rng.randrange(256) for _ in range(stride(w, bits // 8) * h))
            files.append(standard_bmp(w, h, bits, pixels, top_down))
            files.append(standard_bmp(w, h, bits, pixels, top_down, info_size=124))
    masks = struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)
    files.append(standard_bmp(2, 2, 32, bytes(range(16)), False, compression=3, masks=masks))
    # Refused by both: 8 bits, compression, other masks, cut short, sides of 0, an OS/2 header.
    files.append(standard_bmp(4, 1, 8, bytes(4), False))
    files.append(standard_bmp(1, 1, 24, bytes(4), False, compression=1))
    files.append(standard_bmp(2, 2, 32, bytes(16), False, compression=3, masks=masks[::-1]))
    files.append(standard_bmp(3, 3, 24, bytes(20), False))
    files.append(standard_bmp(0, 3, 24, bytes(0), False))
    files.append(b"BM" + bytes(12) + struct.pack("<I", 12) + bytes(8))
    # The class's own layout is taken as it is.
    files.append(random_image(rng, 3, 3, 4))
    commands, mine = [], []
    for index, data in enumerate(files):
        path = tmp_path / f"{index}.bmp"
        path.write_bytes(data)
        commands.append(f"bmp {path} {path}.class")
        try:
            mine.append(("ok", tamblin.load_image(path)))
        except ValueError as error:
            mine.append(("error", str(error)))
    for index, (answer, (kind, result)) in enumerate(zip(class_answers.ask(commands), mine)):
        if answer == "ok":
            assert kind == "ok", (index, result)
            assert result == (tmp_path / f"{index}.bmp.class").read_bytes()
        else:
            assert kind == "error", index
            assert answer.startswith("error ") and answer[6:] in result, (answer, result)


def test_load_image_refuses_what_is_no_bmp(tmp_path) -> None:
    (tmp_path / "text.bmp").write_bytes(b"hello, world")
    with pytest.raises(ValueError, match="not a BMP"):
        tamblin.load_image(tmp_path / "text.bmp")
    with pytest.raises(OSError):
        tamblin.load_image(tmp_path / "missing.bmp")
