#!/usr/bin/env python3
"""Prints the most frequent colour (as #rrggbb) of a rectangle of an image, leaving out
white and the window's grey, and how many pixels of the rectangle are near a given colour.

    dominant-colour.py IMAGE X Y W H [NEAR]

It reads the image through ImageMagick's convert, as a binary PPM."""
import subprocess
import sys
from collections import Counter


def main():
    image, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    near = sys.argv[6] if len(sys.argv) > 6 else None
    ppm = subprocess.run(["convert", image, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "ppm:-"],
                         check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each separated by whitespace.
    fields = ppm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    data = fields[4]
    pixels = [tuple(data[i:i + 3]) for i in range(0, width * height * 3, 3)]
    background = {(255, 255, 255), (239, 239, 239), (240, 240, 240)}
    counts = Counter(p for p in pixels if p not in background)
    best = counts.most_common(1)[0][0] if counts else (255, 255, 255)
    line = "#%02x%02x%02x" % best
    if near:
        target = tuple(int(near[i:i + 2], 16) for i in (1, 3, 5))
        close = sum(1 for p in pixels if all(abs(a - b) <= 8 for a, b in zip(p, target)))
        line += f" {close}"
    print(line)


if __name__ == "__main__":
    main()
