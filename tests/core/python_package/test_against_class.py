"""Every portable function of the package against the class's answers on the same inputs."""

from __future__ import annotations

import random

import pytest

import tamblin
from conftest import ClassAnswers, cut, random_image

INT32_EXTREMES = [0, 1, -1, 255, 256, 0xFFFFFF, 0x7FFFFFFF, -0x80000000, 0x123456, 0x00FF00FF]


def colours(rng: random.Random, count: int) -> list:
    return INT32_EXTREMES + [rng.randrange(-(2**31), 2**31) for _ in range(count)]


def test_colour_functions(class_answers: ClassAnswers, rng: random.Random) -> None:
    values = colours(rng, 200)
    modes = [-1, 0, 1, 2, 3, 4, 5, 0x7FFFFFFF]
    commands, mine = [], []
    for index, c in enumerate(values):
        other = values[(index * 7 + 3) % len(values)]
        mode = modes[index % len(modes)]
        channel = index % 5
        commands += [f"grey {c}", f"quantise565 {c}", f"difference {c} {other} {mode}", f"component {c} {channel}",
                     f"spread {c}", f"brightness {c}"]
        mine += [tamblin.grey(c), tamblin.quantise565(c), tamblin.colour_difference(c, other, mode),
                 tamblin.colour_component(c, channel), tamblin.colour_spread(c), tamblin.colour_brightness(c)]
    assert [int(a) for a in class_answers.ask(commands)] == mine


def test_find_bytes(class_answers: ClassAnswers, rng: random.Random) -> None:
    commands, mine = [], []
    for _ in range(150):
        hay = bytes(rng.randrange(4) * 60 for _ in range(rng.randrange(0, 300)))
        if hay and rng.random() < 0.7:
            at = rng.randrange(len(hay))
            needle = hay[at:at + rng.randrange(1, 12)]
            needle = bytes(min(255, b + rng.randrange(3)) for b in needle)
        else:
            needle = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 5)))
        start = rng.choice([0, 1, -5, rng.randrange(-3, len(hay) + 3), 2**31 - 1])
        tolerance = rng.choice([0, 1, 2, -1, 255, -(2**31)])
        commands.append(f"find-bytes {class_answers.file(hay)} {class_answers.file(needle)} {start} {tolerance}")
        mine.append(tamblin.find_bytes(hay, needle, start, tolerance))
    assert [int(a) for a in class_answers.ask(commands)] == mine


def image_cases(rng: random.Random):
    """Random pictures, 24 and 32 bits, few colours (many hits) or many, with needles cut from them,
    needles from elsewhere, and images whose headers say more or less than their bytes hold."""
    for case in range(60):
        bpp = rng.choice([3, 4])
        width, height = rng.randrange(1, 40), rng.randrange(1, 30)
        big = random_image(rng, width, height, bpp, palette=rng.choice([2, 3, 256]))
        w, h = rng.randrange(1, width + 1), rng.randrange(1, height + 1)
        left, top = rng.randrange(1, width - w + 2), rng.randrange(1, height - h + 2)
        small = cut(big, left, top, w, h) if case % 4 else random_image(rng, w, h, rng.choice([3, 4]), 2)
        if case % 10 == 7:
            big = big[: rng.randrange(0, len(big))]  # cut short
        if case % 10 == 8:
            big = big[:18] + bytes([255, 255]) + big[20:]  # claims 65535 columns
        yield big, small


def test_image_info_and_pixels(class_answers: ClassAnswers, rng: random.Random) -> None:
    commands, mine = [], []
    for big, _ in image_cases(rng):
        path = class_answers.file(big)
        commands.append(f"info {path}")
        mine.append(" ".join(str(v) for v in tamblin.image_info(big)))
        for _ in range(6):
            x, y = rng.randrange(-1, 45), rng.randrange(-1, 35)
            commands.append(f"pixel {path} {x} {y}")
            mine.append(str(tamblin.image_pixel(big, x, y)))
    assert class_answers.ask(commands) == mine


def test_find_image_and_colour(class_answers: ClassAnswers, rng: random.Random) -> None:
    commands, mine = [], []
    for big, small in image_cases(rng):
        big_path, small_path = class_answers.file(big), class_answers.file(small)
        for _ in range(4):
            tolerance = rng.choice([0, 0, 1, 8, 40, -1, 255])
            start = rng.choice([None, (0, 0), (rng.randrange(-2, 42), rng.randrange(-2, 32)), (1, 1)])
            sx, sy = start or (0, 0)
            found = tamblin.find_image(big, small, tolerance, start)
            commands.append(f"find-image {big_path} {small_path} {tolerance} {sx} {sy}")
            mine.append(" ".join(map(str, found or (-1, -1))))
            colour = tamblin.image_pixel(big, rng.randrange(1, 5), rng.randrange(1, 5))
            colour = colour if colour >= 0 and rng.random() < 0.8 else rng.randrange(2**24)
            found = tamblin.find_colour(big, colour, tolerance, start)
            commands.append(f"find-colour {big_path} {colour} {tolerance} {sx} {sy}")
            mine.append(" ".join(map(str, found or (-1, -1))))
    assert class_answers.ask(commands) == mine


def walk_of_class(class_answers: ClassAnswers, command: str) -> list:
    """Every answer the class gives when each one is fed back as the next start point."""
    answers, start = [], (0, 0)
    while True:
        (answer,) = class_answers.ask([command.format(*start)])
        point = tuple(map(int, answer.split()))
        if point == (-1, -1) or point == start:
            return answers
        answers.append(point)
        start = point


@pytest.mark.parametrize("bpp", [3, 4])
def test_find_all_walks(class_answers: ClassAnswers, rng: random.Random, bpp: int) -> None:
    big = random_image(rng, 13, 9, bpp, palette=2)
    small = cut(big, 3, 4, 2, 1)
    big_path, small_path = class_answers.file(big), class_answers.file(small)
    images = tamblin.find_all_images(big, small)
    assert len(images) > 3
    assert images == walk_of_class(class_answers, f"find-image {big_path} {small_path} 0 {{}} {{}}")
    colour = tamblin.image_pixel(big, 1, 1)
    every = tamblin.find_all_colours(big, colour, tolerance=1)
    assert every == walk_of_class(class_answers, f"find-colour {big_path} {colour} 1 {{}} {{}}")
    # Search order: bottom row first, each row left to right; every pixel of that colour once.
    assert every == sorted(every, key=lambda p: (-p[1], p[0]))
    assert len(every) == sum(tamblin.image_pixel(big, x, y) == colour for x in range(1, 14) for y in range(1, 10))
    assert tamblin.find_all_colours(big, colour, tolerance=1, limit=2) == every[:2]
    assert tamblin.find_all_colours(big, colour, tolerance=1, start=every[1]) == every[2:]


def test_searches_from_several_threads_at_once(rng: random.Random) -> None:
    # ctypes lets go of the interpreter lock during each call: the searches really overlap.
    from concurrent.futures import ThreadPoolExecutor

    cases = list(image_cases(rng))

    def answers(_: int) -> list:
        return [(tamblin.find_image(big, small, 8), tamblin.find_colour(big, 0x808080, 40),
                 tamblin.find_bytes(big, small[58:70], 0, 3)) for big, small in cases]

    alone = answers(0)
    with ThreadPoolExecutor(max_workers=4) as pool:
        assert all(result == alone for result in pool.map(answers, range(8)))
