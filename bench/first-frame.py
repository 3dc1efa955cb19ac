#!/usr/bin/env python3
"""Start-up as a viewer sees it: starts PROGRAM on the X display in $DISPLAY and prints,
in milliseconds, how long it took from the start until the screen first showed anything
else than it did before (the program's first painted frame), then ends the program.

    first-frame.py PROGRAM [ARGUMENTS...]

Every 16th row of the screen is read with XGetImage, over and over, so the figure is late
by at most one reading (the longest reading is printed as well). Exit status 1 when nothing showed within 60 s."""
import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
import time

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    display = x11.XOpenDisplay(None)
    if not display:
        print("first-frame: cannot open the display", file=sys.stderr)
        return 2
    root = x11.XDefaultRootWindow(display)
    width, height = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)

    # Every 16th row of the screen: a window's first frame covers many rows, and reading a
    # few rows is quicker than reading the whole screen, which keeps the readings close.
    def screen():
        rows = []
        for y in range(0, height, 16):
            pointer = x11.XGetImage(display, root, 0, y, width, 1, ALL_PLANES, Z_PIXMAP)
            image = XImage.from_address(pointer)
            rows.append(ctypes.string_at(image.data, image.bytes_per_line))
            x11.XDestroyImage(pointer)
        return b"".join(rows)

    before = screen()
    started = time.monotonic()
    program = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    longest = 0.0
    try:
        while time.monotonic() - started < 60 and program.poll() is None:
            reading = time.monotonic()
            if screen() != before:
                shown = time.monotonic()
                break
            longest = max(longest, time.monotonic() - reading)
            time.sleep(0.002)
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        x11.XCloseDisplay(display)
    if shown is None:
        print("first-frame: nothing showed", file=sys.stderr)
        return 1
    print("%.1f %.1f" % ((shown - started) * 1000, longest * 1000))
    return 0


if __name__ == "__main__":
    sys.exit(main())
