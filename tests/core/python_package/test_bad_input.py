"""Bad input: a clear TypeError or ValueError from the package, the failure value from the
library itself, and never a crash."""

from __future__ import annotations

import array
import ctypes
import random
import struct

import pytest

import tamblin
from tamblin._library import native
from conftest import random_image

I32 = ctypes.c_int32


@pytest.mark.parametrize("call", [
    lambda: tamblin.find_image("big", b""),
    lambda: tamblin.find_image(b"", 5),
    lambda: tamblin.find_colour(None, 0),
    lambda: tamblin.find_colour(b"", "red"),
    lambda: tamblin.find_colour(b"", 1.5),
    lambda: tamblin.find_colour(b"", 0, tolerance="8"),
    lambda: tamblin.find_colour(b"", 0, start=5),
    lambda: tamblin.find_colour(b"", 0, start=(1, "2")),
    lambda: tamblin.find_bytes([1, 2], b"\1"),
    lambda: tamblin.image_info(object()),
    lambda: tamblin.image_pixel(b"", 1.0, 1),
    lambda: tamblin.grey("0xFF"),
    lambda: tamblin.colour_difference(1, None),
    lambda: tamblin.find_all_images(b"", b"", limit="3"),
])
def test_wrong_types(call) -> None:
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("call", [
    lambda: tamblin.find_colour(b"", 2**32),
    lambda: tamblin.find_colour(b"", -(2**31) - 1),
    lambda: tamblin.find_image(b"", b"", tolerance=2**31),
    lambda: tamblin.find_image(b"", b"", start=(0, -(2**40))),
    lambda: tamblin.find_bytes(b"", b"", start=2**31),
    lambda: tamblin.colour_component(0, 2**35),
    lambda: tamblin.find_colour(memoryview(bytes(100))[::2], 0),  # not contiguous
])
def test_values_outside_32_bits_or_layouts(call) -> None:
    with pytest.raises(ValueError):
        call()


def test_colours_may_be_written_unsigned() -> None:
    assert tamblin.grey(0xFF000000) == tamblin.grey(-(2**24)) == 0
    assert tamblin.colour_component(0xFFFFFFFF, 1) == 255


def test_arrays_without_an_image_give_failure_values(rng: random.Random) -> None:
    image = random_image(rng, 8, 8, 3)
    for data in [b"", b"BM", image[:57], image[:58], bytes(70)]:
        assert tamblin.image_info(data) == (0, 0, 0, 0, 0)
        assert tamblin.image_pixel(data, 1, 1) == -1
        assert tamblin.find_image(data, image) is None
        assert tamblin.find_image(image, data) is None
        assert tamblin.find_colour(data, 0, tolerance=255) is None
        assert tamblin.find_all_colours(data, 0, tolerance=255) == []
    assert tamblin.find_bytes(b"abc", b"") == -1
    assert tamblin.find_bytes(b"", b"abc") == -1


def test_any_bytes_like_object_will_do(rng: random.Random) -> None:
    image = random_image(rng, 9, 4, 4)
    small = image[:58] + image[58 + 4 * 9 * 3:]  # not an image of its own: a header and one row
    expected = tamblin.find_colour(image, tamblin.image_pixel(image, 5, 2))
    for form in [bytearray(image), memoryview(image), memoryview(bytearray(image)), array.array("B", image),
                 memoryview(b"xx" + image)[2:]]:
        assert tamblin.find_colour(form, tamblin.image_pixel(image, 5, 2)) == expected
        assert tamblin.image_info(form) == tamblin.image_info(image)
    assert tamblin.find_bytes(bytearray(b"abcabc"), memoryview(b"ca")) == 3
    assert tamblin.find_image(image, bytearray(small)) == tamblin.find_image(image, small)


def test_the_library_refuses_null_pointers_with_sizes() -> None:
    x, y = I32(7), I32(7)
    assert native.tamblin_find_image(None, 1000, None, 0, 0, 0, 0, ctypes.byref(x), ctypes.byref(y)) == 0
    assert (x.value, y.value) == (-1, -1)
    image = random_image(random.Random(1), 4, 4, 3)
    assert native.tamblin_find_colour(image, len(image), 0, 255, 0, 0, None, ctypes.byref(y)) == 0
    assert y.value == -1
    assert native.tamblin_find_colour(None, 2**40, 0, 255, 0, 0, ctypes.byref(x), ctypes.byref(y)) == 0
    assert native.tamblin_find_bytes_tolerant(None, 5, b"a", 1, 0, 0) == -1
    assert native.tamblin_find_bytes_tolerant(b"a", 1, None, 3, 0, 0) == -1
    assert native.tamblin_get_image_pixel(None, 100, 1, 1) == -1
    info = (I32 * 5)(*range(1, 6))
    native.tamblin_get_image_info(None, 100, info)
    assert list(info) == [0] * 5
    native.tamblin_get_image_info(image, len(image), None)  # nothing to write to: nothing happens
    native.tamblin_free(None)
    # (NULL, 0) is an empty array: no image, nothing found, no failure of its own.
    assert native.tamblin_find_bytes_tolerant(None, 0, None, 0, 0, 0) == -1


def test_huge_claimed_sizes_through_the_library() -> None:
    # A header claiming the largest picture, over an array that holds a few rows of it.
    header = b"BM" + struct.pack("<III", 0, 0, 58) + struct.pack("<IiiHHII", 44, 65535, 65535, 1, 32, 0, 0) + bytes(20)
    data = header + bytes(4096)
    x, y = I32(), I32()
    assert native.tamblin_find_colour(data, len(data), 0, 0, 65535, 65535, ctypes.byref(x), ctypes.byref(y)) == 0
    assert native.tamblin_find_colour(data, len(data), 0, 0, 0, 0, ctypes.byref(x), ctypes.byref(y)) == 1
    assert native.tamblin_find_image(data, len(data), data, len(data), 0, 0, 0, ctypes.byref(x), ctypes.byref(y)) == 0
    assert tamblin.image_pixel(data, 65535, 1) == -1


def test_arrays_of_pixels_are_not_images(rng: random.Random) -> None:
    numpy = pytest.importorskip("numpy")
    big = random_image(rng, 9, 6, 3)
    small = tamblin.from_array(tamblin.to_array(big)[2:4, 3:6])
    flat = numpy.frombuffer(big, dtype=numpy.uint8)
    for wrong in [tamblin.to_array(big), numpy.zeros(70, dtype=bool), flat.astype(numpy.uint16), flat.reshape(-1, 2)]:
        for call in [lambda: tamblin.find_image(wrong, small), lambda: tamblin.find_image(wrong, small, whole=True),
                     lambda: tamblin.find_image(big, wrong), lambda: tamblin.image_info(wrong),
                     lambda: tamblin.find_colour(wrong, 0), lambda: tamblin.to_array(wrong)]:
            with pytest.raises(ValueError, match="from_array"):
                call()
    # One run of bytes is an image, whatever holds it.
    assert tamblin.image_info(flat) == tamblin.image_info(big)
    assert tamblin.find_image(bytearray(big), memoryview(small), whole=True) == tamblin.find_image(big, small, whole=True)


def test_the_extensions_tell_a_failure_from_a_miss() -> None:
    status = I32()
    x, y = I32(), I32()
    image = tamblin.from_pixels(1, 1, b"\0\0\0\0")
    assert native.tamblin_find_image_whole(None, 5, image, len(image), 0, 0, 0, 0, 0, ctypes.byref(x),
                                           ctypes.byref(y)) == -1
    assert native.tamblin_last_error_code() == 1 and b"big_image" in native.tamblin_last_error()
    assert native.tamblin_find_image_whole(image, len(image), image, len(image), 0, 0, 0, 0, 0, None, None) == -1
    assert native.tamblin_find_image_whole(image, len(image), b"", 0, 0, 0, 0, 0, 0, ctypes.byref(x),
                                           ctypes.byref(y)) == 0
    assert native.tamblin_last_error_code() == 0 and native.tamblin_last_error() == b""
    assert native.tamblin_find_all_images_whole(image, len(image), image, len(image), 0, 0, 0, 0, 0, None, 1) == -1
    assert native.tamblin_find_all_images_whole(image, len(image), image, len(image), 0, 0, 0, 0, 0, None, 0) == 0
    size = ctypes.c_size_t()
    assert not native.tamblin_load_image(b"BM", 2, 0, ctypes.byref(status), ctypes.byref(size))
    assert native.tamblin_last_error_code() == 4 and size.value == 0


MEMORY_SCRIPT = r"""
import resource, sys, tamblin
big = tamblin.from_pixels(3000, 1200, (bytes(range(251)) * 43100)[:3000 * 3 * 1200])
small = tamblin.from_pixels(1500, 1100, bytes(1500 * 3 * 1100))
vm = [l for l in open("/proc/self/status") if l.startswith("VmSize")][0].split()[1]
limit = int(vm) * 1024 + (1 << 20)
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
for call in (lambda: tamblin.find_image(big, small, whole=True),
             lambda: tamblin.find_all_images(big, small, whole=True)):
    try:
        call()
        print("answered")
    except MemoryError as error:
        print("MemoryError:", error)
"""


def test_out_of_memory_is_an_error_not_a_miss(tmp_path) -> None:
    import os
    import subprocess
    import sys

    if "asan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("the sanitizers' runtime reserves more address space than a limit allows")
    result = subprocess.run([sys.executable, "-c", MEMORY_SCRIPT], capture_output=True, text=True, timeout=120)
    lines = result.stdout.splitlines()
    assert lines == ["MemoryError: find_image: out of memory", "MemoryError: find_all_images: out of memory"], result
