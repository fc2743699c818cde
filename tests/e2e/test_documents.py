#!/usr/bin/env python3
"""Documents on disk, written by the real program: every encoding and line
ending byte for byte, the ANSI question, and the close question."""
import os

from dral_e2e import DralTestCase, main, read_bytes, wait_for_bytes

# The File format dialog's lists: a letter picks the entry it begins.
ENCODING_KEY = {"UTF8": "u", "ANSI": "a"}
LINE_ENDING_KEY = {"Unix": "u", "DOS": "d", "Mac": "m"}
ENCODE = {"UTF8": "utf-8", "ANSI": "cp1252"}
BREAK = {"Unix": "\n", "DOS": "\r\n", "Mac": "\r"}


class DocumentFiles(DralTestCase):

    def change_format(self, dral, encoding, line_ending):
        """Ctrl+E, picks the encoding and line ending, Change."""
        dral.keys("ctrl+e")
        dialog = dral.dialog("File format")
        dral.keys(ENCODING_KEY[encoding], "Tab", LINE_ENDING_KEY[line_ending], "Return")
        dral.wait_closed(dialog)

    def test_saves_each_encoding_and_line_ending_byte_for_byte(self):
        original = "caf\u00e9 au lait\nsecond line".encode("utf-8")
        binary = self.program_folder(files={"story.txt": original})
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "story.txt"))
        dral.wait_caption("Dral - story.txt")
        # Esc puts the caret at the very end.
        dral.keys("Escape")
        dral.type("!")
        text = "caf\u00e9 au lait\nsecond line!"
        for encoding, line_ending in (("UTF8", "DOS"), ("UTF8", "Mac"), ("ANSI", "Unix"),
                                      ("ANSI", "DOS"), ("ANSI", "Mac"), ("UTF8", "Unix")):
            with self.subTest(encoding=encoding, line_ending=line_ending):
                self.change_format(dral, encoding, line_ending)
                expected = text.replace("\n", BREAK[line_ending]).encode(ENCODE[encoding])
                dral.save_and_expect("story.txt", expected)
        self.assertEqual(dral.quit(), 0)

    def test_reads_and_keeps_each_format(self):
        # A "z" is typed at the very end of each: after the last line ending
        # when the text ends with one.
        cases = [
            ("unix, utf-8", "na\u00efve\nline two\n".encode("utf-8"), None),
            ("dos, utf-8", "na\u00efve\r\nline two\r\n".encode("utf-8"), None),
            ("mac, utf-8", "na\u00efve\rline two\r".encode("utf-8"), None),
            ("dos, ansi", "na\u00efve\r\nline two".encode("cp1252"), None),
            # Every byte of an ANSI file comes back, the unassigned ones too.
            ("ansi, unassigned bytes", b"x\x81\x8d\x8f\x90\x9d\xe9y\n", None),
            # A UTF-8 byte-order mark is not kept.
            ("utf-8 with a byte-order mark", b"\xef\xbb\xbfmark\n", b"mark\nz"),
        ]
        for what, data, expected in cases:
            with self.subTest(what):
                binary = self.program_folder(files={"doc.txt": data})
                dral = self.start(binary, os.path.join(os.path.dirname(binary), "doc.txt"))
                dral.keys("Escape")
                dral.type("z")
                dral.save_and_expect("doc.txt", expected or data + b"z")
                self.assertEqual(dral.quit(), 0)

    def test_mixed_line_endings_are_told_and_written_as_dos(self):
        # One CR LF among LF endings makes the file DOS; the writer is told at
        # opening what saving will change.
        binary = self.program_folder(files={"mixed.txt": b"a\nb\r\nc\n"})
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "mixed.txt"),
                          ready=False)
        box = dral.dialog("Dral")
        dral.keys("Return")
        dral.wait_closed(box)
        dral.wait_ready()
        dral.keys("Escape")
        dral.type("z")
        dral.save_and_expect("mixed.txt", b"a\r\nb\r\nc\r\nz")
        self.assertEqual(dral.quit(), 0)

    def test_characters_ansi_cannot_hold_are_asked_about(self):
        original = "\u03a9 ok".encode("utf-8")
        binary = self.program_folder(files={"omega.txt": original})
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "omega.txt"))
        dral.keys("Escape")
        dral.type("!")
        self.change_format(dral, "ANSI", "Unix")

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
