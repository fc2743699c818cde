#!/usr/bin/env python3
"""Documents on disk, read and written by the real program: every encoding
and line ending, byte for byte."""
import os

from dral_e2e import DralTestCase, main

ENCODE = {"UTF8": "utf-8", "ANSI": "cp1252"}
BREAK = {"Unix": "\n", "DOS": "\r\n", "Mac": "\r"}


class DocumentFiles(DralTestCase):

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
                dral.change_format(encoding, line_ending)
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


if __name__ == "__main__":
    main()
