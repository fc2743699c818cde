#!/usr/bin/env python3
"""Typing into the real program: autocorrection and quick texts, checked in
the saved file."""
import os

from dral_e2e import DralTestCase, main


class Typing(DralTestCase):

    def start_with(self, ini, content):
        binary = self.program_folder(ini=ini, files={"doc.txt": content})
        dral = self.start(binary, os.path.join(os.path.dirname(binary), "doc.txt"))
        dral.keys("Escape")
        return dral

    def test_autocorrection_replaces_what_is_typed(self):
        dral = self.start_with(
            {"Misc": {"AutocorrectEntries": "teh:the;--:\u2014;(c):\u00a9;<<:\u00ab;"
                                            "a\\:b:ratio"}},
            b"Notes:")
        # "((c)" stays: the second "(" can begin no entry and empties what was
        # collected; "a:b" comes from an entry whose text holds a colon.
        dral.type(" teh cat -- (c) ((c) <<x a:b")
        dral.save_and_expect(
            "doc.txt", "Notes: the cat \u2014 \u00a9 ((c) \u00abx ratio".encode("utf-8"))
        self.assertEqual(dral.quit(), 0)

    def test_blank_lines_typed_with_enter_after_enter(self):
        dral = self.start_with({}, b"x\r\n")
        dral.keys("ctrl+End")
        dral.type("a")
        dral.keys("Return", "Return", "Return")
        dral.type("b")
        dral.keys("Return", "Return")
        dral.save_and_expect("doc.txt", b"x\r\na\r\n\r\n\r\nb\r\n\r\n")
        self.assertEqual(dral.quit(), 0)

    def test_autocorrection_off_leaves_the_text(self):
        dral = self.start_with({"Misc": {"AutocorrectEnabled": "False"}}, b"x")
        dral.type(" -- (c)")
        dral.save_and_expect("doc.txt", b"x -- (c)")
        self.assertEqual(dral.quit(), 0)

    def test_quick_texts(self):
        dral = self.start_with(
            {"Misc": {"QuickTexts": "dear Sir;Best regards;Yours faithfully;a\\;b"}},
            b"To the editor")
        dral.keys("Return", "alt+d", "Return")
        # F2 and Ctrl+J complete the word before the caret.
        dral.type("Bes")
        dral.keys("F2", "Return")
        dral.type("you")
        dral.keys("ctrl+j")
        # No quick text begins with "zz": nothing happens.
        dral.type(" zz")
        dral.keys("F2", "Return", "alt+a")
        dral.save_and_expect(
            "doc.txt", b"To the editor\nDear Sir\nBest regards\nyours faithfully zz\nA;b")
        self.assertEqual(dral.quit(), 0)


if __name__ == "__main__":
    main()
