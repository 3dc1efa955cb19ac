#!/usr/bin/env python3
"""Prints the runs of rows with ink in a rectangle of a screenshot, top first, one
"TOP HEIGHT" a line in the screen's coordinates: ink as ink-box.py has it, the text
colour's dark and grey. A narrow strip at a letter's stem gives the stem's height, and so a
capital's, each line of text one run.

    ink-rows.py IMAGE X Y W H"""
import sys

from screen_crop import read_crop


def main():
    image, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    width, height, pixels = read_crop(image, x, y, w, h)

    def ink(p):
        return max(p) < 110 and max(p) - min(p) <= 40

    top = None
    for row in range(height + 1):
        inked = row < height and any(ink(pixels[row * width + c]) for c in range(width))
        if inked and top is None:
            top = row
        elif not inked and top is not None:
            print(y + top, row - top)
            top = None


if __name__ == "__main__":
    main()
