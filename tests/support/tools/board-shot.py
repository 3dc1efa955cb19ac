#!/usr/bin/python3
"""Reads a screenshot of the whole screen with the board on an empty yard, and says whether
the board stands whole on it: "ok: ..." and exit code 0, or each fault and exit code 1.

    board-shot.py IMAGE WIDTHxHEIGHT+X+Y

The geometry is the board window's, as the X server has it. What is checked, by pixels only:
- the window lies inside the screen;
- the 120 free slots show 120 grey cars of one size, whole, in 8 rows of 15, inside the
  window (a car cut by the screen's edge or covered by another part is smaller, or missing);
- the clock's rim is a whole circle that no car lies on;
- the legend's black frame is closed on all four sides, and no text touches it;
- a line parts each row of slots from the next (the row panels' bevel).

It uses Debian's NumPy and SciPy, hence Debian's own interpreter."""
import subprocess
import sys

import numpy as np
from scipy import ndimage

GREY_CAR = (128, 128, 128)
EIGHT = np.ones((3, 3), bool)


def load(path):
    ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    return np.frombuffer(fields[4][:width * height * 3], dtype=np.uint8).reshape(height, width, 3).astype(int)


def near(image, colour, within):
    return np.abs(image - np.array(colour)).max(axis=2) <= within


def boxes(mask):
    labels, _ = ndimage.label(mask, EIGHT)
    # (left, top, width, height) of each component
    return [(s[1].start, s[0].start, s[1].stop - s[1].start, s[0].stop - s[0].start)
            for s in ndimage.find_objects(labels)]


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def clusters(values, gap):
    groups = []
    for v in sorted(values):
        if groups and v - groups[-1][-1] <= gap:
            groups[-1].append(v)
        else:
            groups.append([v])
    return groups


def main():
    image = load(sys.argv[1])
    w, h, x, y = (int(v) for v in sys.argv[2].replace("+", "x").split("x"))
    screen_h, screen_w = image.shape[:2]
    faults = []
    if x < 0 or y < 0 or x + w > screen_w or y + h > screen_h:
        faults.append(f"the window {sys.argv[2]} leaves the {screen_w}x{screen_h} screen")
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, screen_w), min(y + h, screen_h)
    window = image[y0:y1, x0:x1]

    # The cars: grey bodies, thin grey strokes (text's antialiasing, bevels) opened away.
    body = ndimage.binary_opening(near(window, GREY_CAR, 24), np.ones((3, 3), bool))
    found = boxes(body)
    if not found:
        print("FAIL: no car on the screen")
        return 1
    widest = max(b[2] for b in found)
    tallest = max(b[3] for b in found)
    cars = [b for b in found if b[2] >= widest - 2 and b[3] >= tallest - 2]
    smaller = [b for b in found if b not in cars and b[2] >= widest * 0.6 and b[3] >= tallest * 0.6]
    if len(cars) != 120:
        faults.append(f"{len(cars)} whole cars of {widest}x{tallest} pixels, not 120 "
                      f"({len(smaller)} smaller ones: {smaller[:4]})")
    rows = clusters([c[1] for c in cars], tallest // 2)
    if len(rows) != 8 or any(len(r) != 15 for r in rows):
        faults.append(f"the cars stand in rows of {[len(r) for r in rows]}, not 8 of 15")
    for c in cars:
        if c[0] == 0 or c[1] == 0 or c[0] + c[2] >= x1 - x0 or c[1] + c[3] >= y1 - y0:
            faults.append(f"a car at {c} touches the edge of what is on the screen")
            break

    # The text colour: black, for the legend's frame and texts; the clock's dark grey rim.
    dark = near(window, (0, 0, 0), 60)
    # Any grey darker than the window's face: the rim is thin, and smoothed, on a wall screen.
    grey_ink = (window.max(axis=2) < 200) & (window.max(axis=2) - window.min(axis=2) <= 40)
    rim = boxes(grey_ink)
    round_ones = [b for b in rim if abs(b[2] - b[3]) <= 2 and b[2] >= tallest]
    if not round_ones:
        faults.append("no whole clock face")
    else:
        clock = max(round_ones, key=lambda b: b[2])
        if any(overlaps(clock, c) for c in cars):
            faults.append(f"a car lies on the clock at {clock}")

    # The legend's frame: the widest black component that is neither the clock nor text.
    exact_black = near(window, (0, 0, 0), 0)
    framed = [b for b in boxes(exact_black) if b[2] > 3 * tallest and b[3] > tallest]
    if not framed:
        faults.append("no legend frame")
    else:
        fl, ft, fw, fh = max(framed, key=lambda b: b[2] * b[3])
        edges = {"top": exact_black[ft, fl:fl + fw], "bottom": exact_black[ft + fh - 1, fl:fl + fw],
                 "left": exact_black[ft:ft + fh, fl], "right": exact_black[ft:ft + fh, fl + fw - 1]}
        for name, line in edges.items():
            if not line.all():
                faults.append(f"the legend frame at {fl + x0},{ft + y0} {fw}x{fh} lacks {np.count_nonzero(~line)} "
                              f"pixels of its {name} edge")
        # The frame's lines are whole device pixels, more than one at a high scale.
        thick = 1
        while thick < fh // 2 and exact_black[ft + thick, fl:fl + fw].all():
            thick += 1
        inside = dark[ft + thick:ft + fh - thick, fl + thick:fl + fw - thick]
        touching = inside[0].any() or inside[-1].any() or inside[:, 0].any() or inside[:, -1].any()
        if touching:
            faults.append("text of the legend touches its frame")

    # A line across the slot area between each row of cars and the next, and above the first.
    if len(rows) >= 2 and cars:
        left = min(c[0] for c in cars)
        right = max(c[0] + c[2] for c in cars)
        row_tops = [min(r) for r in rows]
        row_bottoms = [max(c[1] + c[3] for c in cars if c[1] in r) for r in rows]
        white = near(window[:, left:right], (255, 255, 255), 8)
        across = ~white.any(axis=1)  # a row of pixels with no white from the first car to the last
        for i in range(len(rows) - 1):
            if not across[row_bottoms[i]:row_tops[i + 1]].any():
                faults.append(f"no line parts the rows of cars at y {row_bottoms[i] + y0}..{row_tops[i + 1] + y0}")

    if faults:
        for fault in faults:
            print("FAIL:", fault)
        return 1
    print(f"ok: 120 cars of {widest}x{tallest} in 8 rows, the clock and the legend's frame whole")
    return 0


if __name__ == "__main__":
    sys.exit(main())
