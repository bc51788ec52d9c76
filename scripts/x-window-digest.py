#!/usr/bin/python3
"""Prints the size and the SHA-256 of what an X window shows, read with
XGetImage through libX11: two windows that show the same picture print the
same line. For the end-to-end runs of the Windows wizard, which compare a
dialog with one shown in a known case.
    scripts/x-window-digest.py WINDOW-ID   (DISPLAY names the X server)
"""
import ctypes
import hashlib
import sys

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the pixel data's layout.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
    ]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: x-window-digest.py WINDOW-ID")
    window = int(sys.argv[1], 0)
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
        [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("x-window-digest.py: no X display")
    root = ctypes.c_ulong()
    x, y = ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = (ctypes.c_uint() for _ in range(4))
    if not x11.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth)):
        sys.exit("x-window-digest.py: no window %s" % sys.argv[1])
    image = x11.XGetImage(display, window, 0, 0, width.value, height.value, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit("x-window-digest.py: the window %s cannot be read" % sys.argv[1])
    row_bytes = image.contents.width * image.contents.bits_per_pixel // 8
    digest = hashlib.sha256()
    for row in range(image.contents.height):
        start = row * image.contents.bytes_per_line
        # The padding at the end of a row is left out: it is not the picture.
        digest.update(ctypes.string_at(ctypes.addressof(image.contents.data.contents) + start, row_bytes))
    print("%dx%d %s" % (width.value, height.value, digest.hexdigest()))


main()
