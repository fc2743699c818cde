"""The session's screen as pixels, read through Xlib (XGetImage of the root),
and a test case that holds it."""
import ctypes
import ctypes.util
import os

from dral_e2e import DralTestCase, SessionError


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

    def grab(self, width=1920, height=1080):
        """The top left width x height of the screen: its pixels as BGRX
        bytes, and the bytes of one row."""
        image = self.x.XGetImage(self.display, self.root, 0, 0, width, height, 0xFFFFFFFF, 2)
        if not image:
            raise SessionError("XGetImage failed")
        try:
            im = image.contents
            if im.bits_per_pixel != 32:
                raise SessionError(f"{im.bits_per_pixel} bits per pixel")
            return ctypes.string_at(im.data, im.bytes_per_line * im.height), im.bytes_per_line
        finally:
            self.x.XFree(im.data)
            self.x.XFree(image)


class ScreenTestCase(DralTestCase):
    """A test case that reads the screen through self.screen (of screen_class)."""

    screen_class = Screen

    def setUp(self):
        super().setUp()
        self.screen = self.screen_class(self.session)

    def tearDown(self):
        self.screen.close()
        super().tearDown()
