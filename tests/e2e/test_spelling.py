#!/usr/bin/env python3
"""Spelling as you type in the real program: the underline as the screen
shows it, its menu and Shift+F7."""
import os
import re

from dral_e2e import main, wait_until
from xscreen import Screen, ScreenTestCase

# The underline in pure blue on the black page: the text (D0A000), the info
# bar and the alerts colour hold no blue, so every blue pixel without red is
# underline (the caret is white).
INI = {"Spelling": {"UnderlineColor": "0000FF"}}
BLUE = re.compile(rb"[\x50-\xff]")


class SpellingScreen(Screen):

    def blue_box(self, width=1920, height=1080):
        """The box (left, top, right, bottom) of the blue pixels, or None."""
        data, row = self.grab(width, height)
        stride = row // 4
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


class SpellingAsYouType(ScreenTestCase):

    screen_class = SpellingScreen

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
