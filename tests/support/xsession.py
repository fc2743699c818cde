"""A private X session for driving the real program: Xvfb, a window manager
and XTest keys through xdotool.

Used by the end-to-end tests (tests/e2e) and the program bench
(bench/program). Python 3 standard library only.

Every process the session starts (the X server, the window manager, the
programs under test, clipboard helpers) runs in one process group of its own
and is killed when its parent ends, so that nothing outlives a session: not a
failed test, not a runner killed by a timeout.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN = (1920, 1080)
TOOLS = ("Xvfb", "xauth", "openbox", "xdotool", "xclip")
POLL_S = 0.02

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


class SessionError(Exception):
    """The session or the program in it did not do what was awaited."""


def require_tools(tools=TOOLS):
    """Fails with a clear message when a tool the session needs is missing."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        raise SessionError(", ".join(missing) + (" is" if len(missing) == 1 else " are") +
                           " missing: run scripts/bootstrap")


def wait_until(ready, what, timeout=30.0, alive=None):
    """Polls ready() until it gives a true value, which it returns. Fails after
    timeout seconds, or at once when alive() turns false."""
    end = time.monotonic() + timeout
    while True:
        value = ready()
        if value:
            return value
        if alive is not None and not alive():
            raise SessionError(f"gave up waiting for {what}: the process ended")
        if time.monotonic() > end:
            raise SessionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL_S)


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def wait_for_bytes(path, expected, timeout=30.0, alive=None):
    """Waits until the file holds exactly the expected bytes; on a timeout
    the message shows what it holds."""
    try:
        wait_until(lambda: read_bytes(path) == expected, f"{path} to hold {expected!r}",
                   timeout, alive)
    except SessionError as error:
        raise SessionError(f"{error}; it holds {read_bytes(path)!r}") from None


def make_program_folder(program, parent=None):
    """A temporary program folder holding a copy of the program (the program
    looks for its configuration, catalogues and dictionaries beside itself).
    Returns the folder and the copy's path."""
    folder = tempfile.mkdtemp(prefix="program-", dir=parent)
    binary = os.path.join(folder, os.path.basename(program))
    shutil.copy2(program, binary)
    return folder, binary


class Session:
    """Xvfb (on a display it picks itself) with openbox; use as a context
    manager, or call close()."""

    def __init__(self, folder, size=SCREEN, window_manager=True):
        require_tools(TOOLS if window_manager else ("Xvfb", "xauth", "xdotool"))
        self.folder = folder
        self.processes = []
        self.group = None
        self.log_path = os.path.join(folder, "x.log")
        self._log = open(self.log_path, "w")
        try:
            self._start_server(size)
            if window_manager:
                self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    # ------------------------------------------------------------ start and end

    def _start_server(self, size):
        # The server picks a free display itself and writes its number once it
        # takes connections, so sessions started side by side never collide.
        self.auth = os.path.join(self.folder, "Xauthority")
        cookie = os.urandom(16).hex()
        # The server accepts every cookie of its file, whatever display the
        # entry names; clients look theirs up by display, added below.
        subprocess.run(["xauth", "-q", "-f", self.auth, "add", ":0", ".", cookie], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        read_end, write_end = os.pipe()
        try:
            server = self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 f"{size[0]}x{size[1]}x24", "-nolisten", "tcp", "-noreset",
                                 "-auth", self.auth],
                                env=os.environ, pass_fds=(write_end,), stdout=self._log,
                                stderr=self._log)
        finally:
            os.close(write_end)
        number = b""
        end = time.monotonic() + 30
        os.set_blocking(read_end, False)
        try:
            while not number.endswith(b"\n"):
                if server.poll() is not None:
                    raise SessionError(f"Xvfb ended ({server.returncode}); see {self.log_path}")
                if time.monotonic() > end:
                    raise SessionError("timed out waiting for Xvfb to take connections")
                try:
                    chunk = os.read(read_end, 16)
                except BlockingIOError:
                    time.sleep(POLL_S)
                    continue
                if not chunk:
                    raise SessionError(f"Xvfb gave no display number; see {self.log_path}")
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        subprocess.run(["xauth", "-q", "-f", self.auth, "add", self.display, ".", cookie],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        home = os.path.join(self.folder, "home")
        os.makedirs(home, exist_ok=True)
        self.env = dict(os.environ, DISPLAY=self.display, XAUTHORITY=self.auth,
                        HOME=home, XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        XDG_DATA_HOME=os.path.join(self.folder, "data"),
                        XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                        XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
                        SDL_AUDIODRIVER="dummy", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER", "LANGUAGE"):
            self.env.pop(name, None)

    def _start_window_manager(self):
        ready = os.path.join(self.folder, "wm-ready")
        manager = self.spawn(["openbox", "--startup", f"touch {ready}"], stdout=self._log,
                             stderr=self._log)
        wait_until(lambda: os.path.exists(ready), "the window manager",
                   alive=lambda: manager.poll() is None)

    def spawn(self, arguments, env=None, **options):
        """Starts a process in the session's process group (with the session's
        environment unless another is given); it is killed when the caller
        ends and at close()."""
        group = self.group

        def in_session():
            # Die with the caller, whatever ends it.
            _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
            os.setpgid(0, group or 0)

        process = subprocess.Popen(arguments, env=self.env if env is None else env,
                                   preexec_fn=in_session, **options)
        if self.group is None:
            self.group = process.pid
        self.processes.append(process)
        return process

    def close(self):
        """Ends every process of the session: politely, then by force."""
        if self.group is not None:
            for sig, grace in ((signal.SIGTERM, 5.0), (signal.SIGKILL, 5.0)):
                try:
                    os.killpg(self.group, sig)
                except ProcessLookupError:
                    break
                end = time.monotonic() + grace
                while time.monotonic() < end:
                    for process in self.processes:
                        if process.poll() is None:
                            break
                    else:
                        break
                    time.sleep(POLL_S)
            for process in self.processes:
                try:
                    process.wait(1)
                except subprocess.TimeoutExpired:
                    pass
            self.group = None
        if not self._log.closed:
            self._log.close()

    # ------------------------------------------------------------ xdotool

    def xdotool(self, *arguments, check=True, timeout=30):
        """Runs xdotool in the session; gives its output."""
        done = subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=timeout)
        if check and done.returncode != 0:
            raise SessionError(f"xdotool {' '.join(arguments)} failed ({done.returncode}): "
                               f"{done.stderr.strip()}")
        return done.stdout

    def keys(self, *keys, delay=12):
        """Presses and releases each key (xdotool names: ctrl+s, Return, F7)
        on the window that has the keyboard focus."""
        self.xdotool("key", "--delay", str(delay), *keys)

    def type(self, text, delay=12):
        """Types the text on the window that has the keyboard focus."""
        self.xdotool("type", "--delay", str(delay), text)

    def find_windows(self, name=None, pid=None, visible=True):
        """Ids of the windows whose title matches the regular expression name
        and/or that belong to pid."""
        arguments = ["search"]
        if visible:
            arguments.append("--onlyvisible")
        if pid is not None:
            arguments += ["--pid", str(pid)]
        if name is not None:
            # Every condition must hold, not any one of them.
            arguments += ["--all", "--name", name]
        elif pid is None:
            arguments.append("")
        found = subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                               text=True, timeout=30)
        return found.stdout.split() if found.returncode == 0 else []

    def window_name(self, window):
        return self.xdotool("getwindowname", window, check=False).rstrip("\n")

    def active_window(self):
        found = self.xdotool("getactivewindow", check=False).strip()
        return found or None

    def wait_window(self, name=None, pid=None, timeout=30.0, alive=None):
        """Waits for a visible window (see find_windows); gives its id."""
        what = "a window" + (f" named /{name}/" if name is not None else "") + \
            (f" of process {pid}" if pid is not None else "")
        return wait_until(lambda: (self.find_windows(name, pid) or [None])[0], what, timeout,
                          alive)

    def wait_no_window(self, name, pid=None, timeout=30.0):
        """Waits until no visible window matches."""
        what = f"the window /{name}/ to close"
        wait_until(lambda: not self.find_windows(name, pid), what, timeout)

    def wait_active(self, window, timeout=30.0):
        """Waits until the window has the focus (the window manager's
        active window)."""
        wait_until(lambda: self.active_window() == window,
                   f"window {window} to become active", timeout)

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window, check=False, timeout=10)

    # ------------------------------------------------------------ clipboard

    def clipboard(self):
        """The clipboard's text as bytes, or None when no one owns it."""
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                              env=self.env, capture_output=True, timeout=30)
        return done.stdout if done.returncode == 0 else None

    def wait_clipboard(self, ready, what, timeout=30.0):
        """Waits until ready(clipboard bytes) is true; gives the bytes."""
        def check():
            text = self.clipboard()
            return text if text is not None and ready(text) else None

        return wait_until(check, what, timeout)

    def offer_clipboard(self, path):
        """Puts the file's text on the clipboard; the helper process keeps it
        there until it is ended or another owner takes over."""
        helper = self.spawn(["xclip", "-quiet", "-selection", "clipboard", "-i", path],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(path, "rb") as f:
            text = f.read()
        wait_until(lambda: self.clipboard() == text, "the clipboard to hold the file",
                   alive=lambda: helper.poll() is None)
        return helper


class Program:
    """One start of a program from its program folder, in a session. Its
    standard error is kept in the folder's stderr.log."""

    def __init__(self, session, binary, arguments=(), env=None):
        self.session = session
        self.binary = binary
        self.folder = os.path.dirname(binary)
        self.stderr_path = os.path.join(self.folder, "stderr.log")
        environment = dict(session.env, **(env or {}))
        with open(self.stderr_path, "a") as err:
            self.started = time.monotonic()
            self.process = session.spawn([binary, *arguments], env=environment, cwd=self.folder,
                                         stdout=subprocess.DEVNULL, stderr=err)
        self.pid = self.process.pid

    def alive(self):
        return self.process.poll() is None

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def window(self, name=None, timeout=60.0):
        """Waits for the program's visible window (matching name, if given)."""
        return self.session.wait_window(name, self.pid, timeout, self.alive)

    def wait_exit(self, timeout=30.0):
        """Waits for the program to end; gives its exit code."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise SessionError(f"the program {self.pid} did not end within {timeout:.0f} s") \
                from None

    def stop(self, timeout=10.0):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
