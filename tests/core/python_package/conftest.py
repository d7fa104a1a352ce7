"""Fixtures of the Python package's tests: the class's answers, and seeded random images."""

from __future__ import annotations

import os
import random
import struct
import subprocess
from pathlib import Path
from typing import List

import pytest


class ClassAnswers:
    """The class's answers through the native class_answers program, many commands per run."""

    def __init__(self, program: str, folder: Path) -> None:
        self.program = program
        self.folder = folder
        self.count = 0

    def file(self, data: bytes) -> str:
        self.count += 1
        path = self.folder / f"f{self.count}.bin"
        path.write_bytes(bytes(data))
        return str(path)

    def ask(self, commands: List[str]) -> List[str]:
        # Under the sanitizers the interpreter has their runtime preloaded; the program has its own.
        environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        result = subprocess.run([self.program], input="\n".join(commands) + "\n", capture_output=True, text=True,
                                check=True, env=environment)
        answers = result.stdout.splitlines()
        assert len(answers) == len(commands)
        return answers


@pytest.fixture(scope="session")
def class_answers(tmp_path_factory: pytest.TempPathFactory) -> ClassAnswers:
    program = os.environ.get("TAMBLIN_CLASS_ANSWERS")
    if not program:
        pytest.fail("TAMBLIN_CLASS_ANSWERS must name the class_answers program (run through ctest)")
    return ClassAnswers(program, tmp_path_factory.mktemp("class"))


def stride(width: int, bytes_per_pixel: int) -> int:
    return (width * bytes_per_pixel + 3) // 4 * 4


def image_bytes(width: int, height: int, bytes_per_pixel: int, block: bytes) -> bytes:
    """The class's layout written out field by field, independently of the package."""
    header = b"BM" + struct.pack("<III", 58 + len(block), 0, 58)
    info = struct.pack("<IiiHHII", 44, width, height, 1, bytes_per_pixel * 8, 0, len(block)) + bytes(20)
    return header + info + block


def random_image(rng: random.Random, width: int, height: int, bytes_per_pixel: int, palette: int = 256) -> bytes:
    """A random picture; a small palette makes repeats, and so many hits, likely."""
    colours = [bytes(rng.randrange(256) for _ in range(bytes_per_pixel)) for _ in range(palette)]
    row_padding = bytes(stride(width, bytes_per_pixel) - width * bytes_per_pixel)
    rows = []
    for _ in range(height):
        rows.append(b"".join(rng.choice(colours) for _ in range(width)) + row_padding)
    return image_bytes(width, height, bytes_per_pixel, b"".join(rows))


def cut(image: bytes, left: int, top: int, width: int, height: int) -> bytes:
    """The part of a picture at (left, top) from 1, as an image of its own."""
    w, h = struct.unpack_from("<ii", image, 18)
    bpp = struct.unpack_from("<H", image, 28)[0] // 8
    s = stride(w, bpp)
    rows = []
    for row in range(top + height - 1, top - 1, -1):  # bottom-up
        at = 58 + s * (h - row) + bpp * (left - 1)
        rows.append(image[at:at + width * bpp] + bytes(stride(width, bpp) - width * bpp))
    return image_bytes(width, height, bpp, b"".join(rows))


@pytest.fixture
def rng(request: pytest.FixtureRequest) -> random.Random:
    # One seed per test, printed on failure through the test's name.
    return random.Random(request.node.name)
