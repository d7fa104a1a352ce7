#!/usr/bin/env python3
"""A search through the Python package against the same search through the C++ core, on 1920 x 1080
screens: the ctypes call is the difference. Target: the package costs at most 1.1 x the core.

    cmake --build --preset native --target tamblin_python_bench_core tamblin_python -j2
    python3 bench/python/python_vs_core.py [--screens=DIR] [BUILD_DIR]

BUILD_DIR defaults to build/native. The real screens come from DIR ($TAMBLIN_BENCH_SCREENS, else
../shared/bench beside the checkout); without them, a seeded random screen stands in.
"""

from __future__ import annotations

import json
import os
import platform
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

root = Path(__file__).resolve().parents[2]
arguments = [a for a in sys.argv[1:] if not a.startswith("--screens=")]
screens = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--screens=")),
               os.environ.get("TAMBLIN_BENCH_SCREENS", str(root.parent / "shared" / "bench")))
build = Path(arguments[0]) if arguments else root / "build" / "native"
sys.path.insert(0, str(build / "python"))
import tamblin  # noqa: E402


def cpu_model() -> str:
    try:
        for line in open("/proc/cpuinfo", encoding="utf-8"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def screen(name: str) -> bytes:
    path = Path(screens) / f"{name}-1920x1080.bmp"
    if path.exists():
        return tamblin.load_image(path)
    print(f"({path} is absent: a seeded random screen stands in)")
    rng = random.Random(name)
    import numpy
    return tamblin.from_array(numpy.random.default_rng(rng.randrange(2**32)).integers(0, 256, (1080, 1920, 3),
                                                                                         numpy.uint8))


def python_time(call) -> float:
    """CPU time of one call in microseconds, the mean over about 0.1 s of calls."""
    call()
    count = max(1, int(0.1 / max(1e-7, timed(call, 3))))
    return timed(call, count) * 1e6


def timed(call, count: int) -> float:
    # CPU time of this thread: the machine may be shared, and waiting for a core is no cost of ours.
    start = time.thread_time()
    for _ in range(count):
        call()
    return (time.thread_time() - start) / count


def main(rounds: int = 7) -> int:
    desktop, photo = screen("desktop"), screen("photo")
    absent = tamblin.from_array(tamblin.to_array(photo)[500:516, 900:916])
    present = tamblin.from_array(tamblin.to_array(desktop)[20:36, 400:416])
    missing_colour = 0x0000FE
    while tamblin.find_colour(desktop, missing_colour) is not None:
        missing_colour += 0x010000
    cases = [  # name, kind, big, small or colour, tolerance
        ("image 16x16 absent, tol 0", "image", desktop, absent, 0),
        ("image 16x16 absent, tol 8", "image", desktop, absent, 8),
        ("image 16x16 near top, tol 0", "image", desktop, present, 0),
        ("colour absent, tol 0", "colour", desktop, missing_colour, 0),
        ("colour absent, tol 8", "colour", desktop, missing_colour, 8),
    ]
    with tempfile.TemporaryDirectory() as folder:
        files, specs = {}, []
        for index, (name, kind, big, what, tolerance) in enumerate(cases):
            for key, data in (("big", big), ("small", what)):
                if isinstance(data, bytes) and id(data) not in files:
                    files[id(data)] = os.path.join(folder, f"{index}-{key}.bmp")
                    Path(files[id(data)]).write_bytes(data)
            second = files[id(what)] if kind == "image" else str(what)
            specs.append(f"case{index}:{kind}:{files[id(big)]}:{second}:{tolerance}")
        # Rounds alternate between the core and the package, so that both see the same machine;
        # the median round counts. CPU times on both sides.
        core_rounds: dict = {}
        python_rounds: dict = {}
        calls = []
        for big_index, (name, kind, big, what, tolerance) in enumerate(cases):
            if kind == "image":
                calls.append(lambda big=big, what=what, tolerance=tolerance: tamblin.find_image(big, what, tolerance))
            else:
                calls.append(lambda big=big, what=what, tolerance=tolerance: tamblin.find_colour(big, what, tolerance))
        for _ in range(rounds):
            report = subprocess.run([str(build / "bench" / "python" / "tamblin_python_bench_core"),
                                     "--benchmark_min_time=0.1", "--benchmark_format=json", *specs],
                                    capture_output=True, text=True, check=True)
            for b in json.loads(report.stdout)["benchmarks"]:
                core_rounds.setdefault(b["run_name"], []).append(b["cpu_time"] / 1000.0)  # ns -> us
            for index, call in enumerate(calls):
                python_rounds.setdefault(index, []).append(python_time(call))
    core = {name: statistics.median(times) for name, times in core_rounds.items()}

    print(f"CPU: {cpu_model()}; Python {platform.python_version()}, tamblin over ctypes")
    print("| search (1920 x 1080, 24 bits) | answer | C++ core µs (CPU) | Python µs (CPU) | Python / core |")
    print("|---|---|---|---|---|")
    worst = 0.0
    for index, (name, kind, big, what, tolerance) in enumerate(cases):
        call = calls[index]
        mine = statistics.median(python_rounds[index])
        theirs = core[f"case{index}"]
        worst = max(worst, mine / theirs)
        print(f"| {name} | {call()} | {theirs:.1f} | {mine:.1f} | {mine / theirs:.3f} |")
    print(f"Worst ratio {worst:.3f} (target at most 1.1): {'met' if worst <= 1.1 else 'MISSED'}")
    return 0 if worst <= 1.1 else 1


if __name__ == "__main__":
    sys.exit(main())
