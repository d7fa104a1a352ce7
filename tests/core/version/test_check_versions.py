"""The version checker names every place left behind, and the release follows CMake's version."""

from __future__ import annotations

import os
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import check_versions  # noqa: E402

ROOT = Path(os.environ.get("TAMBLIN_SOURCE_DIR", Path(__file__).resolve().parents[3]))
FILES = ["CMakeLists.txt", "include/tamblin/recognition.h", "python/pyproject.toml", "python/tamblin/__init__.py",
         "scripts/release", "resources/app.rc", "resources/version.rc.in"]


def copy(tmp_path: Path) -> Path:
    for name in FILES:
        (tmp_path / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(ROOT / name, tmp_path / name)
    return tmp_path


def test_the_tree_agrees() -> None:
    version = check_versions.release_version(ROOT)
    assert check_versions.disagreements(ROOT, version) == []


def test_a_bumped_project_names_every_other_place(tmp_path: Path) -> None:
    root = copy(tmp_path)
    cmake = root / "CMakeLists.txt"
    cmake.write_text(cmake.read_text().replace("project(Tamblin VERSION 1.0.0", "project(Tamblin VERSION 1.2.3"))
    found = check_versions.disagreements(root, "1.2.3")
    # The release script and the version blocks are made from CMakeLists.txt, so they follow; every
    # other place is named.
    assert not any("scripts/release" in line or "version.rc.in" in line for line in found), found
    for place in ["recognition.h", "pyproject.toml", "__init__.py"]:
        assert sum(place in line for line in found) == 1, (place, found)


def test_one_place_left_behind(tmp_path: Path) -> None:
    cases = [
        ("python/tamblin/__init__.py", '__version__ = "1.0.0"', '__version__ = "1.0.1"', "__init__.py"),
        ("python/pyproject.toml", 'version = "1.0.0"', 'version = "1.1.0"', "pyproject.toml"),
        ("include/tamblin/recognition.h", "#define TAMBLIN_VERSION 0x00010000", "#define TAMBLIN_VERSION 0x00010100",
         "recognition.h"),
        ("resources/version.rc.in", '"ProductVersion", "@PROJECT_VERSION@.0"', '"ProductVersion", "1.0.0.0"',
         "ProductVersion"),
        ("resources/version.rc.in", "FILEVERSION @PROJECT_VERSION_MAJOR@,", "FILEVERSION 1,", "FILEVERSION"),
        ("resources/app.rc", "#include <windows.h>\n", "#include <windows.h>\nVS_VERSION_INFO VERSIONINFO\n",
         "version block of its own"),
        ("scripts/release", "version=$(sed", "version=2.0.0 #$(sed", "scripts/release"),
    ]
    for name, old, new, named in cases:
        root = copy(tmp_path / named)
        path = root / name
        text = path.read_text()
        assert old in text, (name, old)
        path.write_text(text.replace(old, new, 1))
        found = check_versions.disagreements(root, "1.0.0")
        assert len(found) == 1 and named in found[0], (name, found)
