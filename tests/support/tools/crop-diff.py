#!/usr/bin/env python3
"""Prints how many pixels of the same rectangle differ between two screenshots (0 when
the rectangle looks the same in both).

    crop-diff.py IMAGE-A IMAGE-B X Y W H"""
import sys

from screen_crop import read_crop


def main():
    first, second = sys.argv[1], sys.argv[2]
    x, y, w, h = map(int, sys.argv[3:7])
    _, _, a = read_crop(first, x, y, w, h)
    _, _, b = read_crop(second, x, y, w, h)
    print(sum(1 for p, q in zip(a, b) if p != q) + abs(len(a) - len(b)))


if __name__ == "__main__":
    main()
