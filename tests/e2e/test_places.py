#!/usr/bin/env python3
"""Back where the writer left off, in the real program: a document closed
with the caret in its middle reopens with the caret there, unless another
program changed the file since; the desktop's list of recently used files
records it."""
import os
import time
import urllib.parse

from dral_e2e import DralTestCase, main, read_bytes, wait_until

# Short lines: one screen line each, whatever the column's width.
LINES = "".join(f"line {n:03d} of the story\n" for n in range(1, 301))


class Places(DralTestCase):

    def test_a_document_reopens_with_the_caret_where_it_was_left(self):
        binary = self.program_folder(ini={"Misc": {"OpenLastFile": "True"}},
                                     files={"novel.txt": LINES.encode()})
        novel = os.path.join(os.path.dirname(binary), "novel.txt")
        dral = self.start(binary, novel)
        dral.wait_caption("Dral - novel.txt")
        dral.keys(*["Down"] * 150)  # to the start of line 151, far below the first screen
        self.assertEqual(dral.quit(), 0)

        # Started again without a name: the last file, the caret where it was.
        dral = self.start(binary)
        dral.wait_caption("Dral - novel.txt")
        dral.type("@")
        marked = LINES.replace("line 151", "@line 151")
        dral.save_and_expect("novel.txt", marked.encode())
        self.assertEqual(dral.quit(), 0)

        # Another program changes the file: it opens at the start.
        changed = "a new first line\n" + marked
        with open(novel, "w", encoding="utf-8") as f:
            f.write(changed)
        later = time.time() + 5
        os.utime(novel, (later, later))
        dral = self.start(binary, novel)
        dral.wait_caption("Dral - novel.txt")
        dral.type("#")
        dral.save_and_expect("novel.txt", ("#" + changed).encode())
        self.assertEqual(dral.quit(), 0)

        # The desktop's list of recently used files holds the document.
        xbel = os.path.join(self.work, "data", "recently-used.xbel")
        uri = "file://" + urllib.parse.quote(novel)
        wait_until(lambda: os.path.exists(xbel) and uri.encode() in read_bytes(xbel),
                   "the document in recently-used.xbel", 10)
        self.assertIn(b'name="Dral"', read_bytes(xbel))


if __name__ == "__main__":
    main()
