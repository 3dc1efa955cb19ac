#!/usr/bin/env python3
"""Prints whether the pointer can be seen on the X display, as the XFixes extension has the
cursor image that the X server draws now: "shown" when any of its pixels has ink, "hidden"
when the image is wholly transparent. Exit code 1 when there is no display or no XFixes.

    x-cursor.py"""
import ctypes
import ctypes.util
import sys


class CursorImage(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_short), ("y", ctypes.c_short),
        ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
        ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
        ("cursor_serial", ctypes.c_ulong),
        ("pixels", ctypes.POINTER(ctypes.c_ulong)),
        ("atom", ctypes.c_ulong),
        ("name", ctypes.c_char_p),
    ]


def library(name, soname):
    path = ctypes.util.find_library(name) or soname
    return ctypes.CDLL(path)


def main():
    x11 = library("X11", "libX11.so.6")
    xfixes = library("Xfixes", "libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("x-cursor: cannot connect to the display", file=sys.stderr)
        return 1
    event, error = ctypes.c_int(), ctypes.c_int()
    if not xfixes.XFixesQueryExtension(display, ctypes.byref(event), ctypes.byref(error)):
        print("x-cursor: no XFIXES extension", file=sys.stderr)
        x11.XCloseDisplay(display)
        return 1
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        print("x-cursor: no cursor image", file=sys.stderr)
        x11.XCloseDisplay(display)
        return 1
    cursor = image.contents
    # ARGB, one pixel a long: any alpha is ink.
    ink = any(cursor.pixels[i] & 0xFF000000 for i in range(cursor.width * cursor.height))
    print("shown" if ink else "hidden")
    x11.XFree(image)
    x11.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
