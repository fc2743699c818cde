"""What the end-to-end tests share: a private X session per test class and,
per start of the program, a fresh program folder with its own dral.ini,
documents and, when asked, the catalogues and a spelling dictionary.

CTest passes the built program in DRAL_PROGRAM and the folder holding the
built catalogues in DRAL_CATALOGUE_DIR.
"""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import xsession  # noqa: E402
from xsession import SessionError, read_bytes, wait_for_bytes, wait_until  # noqa: E402,F401

# The main window's caption: the program's name and the document's.
MAIN_WINDOW = r"^Dral - "
SYSTEM_DICTIONARIES = "/usr/share/hunspell"
# The File format dialog's lists: a letter picks the entry it begins.
ENCODING_KEY = {"UTF8": "u", "ANSI": "a"}
LINE_ENDING_KEY = {"Unix": "u", "DOS": "d", "Mac": "m"}
# Every start begins alike: no last file is opened.
BASE_INI = {"Misc": {"OpenLastFile": "False"}}


def built_program():
    path = os.environ.get("DRAL_PROGRAM")
    if not path:
        raise SessionError("DRAL_PROGRAM is not set: run the end-to-end tests through ctest")
    if not os.access(path, os.X_OK):
        raise SessionError(f"{path} is not built")
    return path


def ini_text(sections):
    """dral.ini text from {section: {key: value}}, over the base settings."""
    merged = {name: dict(keys) for name, keys in BASE_INI.items()}
    for name, keys in sections.items():
        merged.setdefault(name, {}).update(keys)
    lines = []
    for name, keys in merged.items():
        lines.append(f"[{name}]")
        lines += [f"{key}={value}" for key, value in keys.items()]
        lines.append("")
    return "\n".join(lines)


class Dral:
    """One start of the program, seen from outside: its window, the keys sent
    to it, its files."""

    def __init__(self, session, binary, arguments=()):
        self.session = session
        self.folder = os.path.dirname(binary)
        self.program = xsession.Program(session, binary, arguments)
        self.pid = self.program.pid
        self.main = None

    def wait_ready(self, timeout=60.0):
        """Waits until the main window shows and has the focus."""
        self.main = self.program.window(MAIN_WINDOW, timeout)
        self.wait_focus(self.main)

    def path(self, name):
        return os.path.join(self.folder, name)

    def alive(self):
        return self.program.alive()

    def caption(self):
        return self.session.window_name(self.main)

    def wait_caption(self, caption, timeout=30.0):
        try:
            wait_until(lambda: self.caption() == caption, f"the caption {caption!r}", timeout,
                       self.alive)
        except SessionError as error:
            raise SessionError(f"{error}; it is {self.caption()!r}") from None

    def wait_focus(self, window, timeout=30.0):
        wait_until(lambda: self.session.active_window() == window,
                   f"window {window} ({self.session.window_name(window)!r}) to have the focus",
                   timeout, self.alive)

    def focus(self):
        """Gives the main window the focus (as a click on it would)."""
        self.session.activate(self.main)
        self.wait_focus(self.main)

    def keys(self, *keys):
        self.session.keys(*keys)

    def type(self, text):
        self.session.type(text)

    def dialog(self, name, timeout=30.0):
        """Waits for the program's window titled exactly name to show and have
        the focus; gives its id."""
        window = self.session.wait_window("^" + name + "$", self.pid, timeout, self.alive)
        self.wait_focus(window, timeout)
        return window

    def wait_closed(self, window, timeout=30.0):
        wait_until(lambda: window not in self.session.find_windows(pid=self.pid),
                   f"window {window} to close", timeout, self.alive)

    def change_format(self, encoding, line_ending):
        """Ctrl+E, picks the encoding ("UTF8", "ANSI") and the line ending
        ("Unix", "DOS", "Mac"), Change."""
        self.keys("ctrl+e")
        dialog = self.dialog("File format")
        self.keys(ENCODING_KEY[encoding], "Tab", LINE_ENDING_KEY[line_ending], "Return")
        self.wait_closed(dialog)

    def save_and_expect(self, name, expected, keys=("ctrl+s",)):
        self.keys(*keys)
        wait_for_bytes(self.path(name), expected, alive=self.alive)

    def wait_exit(self, timeout=30.0):
        return self.program.wait_exit(timeout)

    def quit(self):
        """Ctrl+Q on a document without changes: the program ends at once."""
        self.keys("ctrl+q")
        return self.wait_exit()

    def stop(self):
        self.program.stop()

    def stderr(self):
        return self.program.stderr()


class DralTestCase(unittest.TestCase):
    """A test class with its own X display; each test starts the program in
    fresh program folders."""

    @classmethod
    def setUpClass(cls):
        cls.built = built_program()
        cls.catalogues = os.environ.get("DRAL_CATALOGUE_DIR") or os.path.dirname(cls.built)
        cls.work = tempfile.mkdtemp(prefix="dral-e2e-")
        try:
            cls.session = xsession.Session(cls.work)
        except BaseException:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            run.stop()
            # Shown with the test's output when it fails.
            errors = run.stderr().strip()
            if errors:
                print(f"--- standard error of dral {run.pid}:\n{errors}", file=sys.stderr)

    def program_folder(self, ini=None, files=None, catalogues=False, dictionary=False):
        """A fresh program folder: the built program, dral.ini from ini (see
        ini_text), files {name: bytes}, the built catalogues and the
        system's en_US dictionary in dict/. Gives the program's path."""
        folder, binary = xsession.make_program_folder(self.built, self.work)
        with open(os.path.join(folder, "dral.ini"), "w", encoding="utf-8") as f:
            f.write(ini_text(ini or {}))
        for name, data in (files or {}).items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        if catalogues:
            names = [n for n in os.listdir(self.catalogues) if n.endswith(".lang")]
            if not names:
                raise SessionError(f"no catalogues (*.lang) in {self.catalogues}: build them")
            for name in names:
                shutil.copy2(os.path.join(self.catalogues, name), folder)
        if dictionary:
            os.makedirs(os.path.join(folder, "dict"))
            for suffix in (".aff", ".dic"):
                source = os.path.join(SYSTEM_DICTIONARIES, "en_US" + suffix)
                if not os.path.exists(source):
                    raise SessionError(f"{source} is missing: run scripts/bootstrap")
                shutil.copy2(source, os.path.join(folder, "dict"))
        return binary

    def start(self, binary, *arguments, ready=True):
        """Starts the program; returns once its main window has the focus
        (at once when not ready)."""
        run = Dral(self.session, binary, arguments)
        self.runs.append(run)
        if ready:
            run.wait_ready()
        return run


def main():
    unittest.main(verbosity=2)
