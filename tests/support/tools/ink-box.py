#!/usr/bin/env python3
"""Prints the bounding box of the ink in a rectangle of a screenshot, as X Y W H in the
screen's coordinates ("none" when there is none): the pixels of text drawn in the window's
text colour (dark and grey, near black) or, given NEAR, the pixels near that colour.

    ink-box.py IMAGE X Y W H [NEAR]

Dark and grey: every channel below 110 and the channels within 40 of each other, which
leaves out the cars' purple and navy. It reads the image through ImageMagick's convert,
as a binary PPM, as dominant-colour.py does."""
import subprocess
import sys


def main():
    image, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    near = sys.argv[6] if len(sys.argv) > 6 else None
    ppm = subprocess.run(["convert", image, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "ppm:-"],
                         check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    data = fields[4]
    if near:
        target = tuple(int(near[i:i + 2], 16) for i in (1, 3, 5))

        def ink(p):
            return all(abs(a - b) <= 60 for a, b in zip(p, target))
    else:
        def ink(p):
            return max(p) < 110 and max(p) - min(p) <= 40
    left, top, right, bottom = width, height, -1, -1
    for row in range(height):
        for column in range(width):
            i = (row * width + column) * 3
            if ink(tuple(data[i:i + 3])):
                left, right = min(left, column), max(right, column)
                top, bottom = min(top, row), max(bottom, row)
    if right < 0:
        print("none")
    else:
        print(x + left, y + top, right - left + 1, bottom - top + 1)


if __name__ == "__main__":
    main()
