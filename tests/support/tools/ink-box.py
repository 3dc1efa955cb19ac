#!/usr/bin/env python3
"""Prints the bounding box of the ink in a rectangle of a screenshot, as X Y W H in the
screen's coordinates ("none" when there is none): the pixels of text drawn in the window's
text colour (dark and grey, near black) or, given NEAR, the pixels near that colour.

    ink-box.py IMAGE X Y W H [NEAR]

Dark and grey: every channel below 110 and the channels within 40 of each other, which
leaves out the cars' purple and navy."""
import sys

from screen_crop import parse_colour, read_crop


def main():
    image, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    near = sys.argv[6] if len(sys.argv) > 6 else None
    width, height, pixels = read_crop(image, x, y, w, h)
    if near:
        target = parse_colour(near)

        def ink(p):
            return all(abs(a - b) <= 60 for a, b in zip(p, target))
    else:
        def ink(p):
            return max(p) < 110 and max(p) - min(p) <= 40
    left, top, right, bottom = width, height, -1, -1
    for row in range(height):
        for column in range(width):
            if ink(pixels[row * width + column]):
                left, right = min(left, column), max(right, column)
                top, bottom = min(top, row), max(bottom, row)
    if right < 0:
        print("none")
    else:
        print(x + left, y + top, right - left + 1, bottom - top + 1)


if __name__ == "__main__":
    main()
