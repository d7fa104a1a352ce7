"""The two checkers of the pages themselves: a checker that quietly finds nothing would pass
forever, so each is shown catching what it is there for, on small pages made here."""

from __future__ import annotations

import textwrap
from pathlib import Path
from typing import Dict

import pytest

from doc_examples import ExampleError, all_examples, examples_of, run_shell, run_wheel_shell
from doc_links import check

FENCE = "```"


def tree(root: Path, files: Dict[str, str]) -> Path:
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(textwrap.dedent(text).replace("'''", FENCE), encoding="utf-8")
    return root


def test_marked_blocks_are_examples_and_the_rest_is_text(tmp_path: Path) -> None:
    root = tree(tmp_path, {"README.md": """\
        # Page
        <!-- example: first -->
        '''sh
        recognise info a.bmp  # 1 2
        '''
        '''c
        int main(void) { return 1; }
        '''
        '''markdown
        <!-- example: inside-a-block -->
        '''
            <!-- example: indented -->
        <!-- example: second_one -->
        ~~~python
        print("'''")
        ~~~
        """})
    found = examples_of(root / "README.md")
    assert [(e.name, e.language, e.line) for e in found] == [("first", "sh", 3), ("second_one", "python", 14)]
    assert found[0].code == "recognise info a.bmp  # 1 2\n"
    assert found[1].code == 'print("```")\n'


@pytest.mark.parametrize("text, complaint", [
    ("<!-- example: lost -->\n\n'''sh\nls\n'''\n", "just before a fence"),
    ("<!-- example: ahk -->\n'''autohotkey\nx := 1\n'''\n", "just before a fence"),
    ("<!-- example: two words -->\n'''sh\nls\n'''\n", "marker reads"),
    ("<!--example:bad!-->\n'''sh\nls\n'''\n", "marker reads"),
    ("<!-- example: open -->\n'''sh\nls\n", "never closed"),
])
def test_a_marker_that_runs_nothing_is_an_error(tmp_path: Path, text: str, complaint: str) -> None:
    tree(tmp_path, {"README.md": text})
    with pytest.raises(ExampleError, match=complaint):
        examples_of(tmp_path / "README.md")


def test_names_are_unique_over_all_pages(tmp_path: Path) -> None:
    block = "<!-- example: same -->\n'''sh\nls\n'''\n"
    tree(tmp_path, {"README.md": block, "docs/other.md": block})
    with pytest.raises(ExampleError, match=r"docs/other.md:2: .*same is taken by README.md:2"):
        all_examples(tmp_path)


FAKE_RECOGNISE = """\
#!/bin/sh
case "$1" in
  one) echo "15 13" ;;
  two) printf '15 13\\n6 10\\n' ;;
  miss) echo "-1 -1"; exit 1 ;;
  bad) echo "recognise: no such option" >&2; exit 2 ;;
esac
"""

SHELL_CASES = {
    "right": ("recognise one  # 15 13  (a note)", True),
    "wrong": ("recognise one  # 15 14", False),
    "two-lines": ("recognise two  # 15 13 / 6 10", True),
    "too-few-lines": ("recognise two  # 15 13", False),
    "quoted-hash": ("recognise one 'a # b' \\\n    --and-more  # 15 13", True),
    "miss-shown": ("recognise miss  # -1 -1  (status 1)", True),
    "miss-handled": ('recognise miss || echo "not found"', True),
    "miss-unhandled": ("recognise miss\necho after", False),
    "usage-error": ("recognise bad || true", False),
    "usage-error-answered": ("recognise bad  # ", False),
    "other-command-fails": ("false\nrecognise one  # 15 13", False),
}


def test_shell_examples_must_print_their_answers(tmp_path: Path) -> None:
    page = "".join(f"<!-- example: {name} -->\n'''sh\n{code}\n'''\n\n" for name, (code, _) in SHELL_CASES.items())
    root = tree(tmp_path / "pages", {"README.md": page})
    tool = tmp_path / "fake-recognise"
    tool.write_text(FAKE_RECOGNISE)
    tool.chmod(0o755)
    failures = run_shell(root, tool, tmp_path / "work")
    failed = {failure.split("the example ")[1].split(" ")[0] for failure in failures}
    assert failed == {name for name, (_, passes) in SHELL_CASES.items() if not passes}
    # Every example starts among the pictures the pages describe.
    assert sorted(p.name for p in (tmp_path / "work" / "right").iterdir()) == ["button.bmp", "button.png", "screen.bmp"]


def test_wheel_examples_run_beside_the_wheels_and_only_there(tmp_path: Path) -> None:
    # A stand-in for a fresh environment's pip and python: pip "installs" the wheel it is given.
    tools = tmp_path / "bin"
    tools.mkdir()
    for name, body in {"pip": 'cp "$2" installed', "python3": "cat installed"}.items():
        (tools / name).write_text(f"#!/bin/sh\n{body}\n")
        (tools / name).chmod(0o755)
    wheel = tmp_path / "tamblin-9.9.9-py3-none-any.whl"
    wheel.write_text("Box(1, 2)\n")
    examples = {
        "plain": "recognise one  # 15 13",
        "wheel-right": f"pip install {wheel.name}\npython3  # Box(1, 2)",
        "wheel-wrong": f"pip install {wheel.name}\npython3  # Box(3, 4)",
    }
    page = "".join(f"<!-- example: {name} -->\n'''sh\n{code}\n'''\n\n" for name, code in examples.items())
    root = tree(tmp_path / "pages", {"README.md": page})
    failures = run_wheel_shell(root, tools, [wheel], tmp_path / "work")
    assert [f.split("the example ")[1].split(" ")[0] for f in failures] == ["wheel-wrong"]
    assert not (tmp_path / "work" / "plain").exists()
    assert sorted(p.name for p in (tmp_path / "work" / "wheel-right").iterdir()) == [
        "button.bmp", "button.png", "installed", "screen.bmp", wheel.name]
    # The docs test leaves them to the wheels' check.
    fake = tmp_path / "fake-recognise"
    fake.write_text(FAKE_RECOGNISE)
    fake.chmod(0o755)
    assert run_shell(root, fake, tmp_path / "docs-work") == []
    assert sorted(p.name for p in (tmp_path / "docs-work").iterdir() if p.is_dir()) == [".bin", "plain"]


def test_broken_links_and_anchors_are_found(tmp_path: Path) -> None:
    root = tree(tmp_path / "repo", {
        "README.md": """\
            # Top
            [fine](docs/a.md), [fine](docs/a.md#the-tool-recognise), [fine](docs/a.md#same-1),
            [fine](#top), [fine](src/file.c#L10-L12), [fine](https://example.com/x.md#y), [fine](docs/)
            [gone](docs/missing.md) and [gone](docs/a.md#nowhere), ![gone](docs/picture.png)
            [out](../outside.md), [nowhere](#bottom), [into code](src/file.c#main)
            `[in code](not/checked.md)` and <a href="docs/b.md">gone</a>

            [ref]: docs/also-missing.md
            '''md
            [in a block](not/checked.md)
            '''
            """,
        "docs/a.md": """\
            # A
            ## The tool: `recognise`
            ## Same
            ## Same
            [back](../README.md#top)
            """,
        "src/file.c": "",
    })
    (tmp_path / "outside.md").write_text("")
    problems = check(root, [root / "README.md", root / "docs" / "a.md"])
    broken = sorted(problem.split(": ")[1] for problem in problems)
    assert broken == sorted(["docs/missing.md", "docs/a.md#nowhere", "docs/picture.png", "../outside.md",
                             "#bottom", "src/file.c#main", "docs/b.md", "docs/also-missing.md"])
