#!/usr/bin/env python3
"""End-to-end runs of `recognise find-image --whole` with near matches: the table of near_cases.py
(--misses, --share, --count-misses with --all, --limit, --start, --anchor, --transparent, PNG
alpha, depths mixed), the usage errors, and on Windows the find-in commands' refusals.

usage: near_contract.py WORKDIR RECOGNISE [RUNNER...]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from near_cases import CASES, REFUSED, files  # noqa: E402
from recognise_contract import Runner, failures  # noqa: E402


def main():
    workdir, exe, prefix = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(workdir, exist_ok=True)
    r = Runner(workdir, exe, prefix)
    paths = {name: r.file(name, data) for name, data in files().items()}

    for big, small, options, lines, status in CASES:
        r.expect(["find-image", paths[big], paths[small], "--whole"] + options, "".join(line + "\n" for line in lines),
                 1 if lines == ["-1 -1"] or lines == ["-1 -1 -1"] else 0)
    for options, mentions in REFUSED:
        r.expect_error(["find-image", paths["big24.bmp"], paths["needle.bmp"]] + options, mentions)
    if prefix:  # the Windows build's live-screen searches share the options; refused before any capture
        region = ["--width", "9", "--height", "9"]
        r.expect_error(["find-image-in-region", paths["needle.bmp"], "--misses", "1"] + region,
                       ["--misses needs --whole"])
        r.expect_error(["find-image-in-window", "0x10", paths["needle.bmp"], "--whole", "--share", "2"], ["--share"])
        r.expect_error(["find-image-in-region", paths["needle.bmp"], "--whole", "--misses", "1", "--share", "0.5"]
                       + region, ["--misses", "--share"])
        r.expect_error(["find-colour-in-region", "0xFF", "--whole", "--misses", "1"] + region,
                       ["--misses is for images"])
        r.expect_error(["find-colour-in-window", "0x10", "0xFF", "--whole", "--share", "0.5"],
                       ["--share is for images"])
        r.expect_error(["find-colour-in-window", "0x10", "0xFF", "--whole", "--count-misses"], ["--count-misses"])

    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
