#!/usr/bin/env python3
"""The real program's questions about documents: characters that ANSI cannot
hold, and unsaved changes at closing."""
import os

from dral_e2e import DralTestCase, main, read_bytes, wait_for_bytes


class DocumentQuestions(DralTestCase):

    def test_characters_ansi_cannot_hold_are_asked_about(self):
        original = "\u03a9 ok".encode("utf-8")
        binary = self.program_folder(files={"omega.txt": original})
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "omega.txt"))
        dral.keys("Escape")
        dral.type("!")
        dral.change_format("ANSI", "Unix")

        # Cancel: nothing is written. The question shown again proves that the
        # first answer has been handled.
        dral.keys("ctrl+s")
        box = dral.dialog("Dral")
        dral.keys("Escape")
        dral.wait_closed(box)
        dral.keys("ctrl+s")
        box = dral.dialog("Dral")
        self.assertEqual(read_bytes(dral.path("omega.txt")), original)

        # No: ANSI with a substitute.
        dral.keys("alt+n")
        wait_for_bytes(dral.path("omega.txt"), b"? ok!", alive=dral.alive)

        # Yes: UTF-8 instead, and it stays UTF-8.
        dral.keys("ctrl+s")
        box = dral.dialog("Dral")
        dral.keys("Return")
        wait_for_bytes(dral.path("omega.txt"), "\u03a9 ok!".encode("utf-8"), alive=dral.alive)
        dral.type("?")
        dral.save_and_expect("omega.txt", "\u03a9 ok!?".encode("utf-8"))
        self.assertEqual(dral.quit(), 0)

    def test_close_question_saves_a_new_document_in_the_default_format(self):
        binary = self.program_folder(ini={"Defaults": {"Encoding": "ANSI",
                                                       "LineEndings": "DOS"}})
        dral = self.start(binary)
        dral.wait_caption("Dral - No name")
        dral.type("first")
        dral.keys("Return")
        # The default autocorrection makes the dash.
        dral.type("d--e")

        # Cancel keeps the window open with its text.
        dral.keys("ctrl+q")
        box = dral.dialog("Dral")
        dral.keys("Escape")
        dral.wait_closed(box)
        self.assertTrue(dral.alive())

        # Yes asks for a name, saves and ends.
        dral.keys("ctrl+q")
        dral.dialog("Dral")
        dral.keys("alt+y")
        dral.dialog("Save")
        target = dral.path("new story.txt")
        dral.type(target)
        dral.keys("Return")
        self.assertEqual(dral.wait_exit(), 0)
        self.assertEqual(read_bytes(target), b"first\r\nd\x97e")

    def test_close_question_no_loses_the_changes(self):
        binary = self.program_folder(files={"kept.txt": b"kept\n"})
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "kept.txt"))
        dral.type("lost ")
        dral.keys("ctrl+q")
        dral.dialog("Dral")
        dral.keys("alt+n")
        self.assertEqual(dral.wait_exit(), 0)
        self.assertEqual(read_bytes(dral.path("kept.txt")), b"kept\n")


if __name__ == "__main__":
    main()
