#!/usr/bin/env python3
"""Extracts the interface texts of Dral into a gettext template, or checks
that catalogues translate every one of them.

  extract_texts.py --output build/dral.pot
      writes the template: every text of src/ marked for translation, plus
      po/qt-texts.pot (the toolkit's own texts that our windows show).
  extract_texts.py --check po/german.po po/spanish.po
      fails naming each text that a catalogue does not translate (missing,
      empty or fuzzy).

Texts are found in calls of tr(), Tr(), Translate(), QCoreApplication::
translate() (second argument), QT_TR_NOOP() and QT_TRANSLATE_NOOP() (second
argument) with a literal text, and texts with a number in calls of
TranslatePlural() (singular and plural, each form to be translated). A
wrapper of another name is not seen.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEYWORDS = ["tr", "Tr", "Translate", "translate:2", "QT_TR_NOOP", "QT_TRANSLATE_NOOP:2",
            "TranslatePlural:1,2"]


def sources():
    found = []
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for name in files:
            if name.endswith((".cpp", ".h")):
                found.append(os.path.relpath(os.path.join(folder, name), ROOT))
    return sorted(found)


def extract(xgettext, output):
    with tempfile.TemporaryDirectory() as tmp:
        code_pot = os.path.join(tmp, "code.pot")
        command = [xgettext, "--language=C++", "--qt", "--from-code=UTF-8",
                   "--keyword", "--add-location=file", "--sort-by-file",
                   "--add-comments=TRANSLATORS:",
                   "--package-name=dral", "--output", code_pot]
        command += ["--keyword=" + k for k in KEYWORDS]
        subprocess.run(command + sources(), cwd=ROOT, check=True)
        qt_pot = os.path.join(ROOT, "po", "qt-texts.pot")
        if not os.path.exists(code_pot):  # xgettext writes nothing without texts
            open(code_pot, "w").close()
        msgcat = os.path.join(os.path.dirname(xgettext), "msgcat")
        subprocess.run([msgcat, "--use-first", "--output-file", output, code_pot, qt_pot],
                       check=True)


def unquote(text):
    text = text.strip()
    assert text.startswith('"') and text.endswith('"'), text
    body, out, i = text[1:-1], [], 0
    escapes = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "a": "\a",
               "b": "\b", "f": "\f", "v": "\v"}
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            out.append(escapes.get(body[i + 1], body[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parse_po(path):
    """Gives {msgid: (translations, fuzzy, plural)}; obsolete entries are left
    out. plural tells an entry with a msgid_plural (a text with a number)."""
    entries, current, field, fuzzy = {}, {}, None, False

    def finish():
        nonlocal current, fuzzy
        if "msgid" in current:
            strs = [v for k, v in current.items() if k.startswith("msgstr")]
            entries[current["msgid"]] = (strs, fuzzy, "msgid_plural" in current)
        current, fuzzy = {}, False

    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("#~"):
                continue
            if line.startswith("#,"):
                if "msgid" in current:
                    finish()
                fuzzy = "fuzzy" in line
                continue
            if not line or line.startswith("#"):
                if not line and "msgid" in current:
                    finish()
                continue
            if line.startswith('"'):
                current[field] += unquote(line)
                continue
            key, _, value = line.partition(" ")
            if key == "msgctxt" or (key == "msgid" and "msgid" in current):
                if "msgid" in current:
                    finish()
            field = key
            current[key] = unquote(value)
    finish()
    return entries


def check(xgettext, catalogues):
    with tempfile.TemporaryDirectory() as tmp:
        pot = os.path.join(tmp, "dral.pot")
        extract(xgettext, pot)
        template = parse_po(pot)
        wanted = [m for m in template if m]
    failed = False
    for catalogue in catalogues:
        entries = parse_po(catalogue)
        header = entries.get("", ([""], False, False))[0]
        forms = re.search(r"nplurals\s*=\s*(\d+)", header[0] if header else "")
        nplurals = int(forms.group(1)) if forms else 2
        for msgid in wanted:
            translations, fuzzy, _ = entries.get(msgid, ([], False, False))
            # A text with a number needs every form of the language.
            short = template[msgid][2] and len(translations) < nplurals
            if not translations or not all(translations) or fuzzy or short:
                what = "fuzzy" if fuzzy and all(translations) and translations else "missing"
                print(f"{os.path.basename(catalogue)}: {what} translation of {msgid!r}")
                failed = True
    if not failed:
        print(f"{len(wanted)} texts translated in {len(catalogues)} catalogues")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--xgettext", default="xgettext")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--output")
    group.add_argument("--check", nargs="+", metavar="PO")
    args = parser.parse_args()
    xgettext = args.xgettext
    if os.sep not in xgettext:
        from shutil import which
        xgettext = which(xgettext) or xgettext
    if args.output:
        extract(xgettext, os.path.abspath(args.output))
        return 0
    return check(xgettext, [os.path.abspath(c) for c in args.check])


if __name__ == "__main__":
    sys.exit(main())
