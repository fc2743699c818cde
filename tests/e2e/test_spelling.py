#!/usr/bin/env python3
"""Spelling as you type in the real program: the underline as the screen
shows it, its menu and Shift+F7."""
import ctypes
import ctypes.util
import os
import re

from dral_e2e import DralTestCase, SessionError, main, wait_until

# The underline in pure blue on the black page: the text (D0A000), the info
# bar and the alerts colour hold no blue, so every blue pixel without red is
# underline (the caret is white).
INI = {"Spelling": {"UnderlineColor": "0000FF"}}
BLUE = re.compile(rb"[\x50-\xff]")


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """The session's screen read through Xlib (XGetImage of the root)."""

    def __init__(self, session):
        path = ctypes.util.find_library("X11")
        if not path:
            raise SessionError("libX11 is missing")
        self.x = ctypes.CDLL(path)
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        os.environ["XAUTHORITY"] = session.env["XAUTHORITY"]
        self.display = self.x.XOpenDisplay(session.env["DISPLAY"].encode())
        if not self.display:
            raise SessionError("cannot open the session's display")
        self.root = self.x.XDefaultRootWindow(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def blue_box(self, width=1920, height=1080):
        """The box (left, top, right, bottom) of the blue pixels, or None."""
        image = self.x.XGetImage(self.display, self.root, 0, 0, width, height, 0xFFFFFFFF, 2)
        if not image:
            raise SessionError("XGetImage failed")
        try:
            im = image.contents
            if im.bits_per_pixel != 32:
                raise SessionError(f"{im.bits_per_pixel} bits per pixel")
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            stride = im.bytes_per_line // 4
        finally:
            self.x.XFree(im.data)
            self.x.XFree(image)
        blue = data[0::4]  # BGRX, least significant byte first
        box = None
        for found in BLUE.finditer(blue):
            if data[4 * found.start() + 2] > 0x40:
                continue  # not blue: white (the caret) or another light colour
            y, x = divmod(found.start(), stride)
            if box is None:
                box = [x, y, x, y]
            else:
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
        return box


class SpellingAsYouType(DralTestCase):

    def setUp(self):
        super().setUp()
        self.screen = Screen(self.session)

    def tearDown(self):
        self.screen.close()
        super().tearDown()

    def wait_underline(self, dral, shown):
        wait_until(lambda: (self.screen.blue_box() is not None) == shown,
                   "the underline to " + ("show" if shown else "go"), 10.0, dral.alive)

    def test_underline_menu_and_shift_f7(self):
        binary = self.program_folder(ini=INI, files={"doc.txt": b"The quick brwn fox"},
                                     dictionary=True)
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "doc.txt"))
        self.wait_underline(dral, True)
        left, top, right, bottom = self.screen.blue_box()
        # One word's underline: a short, flat band.
        self.assertLess(bottom - top, 8)
        self.assertGreater(right - left, 10)
        self.assertLess(right - left, 200)

        dral.keys("shift+F7")
        self.wait_underline(dral, False)
        dral.keys("shift+F7")
        self.wait_underline(dral, True)
        self.assertEqual(self.screen.blue_box(), [left, top, right, bottom])

        # The Menu key with the caret in the word opens its menu too.
        dral.keys("Home", "ctrl+Right", "ctrl+Right", "Right", "Menu")
        wait_until(lambda: len(self.session.find_windows(pid=dral.pid)) > 1, "the menu", 10.0,
                   dral.alive)
        dral.keys("Escape")
        wait_until(lambda: len(self.session.find_windows(pid=dral.pid)) == 1, "the menu to close",
                   10.0, dral.alive)

        # A right click on the word: en_US suggests "brawn", then "brown" (as
        # LiveSpellingTest.SuggestionsComeFromTheKeptDictionary checks).
        self.session.xdotool("mousemove", str((left + right) // 2), str(top - 6), "click", "3")
        wait_until(lambda: len(self.session.find_windows(pid=dral.pid)) > 1, "the menu", 10.0,
                   dral.alive)
        dral.keys("Down", "Down", "Return")
        self.wait_underline(dral, False)
        dral.save_and_expect("doc.txt", b"The quick brown fox")
        self.assertEqual(dral.quit(), 0)


if __name__ == "__main__":
    main()
