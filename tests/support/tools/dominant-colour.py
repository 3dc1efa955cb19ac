#!/usr/bin/env python3
"""Prints the most frequent colour (as #rrggbb) of a rectangle of an image, leaving out
white and the window's grey, and how many pixels of the rectangle are near a given colour.

    dominant-colour.py IMAGE X Y W H [NEAR]"""
import sys
from collections import Counter

from screen_crop import parse_colour, read_crop


def main():
    image, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    near = sys.argv[6] if len(sys.argv) > 6 else None
    width, height, pixels = read_crop(image, x, y, w, h)
    background = {(255, 255, 255), (239, 239, 239), (240, 240, 240)}
    counts = Counter(p for p in pixels if p not in background)
    best = counts.most_common(1)[0][0] if counts else (255, 255, 255)
    line = "#%02x%02x%02x" % best
    if near:
        target = parse_colour(near)
        close = sum(1 for p in pixels if all(abs(a - b) <= 8 for a, b in zip(p, target)))
        line += f" {close}"
    print(line)


if __name__ == "__main__":
    main()
