#!/usr/bin/env python3
"""OpenCV's template match on a screen and a needle cut from it, for whole_image_bench.

    whole_image_opencv.py SCREEN.bmp:X,Y,W,H ...

X, Y: the needle's top-left pixel counted from 1. For each argument prints
"time SCREEN X Y W H SECONDS", SECONDS the fastest of several runs of matchTemplate with
TM_SQDIFF (the method behind pyautogui's search with a confidence) and minMaxLoc, the best
place, in CPU time of the process (all of OpenCV's threads), as the benchmark measures its own. Prints one line and exits 0 when cv2 (Debian's python3-opencv) is missing.
"""
import sys
import time

try:
    import cv2
except ImportError:
    print("cv2 is not installed (python3-opencv): OpenCV is not measured")
    sys.exit(0)


def main():
    screens = {}
    for argument in sys.argv[1:]:
        path, rect = argument.rsplit(":", 1)
        x, y, w, h = (int(v) for v in rect.split(","))
        if path not in screens:
            screens[path] = cv2.imread(path, cv2.IMREAD_COLOR)
        screen = screens[path]
        needle = screen[y - 1:y - 1 + h, x - 1:x - 1 + w].copy()
        best = None
        for _ in range(5):
            start = time.process_time()
            result = cv2.matchTemplate(screen, needle, cv2.TM_SQDIFF)
            _, _, where, _ = cv2.minMaxLoc(result)
            elapsed = time.process_time() - start
            best = elapsed if best is None else min(best, elapsed)
        # minMaxLoc's (column, row) from 0 at the top-left: the cut itself is the best place.
        if (where[0] + 1, where[1] + 1) != (x, y):
            print(f"note: OpenCV's best place for {w}x{h} at ({x},{y}) is ({where[0] + 1},{where[1] + 1})")
        print(f"time {path} {x} {y} {w} {h} {best:.9f}")


if __name__ == "__main__":
    main()
