#!/usr/bin/env python3
"""Recovery copies of the real program: the text typed before a crash comes
back at the next start, even when the file was touched after the crash, and
keys typed at the offer do not answer it."""
import glob
import os
import signal

from dral_e2e import MAIN_WINDOW, DralTestCase, main, wait_until, xsession

OFFER = "Recovered text"


class RecoveryAfterACrash(DralTestCase):

    def copies(self, folder):
        return sorted(glob.glob(os.path.join(folder, "recovery", "*.recovery")))

    def copy_holds(self, folder, text):
        for name in self.copies(folder):
            with open(name, "rb") as f:
                if text in f.read():
                    return True
        return False

    def offer_geometry(self, window):
        """The offer's centre and the screen's, as the X server sees them."""
        shape = {}
        for line in self.session.xdotool("getwindowgeometry", "--shell", window).split():
            key, _, value = line.partition("=")
            shape[key] = int(value)
        centre = (shape["X"] + shape["WIDTH"] // 2, shape["Y"] + shape["HEIGHT"] // 2)
        return centre, (xsession.SCREEN[0] // 2, xsession.SCREEN[1] // 2)

    def test_touched_file_and_typed_keys_keep_the_copy(self):
        binary = self.program_folder(files={"a.txt": b"Saved.\n"})
        folder = os.path.dirname(binary)
        story = os.path.join(folder, "a.txt")
        dral = self.start(binary, story)
        dral.keys("ctrl+End")
        dral.type("Typed before the crash.")
        # The first copy is taken at the first pause, seconds after the typing.
        wait_until(lambda: self.copy_holds(folder, b"Typed before the crash."),
                   "a recovery copy of the typed text", 30, dral.alive)
        os.kill(dral.pid, signal.SIGKILL)
        dral.wait_exit()
        os.utime(story)  # touched after the crash: newer than the copy

        second = self.start(binary, story, ready=False)
        offer = second.dialog(OFFER)
        # The main window stands behind the offer, which is in the middle of the screen.
        self.assertTrue(self.session.find_windows(MAIN_WINDOW, second.pid))
        centre, screen = self.offer_geometry(offer)
        self.assertLessEqual(abs(centre[0] - screen[0]), 40, (centre, screen))
        self.assertLessEqual(abs(centre[1] - screen[1]), 40, (centre, screen))
        # The writer goes on typing: nothing is answered.
        second.type("Once upon")
        second.keys("Return")
        self.assertIn(offer, self.session.find_windows(OFFER, second.pid))

        # Escape, once the offer takes answers, keeps the copy.
        def escape_closes():
            second.keys("Escape")
            return offer not in self.session.find_windows(OFFER, second.pid)
        wait_until(escape_closes, "Escape to close the offer", 30, second.alive)
        second.main = second.program.window(MAIN_WINDOW)
        second.wait_focus(second.main)
        self.assertEqual(second.quit(), 0)
        self.assertTrue(self.copy_holds(folder, b"Typed before the crash."))
        with open(story, "rb") as f:
            self.assertEqual(f.read(), b"Saved.\n")

        # Offered again at the next start.
        third = self.start(binary, story, ready=False)
        third.dialog(OFFER)
        third.stop()


if __name__ == "__main__":
    main()
