"""The package and the library agree with the header: every portable function exported, declared
and wrapped; the docstrings' examples hold."""

from __future__ import annotations

import doctest
import inspect
import os
import re
import subprocess
from pathlib import Path

import pytest

import tamblin
import tamblin._library as library
import tamblin.colours
import tamblin.images
import tamblin.searches

HEADER = Path(os.environ.get("TAMBLIN_SOURCE_DIR", Path(__file__).parents[3])) / "include/tamblin/recognition.h"


def header_functions() -> tuple:
    """(every function, the screen functions) declared in the header."""
    text = HEADER.read_text(encoding="utf-8")
    names = re.findall(r"TAMBLIN_API\s+(tamblin_\w+)\s*\(", text)
    screen = []
    for block in re.findall(r"#if TAMBLIN_HAS_SCREEN\n(.*?)#endif", text, re.S):
        screen += re.findall(r"TAMBLIN_API\s+(tamblin_\w+)\s*\(", block)
    return names, set(screen)


def test_header_library_and_package_agree() -> None:
    names, screen = header_functions()
    assert list(library.SIGNATURES) == names
    assert library.SCREEN_FUNCTIONS == screen
    exported = subprocess.run(["nm", "-D", "--defined-only", library.native._name], capture_output=True, text=True,
                              check=True).stdout
    exported = sorted(line.split()[-1] for line in exported.splitlines())
    # The shared library exports the portable functions and nothing else (no C++ of the core).
    assert exported == sorted(n for n in names if n not in screen)
    assert tamblin.version() == 0x00010000


def test_screen_functions_only_where_there_is_a_screen() -> None:
    assert not hasattr(tamblin, "capture_region")
    assert "find_image" in tamblin.__all__ and all(hasattr(tamblin, name) for name in tamblin.__all__)


@pytest.mark.parametrize("module", [tamblin, tamblin.colours, tamblin.searches, tamblin.images])
def test_docstring_examples(module) -> None:
    result = doctest.testmod(module)
    assert result.failed == 0


def test_help_says_what_each_function_takes_and_gives() -> None:
    for name in tamblin.__all__:
        item = getattr(tamblin, name)
        if inspect.isfunction(item):
            assert item.__doc__ and len(item.__doc__) > 40, name
            assert item.__annotations__.get("return") is not None, name
    assert "(x, y)" in tamblin.find_image.__doc__
