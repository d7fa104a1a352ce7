"""Near matches on a few files, answers worked out by hand: one table that `recognise` (natively and
the .exe under Wine: near_contract.py) and the Python package (tests/core/python_package/test_near.py)
must both answer exactly.

The picture: 24 x 14 pixels of one colour above a black bottom row, holding a 4 x 3 needle of
twelve distinct colours three times, searched bottom row first:
  B at columns 15-18, rows 11-13 (answer 15 13): two pixels changed outright;
  A at columns  6-9,  rows  8-10 (answer  6 10): the needle itself;
  C at columns  2-5,  rows  2-4  (answer  2 4):  one pixel 6 brighter in each channel.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "png_files"))
from png_writer import png  # noqa: E402
from recognise_contract import solid, standard_bmp, system_image  # noqa: E402

BACK, LINE = 0x00302010, 0x00000000
NEEDLE = [[0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFF00],
          [0x0000FFFF, 0x00FF00FF, 0x00808080, 0x00123456],
          [0x00404040, 0x00505050, 0x00606060, 0x00707070]]
FOREIGN = 0x00ABCDEF


def _changed(changes):
    needle = [row[:] for row in NEEDLE]
    for (x, y), colour in changes.items():
        needle[y - 1][x - 1] = colour
    return needle


def _picture():
    big = solid(24, 14, BACK)
    big[13] = [LINE] * 24
    copies = {(14, 10): _changed({(1, 1): FOREIGN, (3, 2): 0x000A0B0C}), (5, 7): NEEDLE,
              (1, 1): _changed({(4, 3): 0x00767676})}
    for (left, top), needle in copies.items():
        for y in range(3):
            for x in range(4):
                big[top + y][left + x] = needle[y][x]
    return big


def _rgb(colour):
    return (colour & 255, (colour >> 8) & 255, (colour >> 16) & 255)


def files():
    """Name: bytes of every file the cases use."""
    big = _picture()
    holes = [[_rgb(c) + (255,) for c in row] for row in NEEDLE]
    holes[0][0] = (1, 2, 3, 0)  # alpha 0: left out, whatever its colour
    holes[1][2] = (9, 9, 9, 0)
    return {
        "big24.bmp": system_image(big, 3),
        "big32.bmp": standard_bmp(big, 4),
        "needle.bmp": standard_bmp(NEEDLE, 3),
        "needle32.bmp": system_image(NEEDLE, 4),
        "marked.bmp": standard_bmp(_changed({(1, 1): FOREIGN}), 3),  # B's first change, in the needle
        "foreign3.bmp": standard_bmp(_changed({(1, 1): FOREIGN, (2, 2): FOREIGN, (4, 3): FOREIGN}), 3),
        "holes.png": png(holes, 8, 6),
    }


# (big, small, options after --whole, the lines printed, exit status); "tool" marks options the
# Python package has no counterpart of.
CASES = [
    ("big24.bmp", "needle.bmp", ["--all"], ["6 10"], 0),
    ("big24.bmp", "needle.bmp", ["--all", "--tolerance", "6"], ["6 10", "2 4"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "0", "--all"], ["6 10"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "1", "--all"], ["6 10", "2 4"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "2"], ["15 13"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "2", "--all"], ["15 13", "6 10", "2 4"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "2", "--all", "--count-misses"], ["15 13 2", "6 10 0", "2 4 1"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "2", "--limit", "2"], ["15 13", "6 10"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "2", "--start", "15,13"], ["6 10"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "2", "--start", "6,10", "--all"], ["2 4"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "2", "--start", "2,4"], ["-1 -1"], 1),
    # Eleven of twelve: one pixel in common, only where a copy lies; all twelve: the first candidate.
    ("big24.bmp", "needle.bmp", ["--misses", "11"], ["15 13"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "12", "--count-misses"], ["1 14 12"], 0),
    ("big24.bmp", "needle.bmp", ["--misses", "2147483647", "--start", "21,14"], ["1 13"], 0),
    # Shares of twelve pixels: 0.9 leaves 1 miss, 0.8 leaves 2, 0.000001 eleven, 0.000000001 all twelve.
    ("big24.bmp", "needle.bmp", ["--share", "1", "--all"], ["6 10"], 0),
    ("big24.bmp", "needle.bmp", ["--share", "0.9", "--all"], ["6 10", "2 4"], 0),
    ("big24.bmp", "needle.bmp", ["--share", "0.8", "--all"], ["15 13", "6 10", "2 4"], 0),
    ("big24.bmp", "needle.bmp", ["--share", "0.8", "--tolerance", "6", "--all", "--count-misses"],
     ["15 13 2", "6 10 0", "2 4 0"], 0),
    ("big24.bmp", "needle.bmp", ["--share", "0.000001"], ["15 13"], 0),
    ("big24.bmp", "needle.bmp", ["--share", "0.000000001"], ["1 14"], 0),
    # Either depth on either side.
    ("big32.bmp", "needle.bmp", ["--misses", "2", "--all"], ["15 13", "6 10", "2 4"], 0),
    ("big24.bmp", "needle32.bmp", ["--share", "0.8", "--all"], ["15 13", "6 10", "2 4"], 0),
    ("big32.bmp", "needle32.bmp", ["--misses", "1", "--all", "--count-misses"], ["6 10 0", "2 4 1"], 0),
    # A transparent colour: its pixels take no part, in the search, the share and the count.
    ("big24.bmp", "marked.bmp", ["--misses", "1", "--all", "--count-misses"], ["15 13 1", "6 10 1"], 0),
    ("big24.bmp", "marked.bmp", ["--misses", "1", "--all", "--count-misses", "--transparent", "0x00ABCDEF"],
     ["15 13 1", "6 10 0", "2 4 1"], 0),
    ("big24.bmp", "marked.bmp", ["--share", "0.9", "--all", "--transparent", "0x00ABCDEF"],
     ["15 13", "6 10", "2 4"], 0),
    # A PNG's pixels of alpha 0 likewise: B's two changes lie under them.
    ("big24.bmp", "holes.png", ["--all", "--count-misses"], ["15 13 0", "6 10 0"], 0),
    ("big24.bmp", "holes.png", ["--share", "0.9", "--all", "--count-misses"], ["15 13 0", "6 10 0", "2 4 1"], 0),
    ("big32.bmp", "holes.png", ["--misses", "1", "--all"], ["15 13", "6 10", "2 4"], 0),
    # Nothing found: -1 -1, and -1 misses.
    ("big24.bmp", "foreign3.bmp", ["--misses", "2", "--count-misses"], ["-1 -1 -1"], 1),
    ("big24.bmp", "foreign3.bmp", ["--misses", "3", "--count-misses"], ["15 13 3"], 0),
    ("needle.bmp", "big24.bmp", ["--misses", "5"], ["-1 -1"], 1),
    # Anchors name other pixels of the answer; the count is the answer's.
    ("big24.bmp", "needle.bmp", ["--misses", "2", "--all", "--count-misses", "--anchor", "top-left"],
     ["15 11 2", "6 8 0", "2 2 1"], "tool"),
    ("big24.bmp", "needle.bmp", ["--share", "0.9", "--anchor", "centre"], ["7 9"], "tool"),
]

# Options refused with status 2 (after the big and small files), and words the one line must hold.
REFUSED = [
    (["--misses", "1"], ["--misses needs --whole"]),
    (["--share", "0.9"], ["--share needs --whole"]),
    (["--count-misses"], ["--count-misses needs --whole"]),
    (["--whole", "--misses", "1", "--share", "0.9"], ["--misses", "--share"]),
    (["--whole", "--misses", "-1"], ["--misses"]),
    (["--whole", "--misses", "two"], ["--misses"]),
    (["--whole", "--misses", "4294967296"], ["--misses"]),
    (["--whole", "--share", "0"], ["--share"]),
    (["--whole", "--share", "1.5"], ["--share"]),
    (["--whole", "--share", "-0.5"], ["--share"]),
    (["--whole", "--share", "nan"], ["--share"]),
    (["--whole", "--share", "half"], ["--share"]),
    (["--whole", "--share", ""], ["--share"]),
    (["--whole", "--share"], ["--share"]),
]
