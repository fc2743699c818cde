#!/usr/bin/env python3
"""Checks that the rooms of src/ include each other only downwards:
app -> shell -> editor, document, aids, statistics, sound, settings -> desktop -> base;
sound -> lib -> base; document -> base. Aids, statistics and editor may use
settings; nothing uses shell or app. A room may use what the rooms it uses may
use (the libraries pass their headers on). The build enforces the same by
giving each room's library only the headers of the rooms it links; this is the
readable backstop. Both spellings are checked: "room/File.h" and relative ones
("../room/File.h"), which are resolved against the including file's folder.
Prints every include that breaks the rule; exits 1 when there is one."""
import pathlib
import re
import sys

USES = {
    "base": set(),
    "lib": {"base"},
    "desktop": {"base"},
    "document": {"base"},
    "sound": {"lib"},
    "settings": {"desktop"},
    "statistics": {"settings", "desktop"},
    "aids": {"settings", "desktop"},
    "editor": {"settings", "desktop"},
    "shell": {"editor", "document", "aids", "statistics", "sound", "settings", "desktop"},
    "app": {"shell"},
}


def reachable(room):
    seen = {room}
    todo = [room]
    while todo:
        for used in USES[todo.pop()]:
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


ALLOWED = {room: reachable(room) for room in USES}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
src = src.resolve()


def room_of_include(path, included):
    """The room an include names, or None when it names none."""
    if included.startswith("../") or included.startswith("./"):
        target = (path.parent / included).resolve()
        try:
            parts = target.relative_to(src).parts
        except ValueError:
            return "(outside src/)"
        return parts[0] if len(parts) > 1 else None
    first = included.split("/", 1)[0]
    return first if "/" in included and first in ALLOWED else None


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
        if not m:
            continue
        room = room_of_include(path, m.group(1))
        if room is not None and room not in allowed:
            bad.append(f"{path}:{number}: {folder} includes {room}/")
for line in bad:
    print(line)
sys.exit(1 if bad else 0)
