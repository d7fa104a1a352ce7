#!/usr/bin/env python3
"""The runnable examples of README.md and docs/*.md.

A fenced block is an example when the line just before its fence is ``<!-- example: NAME -->``;
docs/tests.md tells readers the rules. This module finds them and runs the shell ones; the C and
Python ones are written out here and run by install_package and python_package, where the
installed package is.

usage: doc_examples.py [--root DIR] extract OUTDIR LANGUAGE...   NAME.sh / .c / .cpp / .py per example
       doc_examples.py fixtures DIR                              the pictures every example starts with
       doc_examples.py [--root DIR] run-shell RECOGNISE WORKDIR
       doc_examples.py [--root DIR] run-wheel-shell BIN_DIR WORKDIR WHEEL...   the wheel-* ones
"""

from __future__ import annotations

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import Iterator, List, Optional, Tuple

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[2]

# Fence languages that have a runner, and the file suffix each is written with.
LANGUAGES = {"sh": "sh", "bash": "sh", "c": "c", "cpp": "cpp", "python": "python"}
SUFFIXES = {"sh": ".sh", "c": ".c", "cpp": ".cpp", "python": ".py"}

MARKER = re.compile(r"^<!--\s*example:\s*([A-Za-z0-9_-]+)\s*-->\s*$")
# Anything that looks like it meant to be a marker: a typo must not quietly turn an example into text.
MARKER_LIKE = re.compile(r"^ {0,3}<!--\s*example\b")
FENCE = re.compile(r"^( {0,3})(`{3,}|~{3,})\s*([^`\s]*)[^`]*$")


class ExampleError(Exception):
    pass


@dataclass
class Example:
    name: str
    language: str  # a key of SUFFIXES
    page: Path
    line: int  # of the opening fence, from 1
    code: str

    @property
    def where(self) -> str:
        return f"{self.page}:{self.line}"


def pages(root: Path) -> List[Path]:
    return [root / "README.md"] + sorted((root / "docs").glob("*.md"))


def fenced_lines(lines: List[str]) -> Iterator[Tuple[int, str, Optional[str]]]:
    """Each line with its index and its place in a fenced block: None outside, "open" for the
    opening fence, "inside", "close" for the closing fence."""
    fence = None
    for index, line in enumerate(lines):
        match = FENCE.match(line)
        if fence is None:
            if match:
                fence = match.group(2)
                yield index, line, "open"
            else:
                yield index, line, None
        elif match and match.group(2)[0] == fence[0] and len(match.group(2)) >= len(fence) and not match.group(3):
            fence = None
            yield index, line, "close"
        else:
            yield index, line, "inside"
    if fence is not None:
        raise ExampleError(f"a {fence} fence is never closed")


def examples_of(page: Path, display: Optional[str] = None) -> List[Example]:
    shown = Path(display) if display else page
    lines = page.read_text(encoding="utf-8").split("\n")
    try:
        scanned = list(fenced_lines(lines))
    except ExampleError as error:
        raise ExampleError(f"{shown}: {error}") from None
    found: List[Example] = []
    for index, line, place in scanned:
        if place is not None or not MARKER_LIKE.match(line):
            continue
        marker = MARKER.match(line)
        where = f"{shown}:{index + 1}"
        if not marker:
            raise ExampleError(f"{where}: an example marker reads <!-- example: NAME -->, NAME of letters, "
                               f"digits, - and _")
        opening = FENCE.match(lines[index + 1]) if index + 1 < len(lines) else None
        language = opening.group(3).lower() if opening else ""
        if language not in LANGUAGES:
            raise ExampleError(f"{where}: an example marker stands on the line just before a fence of "
                               f"{', '.join(sorted(LANGUAGES))}")
        end = index + 2
        while scanned[end][2] != "close":
            end += 1
        code = "\n".join(lines[index + 2:end]) + "\n"
        found.append(Example(marker.group(1), LANGUAGES[language], shown, index + 2, code))
    return found


def all_examples(root: Path) -> List[Example]:
    found: List[Example] = []
    seen = {}
    for page in pages(root):
        for example in examples_of(page, os.path.relpath(page, root)):
            if example.name in seen:
                raise ExampleError(f"{example.where}: the example name {example.name} is taken by "
                                   f"{seen[example.name]}")
            seen[example.name] = example.where
            found.append(example)
    return found


def of_languages(root: Path, *languages: str) -> List[Example]:
    chosen = [e for e in all_examples(root) if e.language in languages]
    if not chosen:
        raise ExampleError(f"no {' or '.join(languages)} example in README.md or docs/*.md (a marker mistyped?)")
    return chosen


# The pictures every example starts with (docs/tests.md describes them): the screen of
# tests/core/tool/whole_contract.py, which checks the same answers with every option.
def write_fixtures(folder: Path) -> None:
    sys.path.insert(0, str(SOURCE / "tests" / "core" / "tool"))
    sys.path.insert(0, str(SOURCE / "tests" / "core" / "png_files"))
    from png_writer import png
    from recognise_contract import solid, standard_bmp, system_image

    back, line = 0x00302010, 0x00000000
    button = [[0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFF00],
              [0x0000FFFF, 0x00FF00FF, 0x00808080, 0x00123456],
              [line, line, line, line]]
    screen = solid(24, 14, back)
    screen[13] = [line] * 24
    for left, top in ((5, 7), (14, 10)):
        for y in range(3):
            screen[top + y][left:left + 4] = button[y]

    def rgb(colour: int) -> Tuple[int, int, int]:
        return (colour & 255, (colour >> 8) & 255, (colour >> 16) & 255)

    holes = [[rgb(c) + (255,) for c in row] for row in button]
    holes[0][0] = (1, 2, 3, 0)
    holes[1][2] = (9, 9, 9, 0)
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "screen.bmp").write_bytes(system_image(screen, 3))
    (folder / "button.bmp").write_bytes(standard_bmp(button, 3))
    (folder / "button.png").write_bytes(png(holes, 8, 6))


def split_comment(line: str) -> Tuple[str, Optional[str]]:
    """A shell line's command and its trailing comment (None without one), quotes respected."""
    quote = None
    escaped = False
    for i, ch in enumerate(line):
        if escaped:
            escaped = False
        elif ch == "\\" and quote != "'":
            escaped = True
        elif quote:
            if ch == quote:
                quote = None
        elif ch in "'\"":
            quote = ch
        elif ch == "#" and (i == 0 or line[i - 1] in " \t"):
            return line[:i].rstrip(), line[i + 1:].strip()
    return line, None


def answer_of(comment: str) -> str:
    """'15 13 / 6 10  (a note)' -> '15 13\\n6 10': two spaces end the answer, ' / ' parts lines."""
    answer = re.split(r"\s{2,}", comment.strip(), maxsplit=1)[0]
    return "\n".join(part.strip() for part in answer.split("/"))


PRELUDE = r"""set -eo pipefail
# Exit status 2 is a usage or file error: an example that drifted from the tool.
recognise() {
  local status=0
  command recognise "$@" || status=$?
  if [ "$status" -ge 2 ]; then
    echo "EXAMPLE FAILED: recognise $* exited with $status" >&2
    exit 99
  fi
  return "$status"
}
__expect() {  # where, wanted output, output, status
  if [ "$4" -ge 2 ] || [ "$3" != "$2" ]; then
    printf 'EXAMPLE FAILED at %s: printed\n%s\n(status %s), the page says\n%s\n' "$1" "$3" "$4" "$2" >&2
    exit 98
  fi
}
"""


def shell_script(example: Example) -> str:
    """The example as a bash script: a command with a trailing comment must print that answer."""
    out = [PRELUDE]
    lines = example.code.split("\n")
    i = 0
    while i < len(lines):
        start = i
        logical = lines[i]
        while logical.endswith("\\") and i + 1 < len(lines):
            i += 1
            logical = logical[:-1] + " " + lines[i].strip()
        i += 1
        command, comment = split_comment(logical)
        if not command.strip() or not comment:
            out.append(logical)
            continue
        where = f"{example.page}:{example.line + 1 + start}"
        out.append(f"__status=0; __got=$({command}) || __status=$?; "
                   f"__expect {shlex.quote(where)} {shlex.quote(answer_of(comment))} \"$__got\" \"$__status\"")
    return "\n".join(out) + "\n"


# Examples named wheel-* start from a wheel (pip install, then the package): scripts/check-wheels
# runs them where the wheels are, not the docs test.
WHEEL_EXAMPLE = "wheel-"


def _run_examples(examples: List[Example], workdir: Path, environment: dict, extra_files: List[Path]) -> List[str]:
    failures = []
    for example in examples:
        folder = workdir / example.name
        write_fixtures(folder)
        for extra in extra_files:
            shutil.copy(extra, folder / extra.name)
        script = workdir / f"{example.name}.sh"
        script.write_text(shell_script(example), encoding="utf-8")
        done = subprocess.run(["bash", str(script)], cwd=folder, env=environment, capture_output=True,
                              text=True, timeout=300)
        print(f"--- {example.name} ({example.where}): status {done.returncode}\n{done.stdout}{done.stderr}")
        if done.returncode != 0:
            failures.append(f"{example.where}: the example {example.name} failed (status {done.returncode})")
    return failures


def run_shell(root: Path, recognise: Path, workdir: Path) -> List[str]:
    shutil.rmtree(workdir, ignore_errors=True)
    # `recognise` by that name first on PATH, whatever the built file is called.
    tools = workdir / ".bin"
    tools.mkdir(parents=True)
    os.symlink(recognise.resolve(), tools / "recognise")
    environment = dict(os.environ, PATH=f"{tools}{os.pathsep}{os.environ.get('PATH', '')}")
    examples = [e for e in of_languages(root, "sh") if not e.name.startswith(WHEEL_EXAMPLE)]
    return _run_examples(examples, workdir, environment, [])


def run_wheel_shell(root: Path, bin_dir: Path, wheels: List[Path], workdir: Path) -> List[str]:
    """The wheel-* examples with BIN_DIR (a fresh virtual environment's) first on PATH and the wheels
    beside the pictures; pip stays offline."""
    shutil.rmtree(workdir, ignore_errors=True)
    workdir.mkdir(parents=True)
    environment = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "VIRTUAL_ENV")}
    environment.update(PATH=f"{bin_dir.resolve()}{os.pathsep}{os.environ.get('PATH', '')}", PIP_NO_INDEX="1",
                       PIP_DISABLE_PIP_VERSION_CHECK="1")
    examples = [e for e in of_languages(root, "sh") if e.name.startswith(WHEEL_EXAMPLE)]
    if not examples:
        raise ExampleError("no example named wheel-* in README.md or docs/")
    return _run_examples(examples, workdir, environment, [w.resolve() for w in wheels])


def main(argv: List[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", type=Path, default=SOURCE)
    commands = parser.add_subparsers(dest="command", required=True)
    extract = commands.add_parser("extract")
    extract.add_argument("outdir", type=Path)
    extract.add_argument("languages", nargs="+", choices=sorted(SUFFIXES))
    fixtures = commands.add_parser("fixtures")
    fixtures.add_argument("dir", type=Path)
    shell = commands.add_parser("run-shell")
    shell.add_argument("recognise", type=Path)
    shell.add_argument("workdir", type=Path)
    wheel_shell = commands.add_parser("run-wheel-shell")
    wheel_shell.add_argument("bin_dir", type=Path)
    wheel_shell.add_argument("workdir", type=Path)
    wheel_shell.add_argument("wheels", type=Path, nargs="+")
    args = parser.parse_args(argv)
    try:
        if args.command == "extract":
            args.outdir.mkdir(parents=True, exist_ok=True)
            for example in of_languages(args.root, *args.languages):
                (args.outdir / (example.name + SUFFIXES[example.language])).write_text(example.code, encoding="utf-8")
                print(f"{example.name}: {example.where}")
        elif args.command == "fixtures":
            write_fixtures(args.dir)
        else:
            if args.command == "run-shell":
                failures = run_shell(args.root, args.recognise, args.workdir.resolve())
            else:
                failures = run_wheel_shell(args.root, args.bin_dir, args.wheels, args.workdir.resolve())
            for failure in failures:
                print("FAIL", failure)
            return 1 if failures else 0
    except ExampleError as error:
        print(f"doc_examples: {error}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
