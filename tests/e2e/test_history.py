#!/usr/bin/env python3
"""The writing history's screens in the real program: the daily goal in the
info bar, in the alerts colour once met, and the History page's table of
days copied from Ctrl+K. Needs the history joined to the main window (the
goal box and the History page are fed from it)."""
import datetime
import os

from dral_e2e import main, wait_until
from xscreen import ScreenTestCase

# The alerts colour pure red, the bar's text grey: the only red of
# the bar's left half is the goal box once met (the start-up hint, also in
# the alerts colour, is drawn at the right).
INI = {"Theme": {"ExtraForegroundColor": "FF0000", "InfoFont": "Verdana:12:[]:C0C0C0"},
       "History": {"DailyGoal": "10", "DailyGoalUnits": "guWords", "GoalInfo": "True"}}
TWELVE = "one two three four five six seven eight nine ten eleven twelve "


def red_pixels(screen, top, width=1920, height=1080):
    """How many pure red pixels the left half of the screen has below top."""
    data, stride = screen.grab(width, height)
    count = 0
    for y in range(top, height):
        row = data[y * stride:y * stride + 4 * (width // 2)]
        for x in range(0, len(row), 4):
            b, g, r = row[x], row[x + 1], row[x + 2]
            if r > 0xC0 and g < 0x50 and b < 0x50:
                count += 1
    return count


class WritingHistory(ScreenTestCase):

    def test_daily_goal_in_the_info_bar_and_the_history_table(self):
        binary = self.program_folder(ini=INI, files={"doc.txt": b""})
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "doc.txt"))
        bar_top = 1080 - 60  # the bar is at the bottom of the screen
        self.assertEqual(red_pixels(self.screen, bar_top), 0)

        dral.type(TWELVE)
        wait_until(lambda: red_pixels(self.screen, bar_top) > 20,
                   "the goal box in the alerts colour", 20.0, dral.alive)

        # Ctrl+K, the History page, Copy to clipboard.
        dral.keys("ctrl+k")
        window = dral.dialog("Statistics")
        dral.keys("alt+h", "alt+c")
        dral.wait_closed(window)
        table = self.session.wait_clipboard(lambda text: text.startswith(b"Date\t"),
                                            "the history table on the clipboard")
        today = datetime.date.today().isoformat().encode()
        rows = [line.split(b"\t") for line in table.splitlines()[1:]]
        self.assertIn([today, b"12"], [row[:2] for row in rows], table)
        dral.keys("ctrl+s")
        self.assertEqual(dral.quit(), 0)


if __name__ == "__main__":
    main()
