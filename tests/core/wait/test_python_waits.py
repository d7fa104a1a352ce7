"""python/tamblin/waits.py over a stand-in for the DLL's wait functions (the library built here has no
screen): what each wait hands the library, what it makes of the answers, Ctrl+C and a Cancel from
another thread ending a wait at once, failures raised with the reason the waiting thread kept.
docs/waits.md's Python example runs here too, against the same stand-in."""

from __future__ import annotations

import _thread
import ctypes
import os
import re
import sys
import threading
import time
from pathlib import Path
from typing import Dict, List, Optional

import pytest

import tamblin
from tamblin import _library
from tamblin import waits

SOURCE = Path(os.environ.get("TAMBLIN_SOURCE_DIR") or Path(__file__).resolve().parents[3])
sys.path.insert(0, str(SOURCE / "tests" / "core" / "docs"))
from doc_examples import write_fixtures  # noqa: E402  (the pictures every example of the pages starts with)

FOUND, NOT_FOUND, FAILED, CANCELLED = 1, 0, -1, -2


class FakeLibrary:
    """The wait functions of the C interface, played in Python: a wait blocks until its script's
    moment, its timeout or its cancel, then answers; everything else goes to the real library."""

    def __init__(self, real: object) -> None:
        self.real = real
        self.cancels: Dict[int, threading.Event] = {}
        self.freed: List[int] = []
        self.lists: Dict[int, List[tuple]] = {}
        self.calls: List[tuple] = []
        self.answer_after: Optional[float] = 0.0  # seconds; None: never
        self.answer = (FOUND, 0, 1, 1)  # status, index, x, y
        self.error = (3, b"the window 0x1234 is gone")
        self.errors = threading.local()
        self._next = 100

    def __getattr__(self, name: str) -> object:
        return getattr(self.real, name)

    def _handle(self) -> int:
        self._next += 8
        return self._next

    # The thread's last failure, as the library keeps it.
    def tamblin_last_error_code(self) -> int:
        return getattr(self.errors, "code", 0)

    def tamblin_last_error(self) -> bytes:
        return getattr(self.errors, "message", b"")

    def tamblin_wait_cancel_new(self) -> int:
        handle = self._handle()
        self.cancels[handle] = threading.Event()
        return handle

    def tamblin_wait_cancel(self, handle: int) -> None:
        self.cancels[handle].set()

    def tamblin_wait_cancel_free(self, handle: int) -> None:
        self.freed.append(handle)

    def tamblin_needles_new(self) -> int:
        handle = self._handle()
        self.lists[handle] = []
        return handle

    def tamblin_needles_add_image(self, handle, data, size, tolerance, whole, transparent, has_transparent) -> int:
        self.lists[handle].append(("image", ctypes.string_at(data, size) if data else b"", tolerance, whole,
                                   transparent, has_transparent))
        return len(self.lists[handle]) - 1

    def tamblin_needles_add_colour(self, handle, colour, tolerance) -> int:
        self.lists[handle].append(("colour", colour, tolerance))
        return len(self.lists[handle]) - 1

    def tamblin_needles_free(self, handle: int) -> None:
        self.freed.append(handle)

    def _wait(self, cancel: int, timeout_ms: int) -> int:
        limit = self.answer_after
        if limit is None or (timeout_ms >= 0 and timeout_ms / 1000 < limit):
            # No limit is 5 s here: a wait that is never cancelled fails its test instead of hanging.
            limit = 5.0 if timeout_ms < 0 else timeout_ms / 1000
            status = NOT_FOUND
        else:
            status = self.answer[0]
        if self.cancels[cancel].wait(limit):
            return CANCELLED
        if status == FAILED:
            self.errors.code, self.errors.message = self.error
        return status

    def tamblin_wait_needles(self, handle, gone, x, y, width, height, window, timeout_ms, interval_ms, cancel, index,
                             ax, ay) -> int:
        self.calls.append(("needles", list(self.lists[handle]), gone, x, y, width, height, window, timeout_ms,
                           interval_ms))
        status = self._wait(cancel, timeout_ms)
        found = status == FOUND
        index._obj.value, ax._obj.value, ay._obj.value = self.answer[1:] if found else (-1, -1, -1)
        return status

    def tamblin_wait_change(self, *arguments) -> int:
        self.calls.append(("change",) + arguments[:-1])
        return self._wait(arguments[-1], arguments[-3])

    def tamblin_wait_settled(self, *arguments) -> int:
        self.calls.append(("settled",) + arguments[:-1])
        return self._wait(arguments[-1], arguments[-3])


@pytest.fixture
def fake(monkeypatch: pytest.MonkeyPatch) -> FakeLibrary:
    library = FakeLibrary(_library.native)
    monkeypatch.setattr(_library, "native", library)
    return library


def picture(width: int = 2, height: int = 2) -> bytes:
    return tamblin.from_pixels(width, height, bytes(range(3 * width)).ljust(4 * ((3 * width + 3) // 4), b"\0") * height)


def test_a_wait_for_images_hands_on_its_needles_region_and_times(fake: FakeLibrary) -> None:
    fake.answer = (FOUND, 1, 15, 13)
    one, two = picture(), picture(3, 1)
    assert waits.wait_image([one, two], timeout=2.5, interval=0.25, x=10, y=20, width=300, height=200, tolerance=4,
                            whole=True, transparent=0x00FF00FF) == (1, (15, 13))
    kind, needles, *rest = fake.calls[-1]
    assert rest == [0, 10, 20, 300, 200, None, 2500, 250]
    assert needles == [("image", one, 4, 1, 0x00FF00FF, 1), ("image", two, 4, 1, 0x00FF00FF, 1)]
    # One image, the class's search, a window, no limit.
    assert waits.wait_image(one, timeout=None, window=0x1234) == (1, (15, 13))
    assert fake.calls[-1][1:] == ([("image", one, 0, 0, 0, 0)], 0, 0, 0, 0, 0, 0x1234, -1, 100)
    # Colours, and a wait for gone of both kinds.
    assert waits.wait_colour([0x0000FF, 0xFF000000], tolerance=2, timeout=0) == (1, (15, 13))
    assert fake.calls[-1][1] == [("colour", 0x0000FF, 2), ("colour", -0x1000000, 2)]
    assert fake.calls[-1][8] == 0
    assert waits.wait_gone(one, colours=0x00FF00, timeout=1) is True
    assert fake.calls[-1][1:3] == ([("image", one, 0, 0, 0, 0), ("colour", 0x00FF00, 0)], 1)
    # Every list and cancel was freed.
    assert sorted(fake.freed) == sorted(list(fake.lists) + list(fake.cancels))


def test_a_png_with_alpha_brings_its_transparent_colour(fake: FakeLibrary, tmp_path: Path) -> None:
    write_fixtures(tmp_path)
    holes = tamblin.load_image(tmp_path / "button.png")  # its pixels (1, 1) and (3, 2) of alpha 0
    waits.wait_image([holes, tamblin.load_image(tmp_path / "button.bmp")], whole=True)
    (_, image, _, whole, transparent, has_transparent), (*_, plain_whole, _, has_none) = fake.calls[-1][1]
    assert (whole, has_transparent, plain_whole, has_none) == (1, 1, 1, 0)
    assert tamblin.image_pixel(image, 1, 1) == tamblin.image_pixel(image, 3, 2) == transparent


def test_change_and_settled(fake: FakeLibrary) -> None:
    assert waits.wait_change(timeout=3, interval=0.05, tolerance=8, share=0.25, settle=0.4, window=7) is True
    assert fake.calls[-1] == ("change", 0, 0, 0, 0, 7, 8, 0.25, 400, 3000, 50)
    assert waits.wait_change() is True
    assert fake.calls[-1][7:] == (0.0, -1, 30000, 100)
    assert waits.wait_settled(1.5, x=1, y=2, width=3, height=4) is True
    assert fake.calls[-1] == ("settled", 1, 2, 3, 4, None, 0, 0.0, 1500, 30000, 100)


def test_a_timeout_returns_none(fake: FakeLibrary) -> None:
    fake.answer_after = None
    started = time.monotonic()
    assert waits.wait_image(picture(), timeout=0.3) is None
    assert waits.wait_colour(0x0000FF, timeout=0) is None
    assert waits.wait_gone(colours=[1, 2], timeout=0.1) is None
    assert waits.wait_change(timeout=0.1) is None
    assert waits.wait_settled(0.5, timeout=0.1) is None
    assert time.monotonic() - started < 3


def test_a_failure_raises_the_reason_the_waiting_thread_kept(fake: FakeLibrary) -> None:
    fake.answer = (FAILED, 0, 0, 0)
    with pytest.raises(OSError, match="wait_image: the window 0x1234 is gone"):
        waits.wait_image(picture(), window=0x1234)
    fake.error = (1, b"the interval must be at least 1 ms")
    with pytest.raises(ValueError, match="interval must be at least 1 ms"):
        waits.wait_change(interval=0.0001)
    assert sorted(fake.freed) == sorted(list(fake.lists) + list(fake.cancels))


def test_ctrl_c_ends_a_wait_at_once(fake: FakeLibrary) -> None:
    fake.answer_after = None
    timer = threading.Timer(0.3, _thread.interrupt_main)
    started = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        waits.wait_image(picture(), timeout=None, interval=5)
    took = time.monotonic() - started
    timer.join()
    assert took < 0.3 + 0.5, "within a slice of the join, not after the 5 s interval"
    (handle,) = fake.cancels
    assert fake.cancels[handle].is_set() and handle in fake.freed
    assert [t for t in threading.enumerate() if t.name.startswith("tamblin") and t.is_alive()] == [], "the worker ended"


def test_a_cancel_from_another_thread(fake: FakeLibrary) -> None:
    fake.answer_after = None
    cancel = waits.Cancel()
    threading.Timer(0.2, cancel.cancel).start()
    started = time.monotonic()
    with pytest.raises(waits.WaitCancelled):
        waits.wait_change(timeout=None, interval=10, cancel=cancel)
    assert time.monotonic() - started < 0.2 + 0.5
    # It stays cancelled: the next wait given it ends at once.
    with pytest.raises(waits.WaitCancelled):
        waits.wait_colour(0x0000FF, timeout=None, cancel=cancel)
    assert cancel.cancelled


@pytest.mark.parametrize("call, error", [
    (lambda: waits.wait_image(picture(), transparent=0x00FF00FF), ValueError),
    (lambda: waits.wait_image(picture(), timeout=-1), ValueError),
    (lambda: waits.wait_image(picture(), timeout="10"), TypeError),
    (lambda: waits.wait_image(picture(), interval=None), TypeError),
    (lambda: waits.wait_image(None), TypeError),
    (lambda: waits.wait_image(picture(), x=2**40), ValueError),
    (lambda: waits.wait_colour("red"), TypeError),
    (lambda: waits.wait_change(share="half"), TypeError),
    (lambda: waits.wait_settled(None), TypeError),
])
def test_arguments_refused_before_any_wait(fake: FakeLibrary, call, error) -> None:
    with pytest.raises(error):
        call()
    assert fake.calls == []


def windows_examples(language: str) -> List[str]:
    """The blocks of docs/waits.md marked <!-- windows-example: NAME --> in a language."""
    text = (SOURCE / "docs" / "waits.md").read_text(encoding="utf-8")
    found = re.findall(r"^<!-- windows-example: [\w-]+ -->\n```(\w+)\n(.*?)^```", text, flags=re.S | re.M)
    return [code for fence, code in found if fence == language]


def test_the_pages_python_example(fake: FakeLibrary, tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    (example,) = windows_examples("python")
    write_fixtures(tmp_path)
    monkeypatch.chdir(tmp_path)
    # What the stage of the Windows examples answers (tests/win32/waits/doc_examples_test.cpp).
    fake.answer = (FOUND, 0, 15, 13)
    # A library without a screen exports no waits: the example finds them where Windows has them.
    for name in ("wait_image", "wait_colour", "wait_gone", "wait_change", "wait_settled", "Cancel", "WaitCancelled"):
        monkeypatch.setattr(tamblin, name, getattr(waits, name), raising=False)
    exec(compile(example, "docs/waits.md", "exec"), {"__name__": "__main__"})
    assert {call[0] for call in fake.calls} >= {"needles", "change"}
