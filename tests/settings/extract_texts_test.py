#!/usr/bin/env python3
"""The completeness check names a text that a catalogue leaves out, leaves
empty or marks fuzzy, and passes the catalogues as they are."""
import os
import re
import subprocess
import sys
import tempfile

root, xgettext = sys.argv[1], sys.argv[2]
script = os.path.join(root, "scripts", "extract_texts.py")
german = open(os.path.join(root, "po", "german.po"), encoding="utf-8").read()


def check(text):
    with tempfile.TemporaryDirectory() as tmp:
        po = os.path.join(tmp, "german.po")
        with open(po, "w", encoding="utf-8") as f:
            f.write(text)
        return subprocess.run([sys.executable, script, "--xgettext", xgettext, "--check", po],
                              capture_output=True, text=True)


failures = []
ok = check(german)
if ok.returncode != 0:
    failures.append("the catalogue as it is fails:\n" + ok.stdout)
cases = {
    "missing": re.sub(r'msgid "Copy all"\nmsgstr "[^"]*"\n', "", german),
    "empty": german.replace('msgstr "Alles kopieren"', 'msgstr ""'),
    "fuzzy": german.replace('msgid "Copy all"', '#, fuzzy\nmsgid "Copy all"'),
}
# A text with a number: each of its forms must be translated.
plural_cases = {
    "plural form missing": german.replace('msgstr[1] "%1 Minuten"\n', ''),
    "plural form empty": german.replace('msgstr[1] "%1 Minuten"', 'msgstr[1] ""'),
    "plural text missing": re.sub(r'msgid "%1 minute"\nmsgid_plural[^\n]*\n(msgstr\[\d\][^\n]*\n)+',
                                  "", german),
}
for name, text in plural_cases.items():
    if text == german:
        failures.append(f"{name}: the case did not change the catalogue")
        continue
    result = check(text)
    if result.returncode == 0 or "'%1 minute'" not in result.stdout:
        failures.append(f"{name}: not reported\n{result.stdout}")
for name, text in cases.items():
    if text == german:
        failures.append(f"{name}: the case did not change the catalogue")
        continue
    result = check(text)
    if result.returncode == 0 or "'Copy all'" not in result.stdout:
        failures.append(f"{name}: not reported\n{result.stdout}")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
