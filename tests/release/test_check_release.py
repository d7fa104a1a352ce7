"""scripts/check-release shown catching what it is there for, on doctored copies of the release
archive that scripts/release has just made (the release tier of the test command runs this)."""

from __future__ import annotations

import re
import subprocess
import sys
import zipfile
from pathlib import Path
from typing import Callable, Dict

import pytest

ROOT = Path(__file__).resolve().parents[2]
VERSION = re.search(r"^project\(Tamblin VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text(), re.M).group(1)
ARCHIVE = ROOT / "build/release" / f"tamblin-{VERSION}.zip"
TOP = f"tamblin-{VERSION}/"


def check(archive: Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(ROOT / "scripts/check-release"), str(archive), VERSION],
                          capture_output=True, text=True)


def with_debug_section(data: bytes, tmp_path: Path) -> bytes:
    plain, debug, note = tmp_path / "plain.dll", tmp_path / "debug.dll", tmp_path / "note"
    plain.write_bytes(data)
    note.write_bytes(b"\0" * 64)
    subprocess.run(["x86_64-w64-mingw32-objcopy", f"--add-section=.debug_info={note}", str(plain), str(debug)],
                   check=True)
    return debug.read_bytes()


def renumbered(data: bytes) -> bytes:
    at = data.find(bytes.fromhex("bd04effe"))
    assert at >= 0
    return data[:at + 8] + (9 << 16).to_bytes(4, "little") + data[at + 12:]


# Each doctoring of the archive: files {name: bytes or None to drop}, and what the checker must say.
Doctor = Callable[[Dict[str, bytes], Path], None]
CASES = {
    "unlisted file": (lambda files, _: files.update({"x64/extra.txt": b"x"}), "x64/extra.txt: not listed"),
    "listed file missing": (lambda files, _: files.pop("CHANGELOG.md"), "lists CHANGELOG.md, which the archive lacks"),
    "wrong machine": (lambda files, _: files.update({"x64/recognise.exe": files["x86/recognise.exe"]}),
                      "x64/recognise.exe: not pei-x86-64"),
    "debug sections": (lambda files, tmp: files.update(
        {"x64/recognise.exe": with_debug_section(files["x64/recognise.exe"], tmp)}),
        "x64/recognise.exe: not stripped: .debug"),
    "another version": (lambda files, _: files.update({"x86/recognise.exe": renumbered(files["x86/recognise.exe"])}),
                        "x86/recognise.exe: version block says 9.0.0.0"),
    "package DLL differs": (lambda files, _: files.update(
        {"python/tamblin/x86/tamblin_recognition.dll": files["python/tamblin/x86/tamblin_recognition.dll"] + b"\0"}),
        "python/tamblin/x86/tamblin_recognition.dll differs"),
}


@pytest.fixture(scope="module")
def files() -> Dict[str, bytes]:
    if not ARCHIVE.exists():
        pytest.fail(f"{ARCHIVE} is missing: scripts/release makes it")
    with zipfile.ZipFile(ARCHIVE) as zipped:
        return {n[len(TOP):]: zipped.read(n) for n in zipped.namelist() if not n.endswith("/")}


def test_the_release_passes() -> None:
    done = check(ARCHIVE)
    assert done.returncode == 0, done.stdout + done.stderr


@pytest.mark.parametrize("case", CASES)
def test_a_doctored_release_is_refused(case: str, files: Dict[str, bytes], tmp_path: Path) -> None:
    doctor, said = CASES[case]
    doctored = dict(files)
    doctor(doctored, tmp_path)
    archive = tmp_path / ARCHIVE.name
    with zipfile.ZipFile(archive, "w") as zipped:
        for name, data in doctored.items():
            zipped.writestr(TOP + name, data)
    done = check(archive)
    faults = [line for line in done.stdout.splitlines() if line.startswith("check-release: ")]
    assert done.returncode == 1 and any(said in line for line in faults), done.stdout
    assert len(faults) == 1, faults
