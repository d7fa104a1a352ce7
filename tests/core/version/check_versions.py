#!/usr/bin/env python3
"""Every place that states Tamblin's version against CMake's project version, the one source.

usage: check_versions.py --root SOURCE --version X.Y.Z [--library LIBRARY]

The header's TAMBLIN_VERSION, the library's tamblin_version(), the version block's template, the
Python package's __version__ and pyproject version, and the release script's archive name. Each
disagreement is printed on a line of its own; the exit status is 1 when there is any.
"""

from __future__ import annotations

import argparse
import ctypes
import re
import subprocess
import sys
from pathlib import Path
from typing import Callable, List, Optional, Tuple

Version = Tuple[int, int, int]


def parse(text: str) -> Version:
    parts = [int(p) for p in text.split(".")]
    if len(parts) != 3:
        raise ValueError(f"{text!r} is not MAJOR.MINOR.PATCH")
    return parts[0], parts[1], parts[2]


def packed(version: Version) -> int:
    major, minor, patch = version
    return major << 16 | minor << 8 | patch


def _one(pattern: str, text: str, where: str) -> re.Match:
    found = list(re.finditer(pattern, text, re.MULTILINE))
    if len(found) != 1:
        raise LookupError(f"{where}: {len(found)} matches of {pattern!r}, wanted 1")
    return found[0]


def header_version(root: Path) -> int:
    text = (root / "include/tamblin/recognition.h").read_text(encoding="utf-8")
    return int(_one(r"^#define TAMBLIN_VERSION (0x[0-9A-Fa-f]+)\s*$", text, "recognition.h").group(1), 16)


def resource_versions(path: Path) -> List[Tuple[str, str]]:
    """(field, value) of every version field of a resource script, as written."""
    text = path.read_text(encoding="utf-8")
    fields = []
    for name in ("FILEVERSION", "PRODUCTVERSION"):
        m = _one(rf"^\s*{name}\s+(\S+)\s*,\s*(\S+)\s*,\s*(\S+)\s*,\s*(\S+)\s*$", text, path.name)
        fields.append((name, ".".join(m.groups())))
    for name in ("FileVersion", "ProductVersion"):
        fields.append((name, _one(rf'VALUE\s+"{name}"\s*,\s*"([^"]*)"', text, path.name).group(1)))
    return fields


# The one version block every Windows file is given (cmake/version_resource.cmake) takes its numbers
# from the project's version; the built blocks are read back by the Win32 resources test.
FROM_PROJECT = {"FILEVERSION": "@PROJECT_VERSION_MAJOR@.@PROJECT_VERSION_MINOR@.@PROJECT_VERSION_PATCH@.0",
                "FileVersion": "@PROJECT_VERSION@.0"}
FROM_PROJECT["PRODUCTVERSION"] = FROM_PROJECT["FILEVERSION"]
FROM_PROJECT["ProductVersion"] = FROM_PROJECT["FileVersion"]


def pyproject_version(root: Path) -> str:
    text = (root / "python/pyproject.toml").read_text(encoding="utf-8")
    return _one(r'^version\s*=\s*"([^"]*)"\s*$', text, "pyproject.toml").group(1)


def package_version(root: Path) -> str:
    text = (root / "python/tamblin/__init__.py").read_text(encoding="utf-8")
    return _one(r'^__version__\s*=\s*"([^"]*)"\s*$', text, "__init__.py").group(1)


def release_version(root: Path) -> str:
    """The version the release script names its archive after, by running its own line for it."""
    text = (root / "scripts/release").read_text(encoding="utf-8")
    line = _one(r"^version=.*$", text, "scripts/release").group(0)
    if not re.search(r"tamblin-\$version\.zip", text):
        raise LookupError("scripts/release: the archive is not named tamblin-$version.zip")
    return subprocess.run(["bash", "-c", f"{line}\nprintf %s \"$version\""], cwd=root, capture_output=True,
                          text=True, check=True).stdout


def library_version(library: str) -> int:
    return ctypes.CDLL(library).tamblin_version()


def disagreements(root: Path, version: str, library: Optional[str] = None) -> List[str]:
    expected = parse(version)
    found: List[str] = []

    def check(what: str, read: Callable[[], object], want: object) -> None:
        try:
            value = read()
        except (OSError, LookupError, ValueError, subprocess.CalledProcessError) as error:
            found.append(f"{what}: {error}")
            return
        if value != want:
            shown = f"{value:#010x}" if isinstance(value, int) else repr(value)
            wanted = f"{want:#010x}" if isinstance(want, int) else repr(want)
            found.append(f"{what} is {shown}, the project's version {version} makes it {wanted}")

    check("TAMBLIN_VERSION in include/tamblin/recognition.h", lambda: header_version(root), packed(expected))
    if library is not None:
        check(f"tamblin_version() of {library}", lambda: library_version(library), packed(expected))
    template = root / "resources/version.rc.in"
    try:
        for name, value in resource_versions(template):
            check(f"{name} of resources/{template.name}", lambda value=value: value, FROM_PROJECT[name])
    except (OSError, LookupError) as error:
        found.append(str(error))
    for script in sorted((root / "resources").glob("*.rc")):
        if "VERSIONINFO" in script.read_text(encoding="utf-8"):
            found.append(f"resources/{script.name} states a version block of its own; version.rc.in is the one")
    check("version in python/pyproject.toml", lambda: pyproject_version(root), version)
    check("__version__ in python/tamblin/__init__.py", lambda: package_version(root), version)
    check("the archive name of scripts/release", lambda: release_version(root), version)
    return found


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--version", required=True, help="CMake's PROJECT_VERSION")
    parser.add_argument("--library", help="the built shared library, asked for tamblin_version()")
    arguments = parser.parse_args()
    found = disagreements(arguments.root, arguments.version, arguments.library)
    for line in found:
        print(line)
    if not found:
        print(f"every version agrees: {arguments.version}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
