#!/usr/bin/env python3
"""End-to-end runs of `recognise find-image` with the whole-image search and PNG needles:
--whole, --transparent, --all, --limit, --anchor, depths mixed, alpha, and their usage errors.

usage: whole_contract.py WORKDIR RECOGNISE [RUNNER...]
"""
import glob
import os
import re
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "png_files"))
from png_writer import png  # noqa: E402
from recognise_contract import Runner, failures, solid, standard_bmp, system_image  # noqa: E402


def rgb(colour):
    return (colour & 255, (colour >> 8) & 255, (colour >> 16) & 255)


def main():
    workdir, exe, prefix = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(workdir, exist_ok=True)
    r = Runner(workdir, exe, prefix)

    # A 24 x 14 picture: a plain border line on its bottom row (what the needle's bottom row is), and the
    # needle itself twice, at columns 6-9 rows 8-10 and columns 15-18 rows 11-13.
    back, line = 0x00302010, 0x00000000
    needle = [[0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFF00],
              [0x0000FFFF, 0x00FF00FF, 0x00808080, 0x00123456],
              [line, line, line, line]]
    big = solid(24, 14, back)
    for x in range(24):
        big[13][x] = line
    for left, top in ((5, 7), (14, 10)):
        for y in range(3):
            for x in range(4):
                big[top + y][left + x] = needle[y][x]
    big24 = r.file("big24.bmp", system_image(big, 3))
    big32 = r.file("big32.bmp", standard_bmp(big, 4))
    needle_bmp = r.file("needle.bmp", standard_bmp(needle, 3))
    needle32 = r.file("needle32.bmp", system_image(needle, 4))

    # The class's own search stops on the border line; the whole search finds the needle.
    r.expect(["find-image", big24, needle_bmp], "1 14\n")
    r.expect(["find-image", big24, needle_bmp, "--whole"], "15 13\n")
    r.expect(["find-image", big24, needle_bmp, "--whole", "--all"], "15 13\n6 10\n")
    r.expect(["find-image", big24, needle_bmp, "--whole", "--limit", "1"], "15 13\n")
    r.expect(["find-image", big24, needle_bmp, "--whole", "--start", "15,13"], "6 10\n")
    r.expect(["find-image", big24, needle_bmp, "--whole", "--start", "6,10"], "-1 -1\n", 1)
    r.expect(["find-image", big24, needle_bmp, "--whole", "--all", "--start", "6,10"], "-1 -1\n", 1)
    r.expect(["find-image", big24, needle_bmp, "--whole", "--anchor", "top-left"], "15 11\n")
    r.expect(["find-image", big24, needle_bmp, "--whole", "--anchor", "centre", "--all"], "16 12\n7 9\n")
    r.expect(["find-image", big24, needle_bmp, "--all", "--limit", "2"], "1 14\n2 14\n")
    # Either depth on either side: only the colour bytes count.
    for b, s in ((big24, needle32), (big32, needle_bmp), (big32, needle32)):
        r.expect(["find-image", b, s, "--whole", "--all"], "15 13\n6 10\n")
    # A changed pixel is found only within the tolerance, or when it is of the transparent colour.
    changed = [row[:] for row in needle]
    changed[0][0] = 0x000000F0
    changed_path = r.file("changed.bmp", standard_bmp(changed, 3))
    r.expect(["find-image", big24, changed_path, "--whole"], "-1 -1\n", 1)
    r.expect(["find-image", big24, changed_path, "--whole", "--tolerance", "15"], "15 13\n")
    r.expect(["find-image", big24, changed_path, "--whole", "--transparent", "0x000000F0"], "15 13\n")
    # PNG needles: opaque; with alpha 0 under a wrong colour (left out of the comparison); at 16 bits.
    r.expect(["find-image", big24, r.file("needle.png", png([[rgb(c) for c in row] for row in needle], 8, 2)),
              "--whole"], "15 13\n")
    holes = [[rgb(c) + (255,) for c in row] for row in needle]
    holes[0][0] = (1, 2, 3, 0)
    holes[1][2] = (9, 9, 9, 0)
    holes_png = r.file("holes.png", png(holes, 8, 6))
    r.expect(["find-image", big24, holes_png, "--whole", "--all"], "15 13\n6 10\n")
    r.expect(["find-image", big32, holes_png, "--whole", "--transparent", "0x00ABCDEF"], "15 13\n")
    wide = [[tuple(v * 257 for v in rgb(c)) for c in row] for row in needle]
    r.expect(["find-image", big24, r.file("needle16.png", png(wide, 16, 2)), "--whole"], "15 13\n")
    # A needle whose every pixel is transparent matches at the first candidate.
    r.expect(["find-image", big24, r.file("clear.png", png([[(0, 0, 0, 0)] * 2] * 2, 8, 6)), "--whole"], "1 14\n")
    r.expect(["find-image", big24, big24, "--whole"], "1 14\n")
    r.expect(["find-image", needle_bmp, big24, "--whole"], "-1 -1\n", 1)

    r.expect_error(["find-image", big24, needle_bmp, "--transparent", "0"], ["--transparent", "--whole"])
    # The class's own search matches the needle's bottom row only: its answer's top-left or centre
    # would name pixels that never matched (1 12 here), or lie above the picture.
    for anchor in ("top-left", "centre", "bottom-left"):
        r.expect_error(["find-image", big24, needle_bmp, "--anchor", anchor], ["--anchor needs --whole"])
        r.expect_error(["find-image", big24, needle_bmp, "--all", "--anchor", anchor], ["--anchor needs --whole"])
    if prefix:  # the Windows build's live-screen searches share the options
        r.expect_error(["find-image-in-region", needle_bmp, "--width", "9", "--height", "9", "--anchor", "centre"],
                       ["--anchor needs --whole"])
        r.expect_error(["find-colour-in-window", "0x10", "0xFF", "--anchor", "top-left"], ["--anchor needs --whole"])
    r.expect_error(["find-image", big24, needle_bmp, "--whole", "--anchor", "middle"], ["--anchor"])
    r.expect_error(["find-image", big24, needle_bmp, "--whole", "--limit", "0"], ["--limit"])
    r.expect_error(["find-image", big24, needle_bmp, "--whole", "--transparent", "blue"], ["--transparent"])
    r.expect_error(["find-image", big24, r.file("broken.png", png([[(1, 2, 3)]], 8, 2)[:40]), "--whole"],
                   ["broken.png"])


    # The documentation's example, line by line, on these pictures: in README.md or under docs/.
    files = {"screen.bmp": big24, "button.bmp": needle_bmp, "button.png": holes_png}
    root = os.path.join(HERE, "..", "..", "..")
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    marker = "<!-- whole-image example"
    texts = [text for text in (open(p, encoding="utf-8").read() for p in pages if os.path.exists(p)) if marker in text]
    block = texts[0].split(marker, 1)[1].split("```sh", 1)[1].split("```", 1)[0] if texts else ""
    lines = [line for line in block.splitlines() if line.startswith("recognise ")]
    if len(lines) < 4:
        failures.append(f"documentation: the whole-image example ({marker} -->) has {len(lines)} command lines")
    for line in lines:
        command, answer = line.split("#", 1)
        answer = re.split(r"\s{2,}", answer.strip())[0]
        args = [files.get(a, a) for a in shlex.split(command)[1:]]
        r.expect(args, "".join(part.strip() + "\n" for part in answer.split("/")))

    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
