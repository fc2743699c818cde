#!/usr/bin/env python3
"""Typewriter scrolling in the real program: F8 keeps the line being typed in
the middle of the screen, as the screen shows it, and remembers the choice."""
import os

from dral_e2e import SessionError, main, wait_until
from xscreen import Screen, ScreenTestCase

WIDTH, HEIGHT = 1920, 1080
# Courier New 12 points at 110 %: lines 16 points apart, 21 pixels at 96 dpi.
LINE = 22
# The info bar at the bottom edge is left out of what is looked at.
INFO_BAR = 40


class TextScreen(Screen):
    """The screen, for where the document's text (amber, D0A000, on black)
    shows."""

    def text_rows(self):
        """The rows of the screen above the info bar that hold text pixels."""
        data, stride = self.grab(WIDTH, HEIGHT)
        rows = []
        for y in range(HEIGHT - INFO_BAR):
            line = data[y * stride:y * stride + 4 * WIDTH]
            reds = line[2::4]
            if max(reds) < 0x60:
                continue
            # Amber: much red, less green, no blue (the caret is white, the
            # info bar grey and green).
            for x in range(WIDTH):
                blue, green, red = line[4 * x], line[4 * x + 1], line[4 * x + 2]
                if red >= 0x60 and blue < 0x30 and green < red:
                    rows.append(y)
                    break
        return rows


class TypewriterScrolling(ScreenTestCase):

    screen_class = TextScreen

    def ini_section(self, dral, name):
        with open(dral.path("dral.ini"), encoding="utf-8") as f:
            text = f.read()
        start = text.find(f"[{name}]")
        return text[start:].split("\n\n")[0].strip().splitlines() if start >= 0 else []

    def test_f8_keeps_the_typing_line_in_the_middle(self):
        story = "".join(f"Line {n} of the story goes on.\n" for n in range(300))
        binary = self.program_folder(files={"doc.txt": story.encode()})
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "doc.txt"))

        dral.keys("F8")
        wait_until(lambda: "TypingLine=50" in self.ini_section(dral, "Typewriter"),
                   "F8 to keep the typing line in the configuration", 10.0, dral.alive)
        dral.keys("ctrl+End")
        dral.keys(*(["Return"] * 20))
        # A line of capitals on the caret's line: the lowest text on the screen.
        dral.type("MMMMMMMM")

        seen = {}

        def marker_in_the_middle():
            rows = self.screen.text_rows()
            if not rows:
                return False
            bottom = rows[-1]
            top = bottom
            while top - 1 in rows:
                top -= 1
            seen["marker"] = (top, bottom)
            return abs((top + bottom) / 2 - HEIGHT / 2) <= LINE
        try:
            wait_until(marker_in_the_middle, "the typed line in the middle of the screen", 10.0,
                       dral.alive)
        except SessionError as error:
            raise AssertionError(f"{error}: the typed line shows at rows {seen}") from None

        # Off again: the height chosen is kept for the next F8.
        dral.keys("F8")
        wait_until(lambda: self.ini_section(dral, "Typewriter")[1:] ==
                   ["TypingLine=0", "TypingLineChosen=50"],
                   "F8 to turn typewriter scrolling off in the configuration", 10.0, dral.alive)
        dral.keys("ctrl+s")
        wait_until(lambda: os.path.getsize(dral.path("doc.txt")) > len(story), "the save", 10.0,
                   dral.alive)
        with open(dral.path("doc.txt"), "rb") as f:
            self.assertEqual(f.read(), (story + "\n" * 20 + "MMMMMMMM").encode())
        self.assertEqual(dral.quit(), 0)


if __name__ == "__main__":
    main()
