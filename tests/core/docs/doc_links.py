#!/usr/bin/env python3
"""Every relative link of README.md and docs/*.md names a file of the repository that exists, and
every #anchor a heading (or an <a id>) of the page it points to.

usage: doc_links.py [--root DIR] [PAGE...]      PAGEs default to README.md and docs/*.md
"""

from __future__ import annotations

import argparse
import re
import sys
import unicodedata
from pathlib import Path
from typing import Dict, Iterator, List, Set, Tuple
from urllib.parse import unquote

from doc_examples import SOURCE, ExampleError, fenced_lines, pages

INLINE = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s.*)?$")
HTML = re.compile(r"""<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*["']([^"']+)["']""", re.I)
ANCHOR_TAG = re.compile(r"""<a\b[^>]*?\b(?:id|name)\s*=\s*["']([^"']+)["']""", re.I)
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)(?:\s+#+)?\s*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:|^//")
LINE_ANCHOR = re.compile(r"^L\d+(-L\d+)?$")


def prose_lines(text: str) -> Iterator[Tuple[int, str]]:
    """The lines outside fenced blocks, numbered from 1."""
    for index, line, place in fenced_lines(text.split("\n")):
        if place is None:
            yield index + 1, line


def slug(heading: str) -> str:
    """GitHub's anchor of a heading: its text without markup, lower case, punctuation dropped,
    spaces turned into hyphens."""
    text = CODE_SPAN.sub(lambda m: m.group(2).strip(), heading)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text).lower()
    kept = "".join(ch for ch in text if ch in " -_" or unicodedata.category(ch)[0] in "LNM")
    return kept.replace(" ", "-")


def anchors(page: Path) -> Set[str]:
    found: Set[str] = set()
    seen: Dict[str, int] = {}
    for _, line in prose_lines(page.read_text(encoding="utf-8")):
        heading = HEADING.match(line)
        if heading:
            base = slug(heading.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
        found.update(ANCHOR_TAG.findall(line))
    return found


def links(text: str) -> Iterator[Tuple[int, str]]:
    for number, line in prose_lines(text):
        reference = REFERENCE.match(line)
        if reference:
            yield number, reference.group(1)
            continue
        line = CODE_SPAN.sub("", line)
        for pattern in (INLINE, HTML):
            for match in pattern.finditer(line):
                yield number, match.group(1)


def check(root: Path, page_list: List[Path]) -> List[str]:
    root = root.resolve()
    problems: List[str] = []
    anchor_cache: Dict[Path, Set[str]] = {}
    for page in page_list:
        page = page.resolve()
        shown = page.relative_to(root) if page.is_relative_to(root) else page
        try:
            found = list(links(page.read_text(encoding="utf-8")))
        except ExampleError as error:
            problems.append(f"{shown}: {error}")
            continue
        for number, target in found:
            where = f"{shown}:{number}: {target}"
            if not target:
                problems.append(f"{where}: an empty link")
                continue
            if SCHEME.match(target):
                continue  # another site's business
            path_part, _, anchor = target.partition("#")
            file = (page.parent / unquote(path_part)).resolve() if path_part else page
            if not file.is_relative_to(root):
                problems.append(f"{where}: leads out of the repository")
                continue
            if not file.exists():
                problems.append(f"{where}: no such file")
                continue
            if not anchor:
                continue
            if file.suffix.lower() == ".md":
                if file not in anchor_cache:
                    anchor_cache[file] = anchors(file)
                if unquote(anchor) not in anchor_cache[file]:
                    problems.append(f"{where}: {file.relative_to(root)} has no heading #{anchor}")
            elif not LINE_ANCHOR.match(anchor):
                problems.append(f"{where}: only a Markdown page or a line (#L12) can be pointed into")
    return problems


def main(argv: List[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", type=Path, default=SOURCE)
    parser.add_argument("pages", nargs="*", type=Path)
    args = parser.parse_args(argv)
    page_list = args.pages or pages(args.root)
    problems = check(args.root, page_list)
    for problem in problems:
        print("FAIL", problem)
    print(f"{len(page_list)} pages, {len(problems)} broken links")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
