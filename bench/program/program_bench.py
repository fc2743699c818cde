#!/usr/bin/env python3
"""The real program under X: how Dral opens, types, scrolls and saves.

usage: program_bench.py --build BUILD_DIR [--program DRAL] [--documents FOLDER]
                        [--only NAME ...]
                        [--compare CONFIG CONFIG ... [--rounds N] [--keys end mid]]
                        [--starts [DRAL ...] [--rounds N]]

Starts a private Xvfb (1920x1080) with a window manager (openbox), copies the
built `dral` into a temporary program folder (its own dral.ini beside it) and,
for an empty document and each generated document (prose of 100 KB, 1 MB and
10 MB, one single paragraph of 200 KB, and 2 MB in 200 paragraphs of about
10 KB each), reports:

  shown      wall time from the start to the window showing text (the empty
             document: to the window shown), and as a ratio to the floor's
  cpu-quiet  CPU used from the start until the process is quiet (less than
             20 ms of CPU in a second)
  idle       CPU over 10 s once quiet, after opening and again after typing
             and saving (the first typed key starts the sound stream, which
             then keeps running)
  key end    CPU per typed key, 500 keys at the end of the document (XTest
             through xdotool, about 5 ms apart), and as a ratio to the floor
  key mid    the same in the middle of the document (the first half is pasted
             in front of the second, which leaves the caret in the middle)
  stall ...  the longest main-thread step (DRAL_STALL_WATCH=16) while typing,
             and from right after opening until quiet again while jumping
             (Ctrl+End, then Ctrl+Home) and, in another start, while scrolling
             (Page Down x50); "-" when no step took over 16 ms
  cpu ...    CPU from the jump's or the scroll's first key until quiet again
  peak       peak resident memory (VmHWM) through opening, typing and saving

The floor is measured in the same run: a bare full-screen widget of our own
(dral_floor) that repaints a 40-pixel strip per key; each keystroke figure is
also given as a ratio to it, and each start as a ratio to the floor's start.
The toolkit's stock editors (QPlainTextEdit and QTextEdit, empty, full
screen) are measured beside it, for what any editor of this toolkit costs per
key. Timings are noisy on a shared machine: compare ratios, and runs made one
after the other.

Starts only (--starts): the shown figure alone, over N rounds (--rounds,
default 7); each round starts the floor, then opens each document in the
program and in each other DRAL given (an earlier build, say), one after the
other. Each start's figure is a single poll of the window and its text, give
or take a few tens of milliseconds; the median over the rounds, and the median
of the per-round ratios to the floor's start, are the figures to compare.

Comparing configurations (--compare): the same documents typed in under two
or more configurations of the program in one run, which is how a setting's
cost per key is measured on a noisy machine. Each CONFIG is one configuration:
settings "Section/Key=Value" joined by ";" (for instance
"Spelling/SpellAsYouType=False"), written into the program folder's dral.ini
before the program starts, or "-" for none (the program's defaults). Values
are given as the program writes them (flags are True and False): the program
rewrites dral.ini when it opens a document, and a value it read otherwise
than given stops the run. A key this build does not know is kept by the
program as it stands and not noticed here: check its spelling.

The rounds are alternated: in each of the N rounds (--rounds, default 7)
each document's figure is measured under every configuration in turn, one
right after the other (A B A B ...), each in a start of its own. Only the
keystroke figures are measured (--keys: end, mid or both; the empty document
has no middle):

  key end     CPU per typed key as above, per configuration: the median over
  key mid     the rounds, and the ratio to the first configuration: the
              median of the per-round ratios and their spread (lowest-highest)

Each round's figures are printed as they come, with the machine's load
average at the start and at the end. For instance, live spelling's cost per
key at the end of 1 MB and in the middle of 10 MB:

  scripts/bench-program --compare Spelling/SpellAsYouType=False \\
      Spelling/SpellAsYouType=True --only prose-1m.txt --keys end --rounds 9
  scripts/bench-program --compare Spelling/SpellAsYouType=False \\
      Spelling/SpellAsYouType=True --only prose-10m.txt --keys mid --rounds 9

CPU is the process's own (all its threads, ended ones too), read through its
CPU clock in nanoseconds: other processes' work is not counted in it, though
it still slows the program's own (shared cores, caches).
"""
import argparse
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_PROSE = os.path.join(HERE, "..", "support", "make_prose.py")
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
import xsession  # noqa: E402

SCREEN = xsession.SCREEN
KEYS = 500
KEY_DELAY_MS = 5
TICK_MS = 1000.0 / os.sysconf("SC_CLK_TCK")
STALL = re.compile(r"dral: stall ([0-9.]+) ms")
VERBOSE = False
TYPED = ("the quick brown fox jumps over the lazy dog while a writer keeps "
         "on typing one more line ")


def fail(message):
    sys.exit("program_bench: " + message)


# ---------------------------------------------------------------- the process

def cpu_ms(pid):
    """CPU of all the process's threads so far (those that ended too), in ms:
    from its CPU clock (nanoseconds), else from /proc in clock ticks (10 ms,
    too coarse for a few hundred keys)."""
    try:
        # The kernel's clock id of another process's CPU time (CPUCLOCK_SCHED).
        return time.clock_gettime(((~pid) << 3) | 2) * 1000.0
    except OSError:
        pass
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    fields = text[text.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) * TICK_MS


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def wait_quiet(process, window=1.0, limit_ms=20.0, timeout=300.0):
    """Waits until the process used at most limit_ms of CPU over `window`
    seconds; gives its CPU then."""
    samples = []
    start = time.monotonic()
    while True:
        if process.poll() is not None:
            fail(f"the program ended ({process.returncode}) while being measured")
        now = time.monotonic()
        cpu = cpu_ms(process.pid)
        samples.append((now, cpu))
        old = [s for s in samples if s[0] <= now - window]
        if old and cpu - old[-1][1] <= limit_ms:
            return cpu
        if now - start > timeout:
            fail("the program never became quiet")
        time.sleep(0.1)


class StallLog:
    """The stall watch's lines in the program's standard error."""

    def __init__(self, path):
        self.path = path

    def mark(self):
        return os.path.getsize(self.path)

    def longest_since(self, mark):
        with open(self.path, errors="replace") as f:
            f.seek(mark)
            lines = [line.strip() for line in f if STALL.search(line)]
        if not lines:
            return None
        longest = max(lines, key=lambda line: float(STALL.search(line).group(1)))
        if VERBOSE:
            print("   ", longest, flush=True)
        return float(STALL.search(longest).group(1))


# ---------------------------------------------------------------- X

class Screen:
    """Reads pixels of the X screen through libX11."""

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                    ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                    ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                    ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                    ("create_image", ctypes.c_void_p),
                    ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(self.XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            fail("cannot open the X display " + display)
        self.root = self.x.XDefaultRootWindow(self.display)

    def shows_text(self):
        """Whether a band across the middle of the upper half holds more than
        one colour: the editor's text fills it, an empty screen does not."""
        top, height = SCREEN[1] // 4, SCREEN[1] // 5
        image = self.x.XGetImage(self.display, self.root, 0, top, SCREEN[0], height,
                                 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return False
        size = image.contents.bytes_per_line * image.contents.height
        data = ctypes.string_at(image.contents.data, size)
        image.contents.destroy_image(image)
        pixel = data[:4]
        return data.count(pixel) * 4 != len(data)


def open_session(folder):
    """A private X session (tests/support/xsession.py) with the screen's
    pixels at hand."""
    session = xsession.Session(folder, SCREEN)
    # libX11 reads the cookie through the environment.
    os.environ["XAUTHORITY"] = session.auth
    session.screen = Screen(session.display)
    return session


def window_of(session, pid, timeout=120.0):
    """Waits for the process's visible window and gives it the focus."""
    window = session.wait_window(pid=pid, timeout=timeout)
    session.activate(window)
    return window


# ---------------------------------------------------------------- documents

def prose_on_one_line(folder, name, size):
    """Generated prose of about `size` bytes with its line ends made spaces."""
    subprocess.run([sys.executable, MAKE_PROSE, folder, name, str(size)], check=True)
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return " ".join(f.read().split())


def make_documents(folder):
    os.makedirs(folder, exist_ok=True)
    documents = []
    for name, size in (("prose-100k.txt", 100_000), ("prose-1m.txt", 1_000_000),
                       ("prose-10m.txt", 10_000_000)):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            subprocess.run([sys.executable, MAKE_PROSE, folder, name, str(size)], check=True)
        documents.append((name, path))
    # One paragraph of 200 KB: the same prose with its line ends made spaces.
    path = os.path.join(folder, "paragraph-200k.txt")
    if not os.path.exists(path):
        with open(path, "w", encoding="utf-8") as f:
            f.write(prose_on_one_line(folder, "paragraph-source.txt", 200_000))
    documents.append(("paragraph-200k.txt", path))
    # 2 MB in 200 paragraphs of about 10 KB: that prose again, cut at spaces.
    path = os.path.join(folder, "paragraphs-2m.txt")
    if not os.path.exists(path):
        text = prose_on_one_line(folder, "paragraphs-source.txt", 2_100_000)
        paragraphs, start = [], 0
        while len(paragraphs) < 200:
            end = text.index(" ", start + 10_000)
            paragraphs.append(text[start:end])
            start = end + 1
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(paragraphs))
    documents.append(("paragraphs-2m.txt", path))
    return documents


def split_in_half(path, folder):
    """The document's two halves, cut at a space near the middle."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    middle = text.index(" ", len(text) // 2) + 1
    first, second = os.path.join(folder, "first-half.txt"), os.path.join(folder, "second-half.txt")
    with open(first, "w", encoding="utf-8") as f:
        f.write(text[:middle])
    with open(second, "w", encoding="utf-8") as f:
        f.write(text[middle:])
    return first, second


# ---------------------------------------------------------------- configurations

def read_ini(path):
    """{(section, key): value} of an INI file, names in lower case; None when
    there is no file."""
    try:
        with open(path, encoding="utf-8-sig", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None
    values, section = {}, ""
    for line in lines:
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].strip().lower()
        elif "=" in line and not line.startswith(";"):
            key, value = line.split("=", 1)
            values[(section, key.strip().lower())] = value.strip()
    return values


class Configuration:
    """Settings written into the program folder's dral.ini before a start:
    "Section/Key=Value" joined by ";", or "-" for none."""

    def __init__(self, text):
        self.label = text
        self.settings = []  # (section, key, value)
        if text.strip() in ("", "-"):
            return
        for item in text.split(";"):
            name, equals, value = item.partition("=")
            section, slash, key = name.strip().rpartition("/")
            if not equals or not slash or not section.strip() or not key.strip():
                fail(f'"{item.strip()}" in --compare is not Section/Key=Value')
            self.settings.append((section.strip(), key.strip(), value.strip()))

    def write(self, folder):
        # Sections in the order first named, CRLF and UTF-8 as the program writes them.
        sections = {}
        for section, key, value in self.settings:
            sections.setdefault(section, []).append(f"{key}={value}")
        text = "".join(f"[{section}]\r\n" + "".join(line + "\r\n" for line in lines) + "\r\n"
                       for section, lines in sections.items())
        self.path = os.path.join(folder, "dral.ini")
        with open(self.path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        self.written = read_ini(self.path)

    def check(self, folder):
        """Once the program rewrote dral.ini (it does on opening a document),
        every setting must stand there as it was given."""
        saved = read_ini(os.path.join(folder, "dral.ini"))
        if saved is None or saved == self.written:
            return  # not rewritten: nothing to tell
        for section, key, value in self.settings:
            now = saved.get((section.lower(), key.lower()))
            if now is not None and now.lower() != value.lower():
                fail(f'the program read {section}/{key}={value} as "{now}": give the value '
                     f"as the program writes it")


# ---------------------------------------------------------------- runs

class Run:
    """One start of a program in a fresh program folder."""

    def __init__(self, session, program, document=None, folder=None, arguments=(),
                 configuration=None):
        self.session = session
        self.folder, binary = xsession.make_program_folder(program, folder)
        self.configuration = configuration
        if configuration:
            configuration.write(self.folder)
        self.document = None
        arguments = list(arguments)
        if document:
            self.document = os.path.join(self.folder, os.path.basename(document))
            shutil.copy2(document, self.document)
            arguments.append(self.document)
        self.program = xsession.Program(session, binary, arguments, {"DRAL_STALL_WATCH": "16"})
        self.stalls = StallLog(self.program.stderr_path)
        self.started = self.program.started
        self.process = self.program.process
        self.pid = self.program.pid

    def wait_shown(self, with_text=True, timeout=180.0):
        """Seconds from the start until the window shows (with text)."""
        window_of(self.session, self.pid, timeout)
        end = time.monotonic() + timeout
        while with_text and not self.session.screen.shows_text():
            if time.monotonic() > end or self.process.poll() is not None:
                fail("the window never showed text")
            time.sleep(0.01)
        return time.monotonic() - self.started

    def check_configuration(self):
        """Stops the run when the program read a setting otherwise than given."""
        if self.configuration:
            self.configuration.check(self.folder)

    def typing(self, text=None):
        """CPU ms per key and the longest stall while typing KEYS characters."""
        text = text or (TYPED * (KEYS // len(TYPED) + 1))[:KEYS]
        wait_quiet(self.process)
        mark = self.stalls.mark()
        before = cpu_ms(self.pid)
        self.session.type(text, delay=KEY_DELAY_MS)
        after = wait_quiet(self.process)
        return (after - before) / len(text), self.stalls.longest_since(mark)

    def stop(self):
        self.program.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


def idle_ms(run):
    """CPU over 10 s of doing nothing."""
    before = cpu_ms(run.pid)
    time.sleep(10)
    return cpu_ms(run.pid) - before


def measure_floor(session, floor, folder, kind=None):
    """The floor's (or a stock editor's) start until shown and CPU per key."""
    run = Run(session, floor, folder=folder, arguments=[kind] if kind else [])
    try:
        shown = run.wait_shown(with_text=False)
        per_key, _ = run.typing()
        return shown, per_key
    finally:
        run.stop()


def measure_document(session, program, document, folder):
    """The figures of one document; None: an empty, untitled one (opening,
    idling and typing only: there is nothing to jump in or to split)."""
    result = {}
    # Opening, idling, typing at the end, saving.
    run = Run(session, program, document, folder)
    try:
        result["shown"] = run.wait_shown(with_text=document is not None)
        result["cpu-quiet"] = wait_quiet(run.process)
        result["idle"] = idle_ms(run)
        run.session.keys("ctrl+End")
        result["key-end"], stall = run.typing()
        result["stall-typing"] = stall
        if document is None:
            wait_quiet(run.process)
            result["peak"] = peak_mb(run.pid)
            result["idle-typed"] = idle_ms(run)
            return result
        saved = os.path.getmtime(run.document)
        run.session.keys("ctrl+s")
        # Keys typed faster than the program takes them may still be queued.
        end = time.monotonic() + 120
        while os.path.getmtime(run.document) == saved:
            if time.monotonic() > end:
                fail(f"{os.path.basename(document)} was not saved")
            time.sleep(0.1)
        wait_quiet(run.process)
        result["peak"] = peak_mb(run.pid)
        result["idle-typed"] = idle_ms(run)
    finally:
        run.stop()

    # Jumping, then scrolling, each right after opening, each in a start of its
    # own; each phase lasts until the program is quiet again, so that what it
    # set off is counted in it.
    run = Run(session, program, document, folder)
    try:
        run.wait_shown()
        mark = run.stalls.mark()
        before = cpu_ms(run.pid)
        run.session.keys("ctrl+End")
        time.sleep(0.5)
        run.session.keys("ctrl+Home")
        result["cpu-jump"] = wait_quiet(run.process) - before
        result["stall-jump"] = run.stalls.longest_since(mark)
    finally:
        run.stop()
    run = Run(session, program, document, folder)
    try:
        run.wait_shown()
        mark = run.stalls.mark()
        before = cpu_ms(run.pid)
        run.session.keys(*["Next"] * 50, delay=KEY_DELAY_MS)
        result["cpu-scroll"] = wait_quiet(run.process) - before
        result["stall-scroll"] = run.stalls.longest_since(mark)
    finally:
        run.stop()

    result["key-mid"], stall = typing_in_middle(session, program, document, folder)
    if stall is not None:
        result["stall-typing"] = max(result["stall-typing"] or 0, stall)
    return result


def typing_at_end(session, program, document, folder, configuration=None):
    """CPU ms per key typed at the end of the document, in a start of its own."""
    run = Run(session, program, document, folder, configuration=configuration)
    try:
        run.wait_shown(with_text=document is not None)
        wait_quiet(run.process)
        run.check_configuration()
        run.session.keys("ctrl+End")
        per_key, _ = run.typing()
        return per_key
    finally:
        run.stop()


def typing_in_middle(session, program, document, folder, configuration=None):
    """CPU ms per key typed in the middle of the document and the longest
    stall meanwhile: the second half is opened and the first half pasted in
    front of it, which leaves the caret in the middle."""
    first, second = split_in_half(document, folder)
    run = Run(session, program, second, folder, configuration=configuration)
    clipboard = None
    try:
        run.wait_shown()
        wait_quiet(run.process)
        run.check_configuration()
        clipboard = session.offer_clipboard(first)
        run.session.keys("ctrl+v")
        wait_quiet(run.process)
        return run.typing()
    finally:
        if clipboard and clipboard.poll() is None:
            clipboard.terminate()
            clipboard.wait()
        run.stop()


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def load_text():
    return "load average " + " ".join(f"{v:.2f}" for v in os.getloadavg()) + \
        f" ({os.cpu_count()} cores)"


def compare(session, program, documents, folder, configurations, rounds, keys):
    """Each figure of each document under every configuration in turn, for
    the given rounds; then per configuration the median and the ratio to the
    first one (median and spread of the per-round ratios)."""
    figures = [(name, path, key) for name, path in documents for key in keys
               if path is not None or key == "end"]
    if not figures:
        fail("nothing to compare: the empty document has no middle")
    measure = {"end": typing_at_end, "mid": typing_in_middle}
    # values[(document, key)][configuration] -> the per-key CPU of each round
    values = {(name, key): [[] for _ in configurations] for name, _, key in figures}
    print(f"program: {program}")
    print("configurations: " + "  ".join(f"{chr(65 + i)}: {c.label}"
                                          for i, c in enumerate(configurations)))
    print(f"start: {time.strftime('%H:%M:%S')}, {load_text()}", flush=True)
    for round_number in range(1, rounds + 1):
        for name, path, key in figures:
            row = values[(name, key)]
            for i, configuration in enumerate(configurations):
                per_key = measure[key](session, program, path, folder, configuration)
                if key == "mid":
                    per_key = per_key[0]
                row[i].append(per_key)
            print(f"round {round_number}/{rounds} {name} key {key}: " +
                  "  ".join(f"{chr(65 + i)} {row[i][-1]:.3f}ms" for i in range(len(row))) +
                  "".join(f"  {chr(65 + i)}/A {row[i][-1] / row[0][-1]:.2f}"
                          for i in range(1, len(row))), flush=True)
    print(f"end: {time.strftime('%H:%M:%S')}, {load_text()}")
    print(f"{'document':20} {'key':4} {'configuration':40} {'median':>9} "
          f"{'ratio to A: median (spread)':>28}")
    for name, _, key in figures:
        row = values[(name, key)]
        for i, configuration in enumerate(configurations):
            label = f"{chr(65 + i)}: {configuration.label}"
            ratio = ""
            if i > 0:
                ratios = [b / a for a, b in zip(row[0], row[i])]
                ratio = f"{median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})"
            print(f"{name:20} {key:4} {label:40} {median(row[i]):7.3f}ms {ratio:>28}")
    sys.stdout.flush()


def starts(session, programs, documents, floor, folder, rounds):
    """Only the start: in each round the floor, then each document under each
    program, each in a start of its own; then per program and document the
    median of the shown figure and of its per-round ratio to the floor's start
    of the same round (with their spread). A single start is noisy (the poll
    for the window and its text, the machine's load); the rounds are not."""
    floor_shown = []
    # values[(program, document)] -> the shown seconds of each round
    values = {(p, name): [] for p in programs for name, _ in documents}
    print("programs: " + "  ".join(f"{chr(65 + i)}: {p}" for i, p in enumerate(programs)))
    print(f"start: {time.strftime('%H:%M:%S')}, {load_text()}", flush=True)
    for round_number in range(1, rounds + 1):
        run = Run(session, floor, folder=folder)
        try:
            floor_shown.append(run.wait_shown(with_text=False))
        finally:
            run.stop()
        line = [f"floor {floor_shown[-1]:.3f}s"]
        for name, path in documents:
            for i, program in enumerate(programs):
                run = Run(session, program, path, folder)
                try:
                    values[(program, name)].append(run.wait_shown(with_text=path is not None))
                finally:
                    run.stop()
                line.append(f"{name} {chr(65 + i)} {values[(program, name)][-1]:.3f}s")
        print(f"round {round_number}/{rounds}: " + "  ".join(line), flush=True)
    print(f"end: {time.strftime('%H:%M:%S')}, {load_text()}")
    print(f"floor: shown {median(floor_shown):.3f} s (median of {rounds}; "
          f"{min(floor_shown):.3f}-{max(floor_shown):.3f})")
    print(f"{'document':20} {'program':8} {'shown: median (spread)':>24} "
          f"{'ratio to the floor: median (spread)':>36}")
    for name, _ in documents:
        for i, program in enumerate(programs):
            row = values[(program, name)]
            ratios = [shown / base for shown, base in zip(row, floor_shown)]
            print(f"{name:20} {chr(65 + i):8} "
                  f"{median(row):7.3f}s ({min(row):.3f}-{max(row):.3f}) "
                  f"{median(ratios):17.2f}x ({min(ratios):.2f}-{max(ratios):.2f})")
    sys.stdout.flush()


# Figures not measured for a document (the empty one) are shown as "n/a".

def stall_text(result, name):
    if name not in result:
        return "n/a"
    return "-" if result[name] is None else f"{result[name]:.0f} ms"


def key_text(result, name, floor_key):
    if name not in result:
        return f"{'n/a':>13}"
    return f"{result[name]:6.2f}ms {result[name] / floor_key:5.1f}x"


def ms_text(result, name):
    return f"{result[name]:7.0f}ms" if name in result else f"{'n/a':>9}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the build folder (dral, dral_floor)")
    parser.add_argument("--program", help="the dral to measure (default: BUILD/dral)")
    parser.add_argument("--documents", help="folder of the generated documents")
    parser.add_argument("--only", nargs="*", help="document names to measure")
    parser.add_argument("--verbose", action="store_true", help="show each longest stall's line")
    parser.add_argument("--compare", nargs="+", metavar="CONFIG",
                        help='configurations to compare, each "Section/Key=Value[;...]" or "-" '
                             "(none); only the keystroke figures are measured")
    parser.add_argument("--starts", nargs="*", metavar="DRAL",
                        help="only the start (shown), in alternated rounds against the "
                             "floor's, of the program and of each DRAL given")
    parser.add_argument("--rounds", type=int, default=7,
                        help="alternated rounds of --compare and --starts (default 7)")
    parser.add_argument("--keys", nargs="+", choices=("end", "mid"), default=["end", "mid"],
                        help="keystroke figures of --compare (default both)")
    options = parser.parse_args()
    if options.rounds < 1:
        fail("--rounds must be at least 1")
    configurations = [Configuration(text) for text in options.compare or []]
    if options.compare is not None and len(configurations) < 2:
        fail("--compare needs two configurations or more")
    if options.compare is not None and options.starts is not None:
        fail("--compare and --starts are measured in runs of their own")
    global VERBOSE
    VERBOSE = options.verbose
    program = os.path.abspath(options.program or os.path.join(options.build, "dral"))
    floor = os.path.abspath(os.path.join(options.build, "bench", "program", "dral_floor"))
    programs = [program] + [os.path.abspath(p) for p in options.starts or []]
    for path in programs + [floor]:
        if not os.access(path, os.X_OK):
            fail(f"{path} is not built")
    try:
        xsession.require_tools()
    except xsession.SessionError as error:
        fail(str(error))

    documents = make_documents(options.documents or
                               os.path.join(options.build, "bench-documents"))
    documents.insert(0, ("empty", None))
    if options.only:
        unknown = set(options.only) - {d[0] for d in documents}
        if unknown:
            fail("no such document: " + ", ".join(sorted(unknown)) + " (there are " +
                 ", ".join(d[0] for d in documents) + ")")
        documents = [d for d in documents if d[0] in options.only]
    with tempfile.TemporaryDirectory(prefix="dral-bench-") as folder:
        with open_session(folder) as session:
            if configurations:
                compare(session, program, documents, folder, configurations, options.rounds,
                        options.keys)
                return
            if options.starts is not None:
                starts(session, programs, documents, floor, folder, options.rounds)
                return
            floor_shown, floor_key = measure_floor(session, floor, folder)
            print(f"program: {program}")
            print(f"floor: {floor_key:.3f} ms CPU per key (bare window, 40-pixel strip); "
                  f"shown {floor_shown:.2f} s after its start")
            for kind, name in (("plain", "QPlainTextEdit"), ("rich", "QTextEdit")):
                shown, per_key = measure_floor(session, floor, folder, kind)
                print(f"stock {name}, empty: {per_key:.3f} ms CPU per key "
                      f"({per_key / floor_key:.1f}x the floor); shown {shown:.2f} s",
                      flush=True)
            print(f"{'document':20} {'shown':>12} {'cpu-quiet':>10} {'idle/10s':>9} "
                  f"{'idle typed':>10} "
                  f"{'key end':>13} {'key mid':>13} {'stall type':>10} {'stall jump':>10} "
                  f"{'cpu jump':>9} {'stall pgdn':>10} {'cpu pgdn':>9} {'peak':>8}")
            for name, path in documents:
                r = measure_document(session, program, path, folder)
                print(f"{name:20} {r['shown']:5.2f}s {r['shown'] / floor_shown:4.1f}x "
                      f"{r['cpu-quiet']:8.0f}ms {r['idle']:7.0f}ms {r['idle-typed']:8.0f}ms "
                      f"{key_text(r, 'key-end', floor_key)} {key_text(r, 'key-mid', floor_key)} "
                      f"{stall_text(r, 'stall-typing'):>10} "
                      f"{stall_text(r, 'stall-jump'):>10} {ms_text(r, 'cpu-jump')} "
                      f"{stall_text(r, 'stall-scroll'):>10} {ms_text(r, 'cpu-scroll')} "
                      f"{r['peak']:6.0f}MB", flush=True)


if __name__ == "__main__":
    main()
