#!/usr/bin/env python3
"""Saves that fail or cannot be made while the writer types: nothing the
writer did not ask for takes the keyboard, so every key typed reaches the
text."""
import os
import subprocess
import tempfile
import unittest

from dral_e2e import DralTestCase, main, read_bytes, wait_for_bytes

AUTO_SAVE_EVERY_PARAGRAPH = {"AutoSave": {"AutoAfterParagraphsActive": "True",
                                          "AutoAfterParagraphs": "1"}}


class SmallDisk:
    """A tmpfs of 256 KiB mounted on a folder, filled to the last block."""

    def __init__(self, folder):
        self.folder = folder
        self.filler = os.path.join(folder, "filler")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", folder],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise unittest.SkipTest(f"cannot mount a tmpfs: {done.stderr.strip()}")

    def fill(self):
        with open(self.filler, "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"f" * 4096)
            except OSError:
                pass

    def free(self):
        os.remove(self.filler)

    def unmount(self):
        subprocess.run(["umount", self.folder], capture_output=True)


class SavesWhileTyping(DralTestCase):

    def test_a_failing_auto_save_takes_no_keys(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a tmpfs needs root")
        binary = self.program_folder(ini=AUTO_SAVE_EVERY_PARAGRAPH)
        folder = tempfile.mkdtemp(prefix="small-", dir=os.path.dirname(binary))
        disk = SmallDisk(folder)
        self.addCleanup(disk.unmount)
        doc = os.path.join(folder, "doc.txt")
        with open(doc, "wb") as f:
            f.write(b"First")
        disk.fill()
        dral = self.start(binary, doc)
        dral.keys("Escape", "ctrl+End")
        # Every Enter saves and every save fails for want of space: before,
        # the box it raised took the first word of the next paragraph.
        dral.type("a")
        dral.keys("Return")
        dral.type("Second")
        dral.keys("Return")
        dral.type("Third")
        self.assertEqual(read_bytes(doc), b"First")
        self.assertEqual(self.session.find_windows("^Dral$", dral.pid), [])
        # With space again, the writer's own save writes every word.
        disk.free()
        dral.save_and_expect(os.path.relpath(doc, dral.folder), b"Firsta\nSecond\nThird")
        self.assertEqual(dral.quit(), 0)

    def test_an_auto_save_never_asks_the_ansi_question(self):
        original = "\u03a9 ok".encode("utf-8")
        binary = self.program_folder(ini=AUTO_SAVE_EVERY_PARAGRAPH,
                                     files={"omega.txt": original})
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "omega.txt"))
        dral.keys("Escape")
        dral.change_format("ANSI", "Unix")
        dral.keys("ctrl+End")
        # ANSI cannot hold the omega: the save on Enter would have to ask, and
        # the "N" typed next would have answered "save with substitutes".
        dral.keys("Return")
        dral.type("Next")
        self.assertEqual(self.session.find_windows("^Dral$", dral.pid), [])
        self.assertEqual(read_bytes(dral.path("omega.txt")), original)
        # The writer's own save asks; Yes saves as UTF-8, every character kept.
        dral.keys("ctrl+s")
        dral.dialog("Dral")
        dral.keys("alt+y")
        wait_for_bytes(dral.path("omega.txt"), "\u03a9 ok\nNext".encode("utf-8"),
                       alive=dral.alive)
        self.assertEqual(dral.quit(), 0)


if __name__ == "__main__":
    main()
