#!/usr/bin/env python3
"""One running program per configuration: a second start brings the first
window to the front and ends."""
import os

from dral_e2e import Dral, DralTestCase, main, read_bytes, wait_until


class SingleInstance(DralTestCase):

    def test_second_start_brings_the_first_to_the_front_and_ends(self):
        binary = self.program_folder(files={"first.txt": b"first", "second.txt": b"second"})
        folder = os.path.dirname(binary)
        first = self.start(binary, os.path.join(folder, "first.txt"))
        first.wait_caption("Dral - first.txt")
        # Alt+Down minimises: the window is no longer shown.
        first.keys("alt+Down")
        wait_until(lambda: first.main not in self.session.find_windows(pid=first.pid),
                   "the window to be minimised")

        second = Dral(self.session, binary, [os.path.join(folder, "second.txt")])
        self.runs.append(second)
        self.assertEqual(second.wait_exit(), 0)
        self.assertEqual(self.session.find_windows(pid=second.pid), [])

        # The first is shown again with the focus, and its document is the
        # same: the second start's file has no effect.
        wait_until(lambda: first.main in self.session.find_windows(pid=first.pid),
                   "the first window to be shown again")
        first.wait_focus(first.main)
        self.assertEqual(first.caption(), "Dral - first.txt")
        first.keys("Escape")
        first.type("!")
        first.save_and_expect("first.txt", b"first!")
        self.assertEqual(read_bytes(os.path.join(folder, "second.txt")), b"second")
        self.assertEqual(first.quit(), 0)

    def test_copies_in_other_folders_run_side_by_side(self):
        one = self.start(self.program_folder())
        other = self.start(self.program_folder())
        self.assertTrue(one.alive())
        self.assertNotEqual(one.main, other.main)
        self.assertEqual(other.quit(), 0)
        one.focus()
        self.assertEqual(one.quit(), 0)


if __name__ == "__main__":
    main()
