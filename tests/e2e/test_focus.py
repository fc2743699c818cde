#!/usr/bin/env python3
"""Focus mode in the real program: F9 dims every paragraph but the caret's,
as the screen shows it, the dimming follows the caret, F9 again lights
everything, and the choice is kept in dral.ini."""
import os

from dral_e2e import main, wait_until
from xscreen import Screen, ScreenTestCase

# The default look: text D0A000 on black. Dimmed by 35 % towards the black
# background a fully covered pixel is 87 68 00; at the edges of glyphs the lit
# text passes through that colour too, so what counts is how many pixels of
# each there are, against the screen before F9.
TEXT = (0xD0, 0xA0)
DIMMED = (0x87, 0x68)
PARAGRAPHS = [b"Lit.", b"The rest of the text is dimmed while focus mode is on. " * 3,
              b"And so is this paragraph, which comes last. " * 3]


class FocusScreen(Screen):

    def counts(self, width=1920, height=1080):
        """Pixels of the text colour and of the dimmed colour (within a few
        steps), above the info bar at the bottom."""
        data, _ = self.grab(width, height - 60)
        blue, green, red = data[0::4], data[1::4], data[2::4]  # BGRX
        full = dimmed = 0
        for r, g, b in zip(red, green, blue):
            if r < 0x60 or b > 0x20:
                continue
            if abs(r - TEXT[0]) <= 6 and abs(g - TEXT[1]) <= 6:
                full += 1
            elif abs(r - DIMMED[0]) <= 3 and abs(g - DIMMED[1]) <= 3:
                dimmed += 1
        return full, dimmed


class FocusMode(ScreenTestCase):

    screen_class = FocusScreen

    def test_f9_dims_and_undims(self):
        binary = self.program_folder(files={"doc.txt": b"\n".join(PARAGRAPHS)})
        folder = os.path.dirname(binary)
        dral = self.start(binary, os.path.join(folder, "doc.txt"))
        wait_until(lambda: self.screen.counts()[0] > 300, "the text to show", 10.0, dral.alive)
        full, dimmed = self.screen.counts()

        dral.keys("F9")
        wait_until(lambda: self.screen.counts()[1] > dimmed * 3, "the dimming", 10.0, dral.alive)
        # Only "Lit." keeps the text colour: a small part of what showed.
        self.assertLess(self.screen.counts()[0], full / 5)
        with open(os.path.join(folder, "dral.ini"), "rb") as f:
            self.assertIn(b"[Focus]\r\nFocusMode=True\r\n", f.read())

        # The caret on the last paragraph lights that one.
        dral.keys("ctrl+End")
        wait_until(lambda: self.screen.counts()[0] > full / 3, "the last paragraph lit", 10.0,
                   dral.alive)
        self.assertLess(self.screen.counts()[0], full * 2 / 3)

        dral.keys("F9")
        wait_until(lambda: self.screen.counts()[0] > full * 9 / 10, "the dimming to go", 10.0,
                   dral.alive)
        self.assertLess(self.screen.counts()[1], dimmed * 2 + 50)
        with open(os.path.join(folder, "dral.ini"), "rb") as f:
            self.assertIn(b"[Focus]\r\nFocusMode=False\r\n", f.read())
        self.assertEqual(dral.quit(), 0)


if __name__ == "__main__":
    main()
