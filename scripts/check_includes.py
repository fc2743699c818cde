#!/usr/bin/env python3
"""Checks that the folders of src/ include each other only downwards:
app -> shell -> aids, statistics, sound, settings -> base; sound -> lib -> base;
aids, statistics and settings may use settings, never shell.
Prints every include that breaks the rule; exits 1 when there is one."""
import pathlib
import re
import sys

ALLOWED = {
    "base": {"base"},
    "lib": {"lib", "base"},
    "sound": {"sound", "lib", "base"},
    "settings": {"settings", "base"},
    "statistics": {"statistics", "settings", "base"},
    "aids": {"aids", "settings", "base"},
    "shell": {"shell", "aids", "statistics", "sound", "settings", "base"},
    "app": {"app", "shell", "aids", "statistics", "sound", "settings", "base"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')

src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
bad = []
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    folder = path.relative_to(src).parts[0]
    allowed = ALLOWED.get(folder)
    if allowed is None:
        bad.append(f"{path}: folder '{folder}' has no place in the layering")
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        m = INCLUDE.match(line)
        if m and m.group(1) in ALLOWED and m.group(1) not in allowed:
            bad.append(f"{path}:{number}: {folder} includes {m.group(1)}/")
for line in bad:
    print(line)
sys.exit(1 if bad else 0)
