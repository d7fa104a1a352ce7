#!/usr/bin/env python3
"""The examples of docs/waits.md marked <!-- windows-example: NAME -->, written out for the Wine test
(tests/win32/waits/wait_tool_test.cpp) with the pictures every example starts with.

usage: doc_examples.py PAGE OUTDIR

OUTDIR gets NAME.c and NAME.cpp as they stand, NAME.commands for a shell block (a line "$ ARGS" per
recognise command, the program's name dropped, then a line "> LINE" per line the comment after it
says the command prints), and fixtures/ with screen.bmp, button.bmp and button.png. Python blocks
run natively (tests/core/wait/test_python_waits.py)."""

from __future__ import annotations

import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "core" / "docs"))
from doc_examples import answer_of, split_comment, write_fixtures  # noqa: E402

BLOCK = re.compile(r"^<!-- windows-example: ([A-Za-z0-9_-]+) -->\n```(\w+)\n(.*?)^```", re.S | re.M)


def main(page: Path, out: Path) -> int:
    out.mkdir(parents=True, exist_ok=True)
    found = BLOCK.findall(page.read_text(encoding="utf-8"))
    if not found:
        print(f"{page}: no <!-- windows-example: NAME --> block", file=sys.stderr)
        return 2
    for name, language, code in found:
        if language in ("c", "cpp"):
            (out / f"{name}.{language}").write_text(code, encoding="utf-8")
        elif language == "sh":
            lines = []
            for line in code.splitlines():
                command, comment = split_comment(line)
                words = command.split()
                if not words:
                    continue
                if words[0] not in ("recognise", "recognise.exe"):
                    print(f"{page}: {name}: only recognise runs under Wine, not '{words[0]}'", file=sys.stderr)
                    return 2
                lines.append("$ " + " ".join(words[1:]))
                if comment:
                    lines += ["> " + answer for answer in answer_of(comment).split("\n")]
            (out / f"{name}.commands").write_text("\n".join(lines) + "\n", encoding="utf-8")
    write_fixtures(out / "fixtures")
    return 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1]), Path(sys.argv[2])))
