#!/usr/bin/env python3
"""The writing aids of the real program: the statistics window's clipboard
text, the spell check with a real dictionary, the help card, find and
replace, and the interface language."""
import os

from dral_e2e import DralTestCase, main, read_bytes, wait_until

# 1,201 lines of 1,203 words: numbers with thousands separators.
COUNTED = b"One two three.\n" + b"\n".join([b"word"] * 1200)


class WritingAids(DralTestCase):

    def open_document(self, content, name="doc.txt", **folder):
        binary = self.program_folder(files={name: content}, **folder)
        return self.start(binary, os.path.join(os.path.dirname(binary), name))

    def copied_statistics(self, dral, title, copy_key):
        """Ctrl+K, then the window's copy button by its mnemonic; gives the
        clipboard once the window has closed."""
        dral.keys("ctrl+k")
        window = dral.dialog(title)
        dral.keys(copy_key)
        dral.wait_closed(window)
        dral.wait_focus(dral.main)
        return self.session.wait_clipboard(lambda text: text.endswith(b"\n\n"),
                                           "the statistics on the clipboard")

    def test_statistics_window_copies_its_counts(self):
        dral = self.open_document(COUNTED)
        self.assertEqual(self.copied_statistics(dral, "Statistics", "alt+c"),
                         b"Words: 1,203\nPages: 51\nLines: 1,201\nParagraphs: 1,201\n"
                         b"Characters: 4,814\nNon spaces: 4,812\n\n")
        # Only the first line selected.
        dral.keys("ctrl+Home", "shift+End")
        self.assertEqual(self.copied_statistics(dral, "Selection statistics", "alt+c"),
                         b"Words: 3\nPages: 1\nLines: 1\nParagraphs: 1\n"
                         b"Characters: 14\nNon spaces: 12\n\n")
        self.assertEqual(dral.quit(), 0)

    def test_spell_check_with_a_real_dictionary(self):
        dral = self.open_document(b"Teh cat met Zorblax and zorblax.", dictionary=True)
        dral.keys("F7")
        # The word box holds the first suggestion, selected: typing replaces
        # it, Enter changes the word in the text.
        dialog = dral.dialog("Spell check")
        dral.type("The")
        dral.keys("Return")
        dral.wait_closed(dialog)
        # The next unknown word goes to the user dictionary ("Add to
        # dictionary" is the sixth stop after the word box); the same word
        # in lower case is then known.
        dialog = dral.dialog("Spell check")
        dral.keys(*["Tab"] * 6, "space")
        dral.wait_closed(dialog)
        # The run ends with its message.
        box = dral.dialog("Dral")
        dral.keys("Return")
        dral.wait_closed(box)
        self.assertEqual(read_bytes(dral.path(os.path.join("dict", "user.dic"))),
                         b"Zorblax\r\n")
        dral.save_and_expect("doc.txt", b"The cat met Zorblax and zorblax.")
        self.assertEqual(dral.quit(), 0)

    def test_spell_check_dialog_from_the_keyboard(self):
        dral = self.open_document(b"A brwn fox, a Brwn dog, BRWN, ZXQW and blarg.",
                                  dictionary=True)
        dral.keys("F7")
        # A word of one's own over the suggestion, then Alt+A: Change all,
        # each place in its own case.
        dialog = dral.dialog("Spell check")
        dral.type("brown")
        dral.keys("alt+a")
        dral.wait_closed(dialog)
        # Words in capitals are passed over; Alt+O leaves the next word.
        dialog = dral.dialog("Spell check")
        dral.keys("alt+o")
        dral.wait_closed(dialog)
        box = dral.dialog("Dral")
        dral.keys("Return")
        dral.wait_closed(box)
        dral.save_and_expect("doc.txt", b"A brown fox, a Brown dog, BROWN, ZXQW and blarg.")
        self.assertEqual(dral.quit(), 0)

    def test_help_card_closes_at_any_key_which_types_nothing(self):
        dral = self.open_document(b"card")
        dral.keys("Escape")
        for key in ("shift", "x"):
            with self.subTest(key=key):
                dral.keys("F1")
                card = dral.dialog("Help")
                dral.keys(key)
                dral.wait_closed(card)
                dral.wait_focus(dral.main)
        dral.type("!")
        dral.save_and_expect("doc.txt", b"card!")
        self.assertEqual(dral.quit(), 0)

    def test_find_wraps_around_and_replaces_with_a_pattern(self):
        dral = self.open_document(b"cat one cat two")
        ini = dral.path("dral.ini")

        def remembered(*keys):
            """Waits for the [Find] keys to be written: a box's mnemonic
            presses it for a moment, and an Escape then would cancel it."""
            wait_until(lambda: all(key + "=True" in read_bytes(ini).decode("utf-8")
                                   for key in keys), f"{keys} on in dral.ini")

        # Wrap around (Alt+O) on; Enter finds the first "cat".
        dral.keys("ctrl+f")
        dialog = dral.dialog("Find")
        dral.type("cat")
        dral.keys("alt+o")
        remembered("WrapAround")
        dral.keys("Return", "Escape")
        dral.wait_closed(dialog)
        dral.wait_focus(dral.main)
        # F3 finds the last; F3 past the last occurrence selects the first:
        # typing replaces it.
        dral.keys("F3", "F3")
        dral.type("dog")
        dral.save_and_expect("doc.txt", b"dog one cat two")

        # A regular expression (Alt+X) with groups swaps two words, over the
        # whole document (Alt+H) wherever the caret is. Replace All is the
        # button before Whole document.
        dral.keys("ctrl+r")
        dialog = dral.dialog("Replace")
        dral.type("(\\w+) (\\w+)")
        dral.keys("alt+p")
        dral.type("\\2 \\1")
        dral.keys("alt+x", "alt+h")
        remembered("RegularExpression", "WholeDocument")
        dral.keys("shift+Tab", "space", "Escape")
        dral.wait_closed(dialog)
        dral.wait_focus(dral.main)
        dral.save_and_expect("doc.txt", b"one dog two cat")
        self.assertEqual(dral.quit(), 0)
        # The boxes are remembered in a section of the program's own.
        self.assertIn("[Find]\r\nRegularExpression=True\r\nWrapAround=True\r\n"
                      "WholeDocument=True\r\n", read_bytes(ini).decode("utf-8"))

    def test_ctrl_l_switches_to_german_for_good(self):
        dral = self.open_document(COUNTED, catalogues=True)
        dral.wait_caption("Dral - doc.txt")
        dral.keys("ctrl+l")
        dialog = dral.dialog("Select language")
        dral.keys("g", "Return")
        dral.wait_closed(dialog)
        ini = dral.path("dral.ini")
        wait_until(lambda: "Language=german" in read_bytes(ini).decode("utf-8"),
                   "Language=german in dral.ini")

        # The statistics window's names and numbers follow the language.
        self.assertEqual(self.copied_statistics(dral, "Statistik", "alt+z"),
                         "W\u00f6rter: 1.203\nSeiten: 51\nZeilen: 1.201\nAbs\u00e4tze: 1.201\n"
                         "Zeichen: 4.814\nNicht-Leerzeichen: 4.812\n\n".encode("utf-8"))

        dral.keys("Escape")
        dral.type("x")
        dral.keys("ctrl+q")
        # The answers of the close question are German too: "&Nein".
        dral.dialog("Dral")
        dral.keys("alt+n")
        self.assertEqual(dral.wait_exit(), 0)
        self.assertEqual(read_bytes(dral.path("doc.txt")), COUNTED)

        # The next start is German from the first moment.
        dral = self.start(os.path.join(dral.folder, "dral"))
        dral.wait_caption("Dral - Unbenannt")
        self.assertEqual(dral.quit(), 0)


if __name__ == "__main__":
    main()
