"""Colour arithmetic over colour values 0x00BBGGRR (red in the low byte); only the three low
bytes are read, and every answer has a high byte of 0."""

from __future__ import annotations

from . import _arguments as _a
from ._library import native as _native


def grey(colour: int) -> int:
    """The grey of ``colour``: (R + G + B) // 3 in all three components.

    >>> hex(grey(0x0000FF))
    '0x555555'
    """
    return _native.tamblin_to_grey(_a.colour(colour))


def quantise565(colour: int) -> int:
    """``colour`` with each component taken through 5-6-5 bits and back, rounded both ways.

    >>> hex(quantise565(0x123456))
    '0x103552'
    """
    return _native.tamblin_quantise565(_a.colour(colour))


def colour_difference(colour1: int, colour2: int, mode: int = 0) -> int:
    """How far apart two colours are.

    mode 1, 2, 3: |dR|, |dG|, |dB|; mode 4: their sum; any other mode (0): dR if dR > dG, else dG
    if dG > dB, else dB (a rule that never weighs red against blue: (5, 3, 10) gives 5).

    >>> colour_difference(0x000000, 0x0A0305)
    5
    """
    return _native.tamblin_colour_difference(_a.colour(colour1, "colour1"), _a.colour(colour2, "colour2"),
                                             _a.int32(mode, "mode"))


def colour_component(colour: int, channel: int) -> int:
    """One component of ``colour``: channel 1 red, 2 green, 3 blue; 0 for any other channel.

    >>> colour_component(0x123456, 1)
    86
    """
    return _native.tamblin_colour_component(_a.colour(colour), _a.int32(channel, "channel"))


def colour_spread(colour: int) -> int:
    """The largest component of ``colour`` minus the smallest.

    >>> colour_spread(0x102030)
    32
    """
    return _native.tamblin_colour_spread(_a.colour(colour))


def colour_brightness(colour: int) -> int:
    """(R + G + B) // 3 of ``colour``.

    >>> colour_brightness(0x102030)
    32
    """
    return _native.tamblin_colour_brightness(_a.colour(colour))
