#!/usr/bin/env python3
"""`recognise` on PNG files: every colour type and depth read right, and hostile files (truncated,
lying sizes, zlib bombs) refused with status 2 and one line on stderr, never a crash, a sanitizer
report or a huge allocation.

usage: png_files.py [--sanitized] WORKDIR RECOGNISE [RUNNER...]
--sanitized: the binary runs under ASan, which reserves more address space than a memory limit
allows: the runs under a memory limit, and the bomb that needs gigabytes, are left out.
"""
import os
import resource
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_writer import chunk, ihdr, png, raw_png  # noqa: E402

failures = []


def run(argv, limit_mb=None, extra_env=None):
    env = dict(os.environ, **(extra_env or {}))
    env["ASAN_OPTIONS"] = "exitcode=86:" + env.get("ASAN_OPTIONS", "")
    env["UBSAN_OPTIONS"] = "exitcode=86:halt_on_error=1:" + env.get("UBSAN_OPTIONS", "")

    def limit():
        if limit_mb:
            resource.setrlimit(resource.RLIMIT_AS, (limit_mb << 20, limit_mb << 20))

    p = subprocess.run(argv, capture_output=True, text=True, timeout=120, env=env, preexec_fn=limit)
    return p.returncode, p.stdout, p.stderr


def check(name, ok, detail=""):
    if not ok:
        failures.append(f"{name}: {detail}")


def main():
    args = sys.argv[1:]
    sanitized = "--sanitized" in args
    args = [a for a in args if a != "--sanitized"]
    workdir, exe, runner = args[0], args[1], args[2:]
    os.makedirs(workdir, exist_ok=True)

    def path(name):
        return os.path.join(workdir, name)

    def recognise(*a, limit_mb=None, extra_env=None):
        return run(runner + [exe] + list(a), limit_mb, extra_env)

    # Each file, and the colour values of pixel (2, 1) and (1, 2), and whether it comes out at 32 bits.
    rgb = [[(255, 0, 0), (0, 255, 0), (7, 8, 9)], [(0, 0, 255), (10, 20, 30), (1, 1, 1)]]
    good = {
        "rgb8": (png(rgb, 8, 2), "0x0000FF00", "0x00FF0000", False),
        "rgb8-interlaced-split": (png(rgb, 8, 2, interlace=1, split=3), "0x0000FF00", "0x00FF0000", False),
        "rgb16": (png([[(c * 257 for c in p) and tuple(c * 257 for c in p) for p in row] for row in rgb], 16, 2),
                  "0x0000FF00", "0x00FF0000", False),
        "rgba8": (png([[(1, 2, 3, 255), (4, 5, 6, 0)], [(7, 8, 9, 128), (0, 0, 0, 255)]], 8, 6),
                  "0x00060504", "0x00090807", True),
        "rgba16": (png([[(65535, 0, 0, 65535), (0, 65535, 0, 0)], [(0, 0, 65535, 65535), (1, 1, 1, 1)]], 16, 6),
                   "0x0000FF00", "0x00FF0000", True),
        "grey1": (png([[(0,), (1,)], [(1,), (0,)]], 1, 0), "0x00FFFFFF", "0x00FFFFFF", False),
        "grey2": (png([[(0,), (1,)], [(3,), (0,)]], 2, 0), "0x00555555", "0x00FFFFFF", False),
        "grey4": (png([[(0,), (1,)], [(15,), (0,)]], 4, 0), "0x00111111", "0x00FFFFFF", False),
        "grey8": (png([[(0,), (100,)], [(200,), (0,)]], 8, 0), "0x00646464", "0x00C8C8C8", False),
        "grey16": (png([[(0,), (25700,)], [(51400,), (0,)]], 16, 0), "0x00646464", "0x00C8C8C8", False),
        "grey-alpha8": (png([[(0, 255), (100, 0)], [(200, 255), (0, 255)]], 8, 4), "0x00646464", "0x00C8C8C8", True),
        "grey-alpha16": (png([[(0, 65535), (25700, 0)], [(51400, 65535), (0, 65535)]], 16, 4),
                         "0x00646464", "0x00C8C8C8", True),
        "palette1": (png([[(0,), (1,)], [(1,), (0,)]], 1, 3, palette=[(1, 2, 3), (4, 5, 6)]),
                     "0x00060504", "0x00060504", False),
        "palette2-trns": (png([[(0,), (1,)], [(2,), (0,)]], 2, 3, palette=[(1, 2, 3), (4, 5, 6), (7, 8, 9)],
                              trns=bytes([255, 0])), "0x00060504", "0x00090807", True),
        "palette4": (png([[(0,), (2,)], [(1,), (0,)]], 4, 3, palette=[(1, 2, 3), (4, 5, 6), (7, 8, 9)]),
                     "0x00090807", "0x00060504", False),
        "palette8": (png([[(0,), (2,)], [(1,), (0,)]], 8, 3, palette=[(1, 2, 3), (4, 5, 6), (7, 8, 9)]),
                     "0x00090807", "0x00060504", False),
        # Indices past the palette read as opaque black, whatever the decoder's memory held.
        "palette4-short": (png([[(0,), (15,)], [(9,), (0,)]], 4, 3, palette=[(1, 2, 3)]), "0x00000000", "0x00000000",
                           False),
        "palette8-short-trns": (png([[(0,), (200,)], [(1,), (0,)]], 8, 3, palette=[(1, 2, 3), (4, 5, 6)],
                                    trns=bytes([0])), "0x00000000", "0x00060504", True),
    }
    for name, (data, right, below, alpha) in good.items():
        with open(path(name + ".png"), "wb") as f:
            f.write(data)
        code, out, err = recognise("pixel", path(name + ".png"), "2", "1")
        check(name, code == 0 and out.strip() == right, f"pixel (2, 1): {code} {out!r} {err!r}")
        code, out, err = recognise("pixel", path(name + ".png"), "1", "2")
        check(name, code == 0 and out.strip() == below, f"pixel (1, 2): {code} {out!r} {err!r}")
        code, out, err = recognise("info", path(name + ".png"))
        check(name, code == 0 and out.split()[2] == ("32" if alpha else "24"), f"info: {code} {out!r} {err!r}")

    def refused(name, data, limit_mb=None, command=("info",), extra_env=None):
        with open(path(name), "wb") as f:
            f.write(data)
        code, out, err = recognise(*command, path(name), limit_mb=limit_mb, extra_env=extra_env)
        lines = err.strip().splitlines()
        check(name, code == 2 and out == "" and len(lines) == 1 and name in lines[0],
              f"status {code}, stdout {out!r}, stderr {err!r}")
        return lines[0] if lines else ""

    # Lying sizes: refused before allocating (under a memory limit far below what they claim).
    limit = None if sanitized else 256
    data = zlib.compress(b"\0" * 4000)
    refused("claims-65535-square.png", raw_png(65535, 65535, 8, 6, data), limit)
    refused("claims-65535-square-16bit.png", raw_png(65535, 65535, 16, 6, data), limit)
    refused("claims-70000-wide.png", raw_png(70000, 1, 8, 2, data), limit)
    refused("claims-zero-high.png", raw_png(10, 0, 8, 2, data), limit)
    refused("claims-4e9-high.png", raw_png(1, 4000000000, 8, 0, data), limit)
    refused("chunk-past-the-end.png", b"\x89PNG\r\n\x1a\n" + ihdr(4, 4, 8, 2) + b"\x7f\xff\xff\xf0IDAT" + data, limit)
    refused("bad-depth.png", raw_png(4, 4, 3, 2, data), limit)
    refused("bad-colour-type.png", raw_png(4, 4, 8, 5, data), limit)
    refused("no-image-data.png", b"\x89PNG\r\n\x1a\n" + ihdr(4, 4, 8, 2) + chunk(b"IEND", b""), limit)
    refused("palette-missing.png", raw_png(2, 2, 8, 3, zlib.compress(b"\0\0\0" * 2)), limit)
    refused("garbage-data.png", raw_png(8, 8, 8, 2, b"\x78\x9c" + bytes(range(200))), limit)
    # Zlib bombs: data that inflates to far more than the image needs stops at the image's size.
    bomb = zlib.compressobj(9)
    stream = b"".join(bomb.compress(b"\0" * (1 << 20)) for _ in range(256)) + bomb.flush()  # 256 MB
    refused("bomb-in-a-small-image.png", raw_png(64, 64, 8, 6, stream), limit)
    refused("bomb-claiming-its-size.png", raw_png(16383, 4096, 8, 6, stream[:len(stream) // 8]), limit)
    if not sanitized:
        # Claims as much as its data inflates to (1 GB): more than a 512 MB process may take.
        big = zlib.compressobj(9)
        stream = b"".join(big.compress(b"\0" * (1 << 20)) for _ in range(1024)) + big.flush()
        bomb = raw_png(16384, 16383, 8, 6, stream)
        message = refused("bomb-of-1-gb.png", bomb, 512, extra_env={"TAMBLIN_MAX_PIXELS": "300000000"})
        check("bomb-of-1-gb.png", "memory" in message or "decoded" in message, message)
        message = refused("bomb-of-1-gb-default.png", bomb, 512)
        check("bomb-of-1-gb-default.png", "limit" in message and "TAMBLIN_MAX_PIXELS" in message, message)
    # A 1-bit picture packs 8 pixels a byte and deflate 1032 bytes in one: 65 KB may claim half a
    # gigapixel honestly. The pixel limit refuses it before anything is inflated.
    honest = zlib.compressobj(9)
    line = b"\0" + bytes(23170 // 8 + 1)
    stream = b"".join(honest.compress(line) for _ in range(23170)) + honest.flush()
    message = refused("half-a-gigapixel.png", raw_png(23170, 23170, 1, 0, stream), limit)
    check("half-a-gigapixel.png", "limit" in message, message)
    with open(path("small-limit.png"), "wb") as f:
        f.write(png(rgb, 8, 2))
    code, out, err = recognise("info", path("small-limit.png"), extra_env={"TAMBLIN_MAX_PIXELS": "lots"})
    check("TAMBLIN_MAX_PIXELS=lots", code == 2 and "TAMBLIN_MAX_PIXELS" in err, f"{code} {out!r} {err!r}")
    code, out, err = recognise("info", path("small-limit.png"), extra_env={"TAMBLIN_MAX_PIXELS": "6"})
    check("small-limit.png", code == 0 and out.split()[:2] == ["3", "2"], f"{code} {out!r} {err!r}")
    code, out, err = recognise("info", path("small-limit.png"), extra_env={"TAMBLIN_MAX_PIXELS": "5"})
    check("small-limit.png at 5", code == 2 and "limit" in err, f"{code} {out!r} {err!r}")
    # Every prefix of a good file: refused, or (too short to be a PNG) taken as bytes.
    whole = good["rgba16"][0]
    for cut in range(1, len(whole)):
        name = f"cut-{cut}.png"
        with open(path(name), "wb") as f:
            f.write(whole[:cut])
        code, out, err = recognise("info", path(name))
        ok = (code == 2 and out == "" and len(err.strip().splitlines()) == 1) or (cut < 8 and code == 1)
        check(name, ok, f"status {code}, stdout {out!r}, stderr {err!r}")
    # A needle PNG that cannot be read fails a search the same way.
    refused("claims-65535-square.png", raw_png(65535, 65535, 8, 6, data), limit,
            command=("find-image", path("rgb8.png")))

    for f in failures:
        print("FAIL", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
