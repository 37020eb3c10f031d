"""End-to-end test harness: the real programs in a real terminal (tmux, 80 x 25).

Every test runs its program in a fresh, detached tmux server of its own (`tmux -L <unique>
-f /dev/null -u`), so no test ever touches a user's tmux, and reads back what a user would
see: the screen as text, its colours, the cursor, and the exit code.

How a test uses it:

    import harness

    class RestockTest(harness.E2ETestCase):
        def test_three_yes(self):
            s = self.start("restock")                  # cwd: self.tmp, a fresh temp folder
            s.wait_for_text("Reset USER.CON?")
            s.send_keys("y")                           # tmux key names or single letters
            s.send_text("yy")                          # literal text (send-keys -l)
            code = s.wait_exit()                       # exit code, bounded wait
            rows = s.screen()                          # 25 strings of exactly 80 characters
            col, row, visible = s.cursor()             # 1-based column and row
            self.assertFileFigures(os.path.join(self.tmp, "user.con"), 37016, "6C914298")

- Keys are tmux send-keys names: Enter, Escape, Up, Down, PageUp, PageDown, BSpace, F1,
  S-F6 (Shift+F6), M-2 (Alt+2), M-F7 (Alt+F7), C-c (Ctrl+C); `press(*keys, gap=...)` sends
  them one at a time, pausing after an Esc (past a decoder's Esc timeout) so that it
  cannot join the next key as Alt. `send_keys(*keys)` with several keys is a burst: tmux
  writes one command's keys to the terminal in one write, as a paste or a fast typist's
  keys arrive (an Esc in a burst joins the key after it). `wait_input_read()` waits until
  the program has read every byte sent to its terminal.
- `screen()` rows are padded to the window width; `colors()` is a grid (rows x columns) of
  (fg, bg) pairs in ANSI colour numbers: None is the terminal's default colour, 0-15 the
  16 basic colours (30-37/40-47 give 0-7, 90-97/100-107 give 8-15, 38;5;n gives n),
  (r, g, b) for 24-bit colour. `ansi_from_dos(c)` turns a DOS colour (1 blue, 4 red) into
  its ANSI number (4 blue, 1 red).
- Every wait (`wait_for_text`, `wait_for`, `wait_stable`, `wait_exit`) is bounded and fails
  with an AssertionError that shows the screen.
- The exit code stays readable after the program ends (remain-on-exit on, with no "Pane is
  dead" line written over the screen); a program killed by a signal gives -signal. The
  pane runs the program under a small wrapper that keeps the pane open until tmux has read
  everything the program wrote, then ends as the program did; `pid()` is the program's. A
  command that closes its standard streams itself before it ends (cp, most coreutils) can
  be hung up by tmux on the way out (-1): start such commands under `sh -c`.
- E2ETestCase finds the programs in $PELMORA_BUILD_DIR (set by ctest), the factory values
  file at $PELMORA_BUILD_DIR/pelmora.val (`self.values_file`), makes `self.tmp`, and kills
  every session and removes the folder afterwards, even when a test fails.
- `prefix=[...]` in `start` runs the program under another command, e.g. setpriv to run as
  an unprivileged user (`E2ETestCase.UNPRIVILEGED`).
- `hold = self.hold("fchmod,fsync")` runs the program under strace, stopped each time one of
  those system calls returns: `start(..., prefix=hold.prefix)`, then `hold.wait_held(s)`
  (the screen and the folder can be looked at in that moment for as long as the test
  likes), `hold.release(s)` to let it run on to the next such call.
- Once a program has ended, its last output may still be on its way into tmux: wait for
  what is expected (`wait_for_text`, `wait_for_rows`), never read the screen just once.
"""

import array
import collections
import fcntl
import itertools
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest
import uuid
import zlib

WIDTH = 80
HEIGHT = 25
TMUX_TIMEOUT = 10  # seconds for any single tmux command
POLL = 0.02

Cursor = collections.namedtuple("Cursor", "col row visible")

_counter = itertools.count()


def ansi_from_dos(color):
    """The ANSI colour number of DOS colour 0-15 (red and blue bits swapped)."""
    return (color & 0b1010) | ((color & 1) << 2) | ((color & 4) >> 2)


def crc32_hex(data):
    """CRC-32 (zlib, PNG, IEEE 802.3) as eight upper-case hex digits."""
    return "%08X" % (zlib.crc32(data) & 0xFFFFFFFF)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


# --- SGR parsing -----------------------------------------------------------------------

_CSI = re.compile(r"\x1b\[([0-9;:]*)([A-Za-z])")


def _apply_sgr(params, state):
    """Updates state = [fg, bg, attrs] by one SGR parameter list."""
    codes = [int(p) if p else 0 for p in re.split(r"[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state[0], state[1], state[2] = None, None, frozenset()
        elif c in (38, 48) and i + 1 < len(codes):
            slot = 0 if c == 38 else 1
            if codes[i + 1] == 5 and i + 2 < len(codes):
                state[slot] = codes[i + 2]
                i += 2
            elif codes[i + 1] == 2 and i + 4 < len(codes):
                state[slot] = tuple(codes[i + 2:i + 5])
                i += 4
        elif c == 39:
            state[0] = None
        elif c == 49:
            state[1] = None
        elif 30 <= c <= 37:
            state[0] = c - 30
        elif 40 <= c <= 47:
            state[1] = c - 40
        elif 90 <= c <= 97:
            state[0] = c - 90 + 8
        elif 100 <= c <= 107:
            state[1] = c - 100 + 8
        elif c in (1, 2, 3, 4, 5, 7, 8, 9):
            state[2] = state[2] | {c}
        elif c in (22, 23, 24, 25, 27, 28, 29):
            off = {22: (1, 2), 23: (3,), 24: (4,), 25: (5,), 27: (7,), 28: (8,), 29: (9,)}[c]
            state[2] = state[2] - set(off)
        i += 1


def parse_sgr_screen(text, width=WIDTH, height=HEIGHT, with_attrs=False):
    """Turns `capture-pane -p -e -N` output into a height x width grid of (fg, bg).

    SGR state carries from one row to the next, as tmux writes it. Cells the capture does
    not reach are (None, None). With with_attrs, cells are (fg, bg, attrs), attrs a
    frozenset of SGR attribute numbers (1 bold, 7 reverse, ...).
    """
    blank = (None, None, frozenset()) if with_attrs else (None, None)
    grid = [[blank] * width for _ in range(height)]
    state = [None, None, frozenset()]
    for y, line in enumerate(text.split("\n")[:height]):
        x = 0
        pos = 0
        while pos < len(line):
            m = _CSI.match(line, pos)
            if m:
                if m.group(2) == "m":
                    _apply_sgr(m.group(1), state)
                pos = m.end()
                continue
            ch = line[pos]
            pos += 1
            if ch == "\x1b":
                continue
            if x < width:
                grid[y][x] = tuple(state) if with_attrs else (state[0], state[1])
            x += 1
    return grid


def strip_sgr(line):
    return _CSI.sub("", line)


# --- tmux sessions ---------------------------------------------------------------------


# The pane's own process: runs the program, and once it has ended makes sure that all it
# wrote has been read by tmux before the pane dies. (When a pane's process exits, tmux
# closes the terminal as soon as nothing more is waiting to be read; on a loaded machine
# the kernel may not yet have passed on the program's last bytes, and they are lost.) It
# asks the terminal for the cursor position: tmux answers only after everything written
# before the question. Then it ends as the program did, with its exit code or its signal.
_DRAIN_WRAPPER = r"""
import os, resource, select, signal, sys, termios
ignored = (signal.SIGINT, signal.SIGQUIT, signal.SIGTSTP, signal.SIGTTOU, signal.SIGTTIN)
for sig in ignored:
    signal.signal(sig, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    for sig in ignored + (signal.SIGPIPE, signal.SIGXFSZ):
        signal.signal(sig, signal.SIG_DFL)
    try:
        os.execvp(sys.argv[1], sys.argv[1:])
    finally:
        os._exit(127)
while True:
    try:
        _, status = os.waitpid(pid, 0)
        break
    except InterruptedError:
        pass
try:
    old = termios.tcgetattr(0)
    quiet = termios.tcgetattr(0)
    quiet[3] &= ~(termios.ECHO | termios.ICANON)
    quiet[6][termios.VMIN], quiet[6][termios.VTIME] = 0, 0
    termios.tcsetattr(0, termios.TCSANOW, quiet)
    try:
        os.write(1, b"[6n")
        answer = b""
        while not answer.endswith(b"R") and select.select([0], [], [], 30)[0]:
            byte = os.read(0, 1)
            if not byte:
                break
            answer += byte
    finally:
        termios.tcsetattr(0, termios.TCSANOW, old)
except (OSError, termios.error):
    pass
if os.WIFSIGNALED(status):
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    signal.signal(os.WTERMSIG(status), signal.SIG_DFL)
    os.kill(os.getpid(), os.WTERMSIG(status))
sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)
"""


class TmuxError(RuntimeError):
    pass


def asan_options(*settings):
    """This environment's AddressSanitizer settings with `settings` added (a sanitizer
    build reads them; any other build ignores them)."""
    return ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", "")] + list(settings)))


class Session:
    """One program running in its own tmux server, window WIDTH x HEIGHT."""

    # The program runs under the drain wrapper (above); a subclass may run it bare.
    DRAIN = True

    def __init__(self, argv, cwd, env=None, width=WIDTH, height=HEIGHT, term=None):
        self.socket = "pelmora-e2e-%d-%d-%s" % (os.getpid(), next(_counter),
                                                uuid.uuid4().hex[:8])
        self.width = width
        self.height = height
        self.argv = [str(a) for a in argv]
        self._client_env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.environ.get("HOME", "/root"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "TERM": os.environ.get("TERM", "xterm-256color") or "xterm-256color",
        }
        if os.environ.get("TMPDIR"):
            self._client_env["TMPDIR"] = os.environ["TMPDIR"]
        # A sanitizer build's settings (tools/ci-sanitizers) reach the program. Its leak
        # check stops the process with ptrace, which a program that strace traces cannot
        # take: leak checking is off for such a program, and only for it.
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "ASAN_SYMBOLIZER_PATH"):
            if key in os.environ:
                self._client_env[key] = os.environ[key]
        if any(os.path.basename(arg) == "strace" for arg in self.argv):
            self._client_env["ASAN_OPTIONS"] = asan_options("detect_leaks=0")
        self.alive = False
        self._socket_path = None
        try:
            self._start(cwd, env, width, height, term)
        except BaseException:
            # The caller gets no session to kill: stop the server here, or it stays
            # behind (its placeholder sleeps for a day).
            self.kill()
            raise

    def _start(self, cwd, env, width, height, term):
        # A placeholder session starts the server and the options are set; only then is
        # the program's own session made, so no output or exit can race the options.
        self.alive = True
        self.tmux("new-session", "-d", "-s", "keep", "-x", str(width), "-y", str(height),
                  "sleep 86400", ";",
                  "set", "-g", "remain-on-exit", "on", ";",
                  "set", "-g", "remain-on-exit-format", "", ";",
                  "set", "-g", "default-size", "%dx%d" % (width, height), ";",
                  "set", "-g", "status", "off", ";",
                  "set", "-g", "escape-time", "0", ";",
                  "set", "-g", "history-limit", "0")
        if term:
            self.tmux("set", "-g", "default-terminal", term)
        new = ["new-session", "-d", "-s", "main", "-x", str(width), "-y", str(height),
               "-c", cwd, "-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8"]
        for key, value in (env or {}).items():
            new += ["-e", "%s=%s" % (key, value)]
        wrapper = [sys.executable, "-c", _DRAIN_WRAPPER] if self.DRAIN else []
        new.append(" ".join(_shell_quote(a) for a in ["exec"] + wrapper + self.argv))
        self.tmux(*new)
        pid, self._socket_path = self.display("#{pid} #{socket_path}").split(" ", 1)
        self._server_pid = int(pid)

    # low level
    def tmux(self, *args, check=True):
        cmd = ["tmux", "-L", self.socket, "-f", "/dev/null", "-u"] + list(args)
        try:
            r = subprocess.run(cmd, capture_output=True, env=self._client_env,
                               timeout=TMUX_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise TmuxError("tmux timed out: %s" % " ".join(cmd))
        if check and r.returncode != 0:
            raise TmuxError("tmux %s failed (%d): %s" % (
                " ".join(args), r.returncode, r.stderr.decode("utf-8", "replace")))
        return r.stdout.decode("utf-8", "replace")

    def display(self, fmt):
        return self.tmux("display-message", "-p", "-t", "main", fmt).rstrip("\n")

    # keys
    def send_keys(self, *keys):
        """tmux key names (Enter, Escape, Up, F1, S-F6, M-2, C-c) or single characters."""
        if keys:
            self.tmux("send-keys", "-t", "main", *keys)

    def send_text(self, text):
        """Literal text, each character its own key."""
        self.tmux("send-keys", "-t", "main", "-l", text)

    def wait_input_read(self, timeout=10.0):
        """Waits until no byte sent to the pane's terminal is left unread by the program
        (or the program has ended and its terminal is gone)."""
        try:
            fd = os.open(self.display("#{pane_tty}"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError:
            return
        try:
            def all_read(_):
                waiting = array.array("i", [0])
                try:
                    fcntl.ioctl(fd, termios.FIONREAD, waiting)
                except OSError:
                    return True
                return waiting[0] == 0

            self.wait_for(all_read, timeout, "the program to read its input")
        finally:
            os.close(fd)

    def press(self, *keys, gap=0.15):
        """Sends keys one at a time; after a key that the next could join, waits `gap`
        seconds (past any Esc timeout)."""
        for i, key in enumerate(keys):
            if i and _joins(keys[i - 1], key):
                time.sleep(gap)
            self.send_keys(key)

    # screen
    def screen(self):
        """The rows as plain text, each exactly `width` characters."""
        out = self.tmux("capture-pane", "-p", "-N", "-t", "main")
        rows = out.split("\n")[:self.height]
        rows += [""] * (self.height - len(rows))
        return [r[:self.width].ljust(self.width) for r in rows]

    def screen_text(self):
        return "\n".join(self.screen())

    def colors(self, with_attrs=False):
        """A height x width grid of (fg, bg) in ANSI numbers (see the module notes)."""
        out = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "main")
        return parse_sgr_screen(out, self.width, self.height, with_attrs)

    def cursor(self):
        """Cursor(col, row, visible), column and row counted from 1.

        Once the program has ended tmux reports no cursor: `visible` is then always False.
        """
        x, y, flag = self.display("#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return Cursor(int(x) + 1, int(y) + 1, flag == "1")

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    # program state
    def exit_code(self):
        """None while running; the exit code after, or -signal if a signal ended it."""
        for attempt in range(2):
            dead, status, sig = self.display(
                "#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}").split("|")
            if dead != "1":
                return None
            if status:
                return int(status)
            if sig:
                return -int(sig)
            if attempt == 0:
                # tmux 3.3 now and then misses the SIGCHLD of a pane's program and leaves
                # it a zombie with no status; another SIGCHLD makes our server reap it.
                os.kill(self._server_pid, signal.SIGCHLD)
                time.sleep(0.05)
        return None

    def running(self):
        return self.display("#{pane_dead}") != "1"

    def pid(self):
        """The program's own process (the pane runs it under the drain wrapper)."""
        return self.child_of(int(self.display("#{pane_pid}")), "the program's process")

    def child_of(self, parent, what="the child process", timeout=10.0):
        """Waits until process `parent` has exactly one child; returns that child's pid."""
        found = []

        def child(_):
            try:
                with open("/proc/%d/task/%d/children" % (parent, parent)) as f:
                    found[:] = [int(p) for p in f.read().split()]
            except OSError:
                return False
            return len(found) == 1

        self.wait_for(child, timeout, what)
        return found[0]

    # waits
    def _dump(self):
        try:
            c = self.cursor()
            rows = self.screen()
            code = self.display("#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}")
        except TmuxError as e:
            return "(screen unavailable: %s)" % e
        body = "\n".join("%2d|%s|" % (i + 1, r) for i, r in enumerate(rows))
        return "screen (cursor col %d row %d visible %s; dead|status|signal %s):\n%s" % (
            c.col, c.row, c.visible, code, body)

    def wait_for(self, predicate, timeout=10.0, what="condition"):
        """Polls predicate(session) until true; fails after `timeout` showing the screen."""
        deadline = time.monotonic() + timeout
        while True:
            if predicate(self):
                return
            if time.monotonic() > deadline:
                raise AssertionError("timed out after %.1fs waiting for %s\n%s" % (
                    timeout, what, self._dump()))
            time.sleep(POLL)

    def wait_for_text(self, text, timeout=10.0, row=None):
        """Waits until `text` shows (on 1-based `row` if given); returns the screen."""
        found = []

        def seen(s):
            rows = s.screen()
            hay = rows[row - 1] if row else "\n".join(rows)
            if text in hay:
                found.append(rows)
                return True
            return False

        self.wait_for(seen, timeout, "%r%s" % (text, " on row %d" % row if row else ""))
        return found[-1]

    def wait_for_rows(self, predicate, timeout=10.0, what="the screen"):
        """Waits until predicate(rows) holds for the screen's rows; returns those rows."""
        found = []

        def seen(s):
            rows = s.screen()
            if predicate(rows):
                found.append(rows)
                return True
            return False

        self.wait_for(seen, timeout, what)
        return found[-1]

    def wait_stable(self, quiet=0.3, timeout=10.0):
        """Waits until screen and cursor stay unchanged for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = None
        since = time.monotonic()
        while True:
            now_state = (self.screen(), self.cursor())
            now = time.monotonic()
            if now_state != last:
                last, since = now_state, now
            elif now - since >= quiet:
                return last[0]
            if now > deadline:
                raise AssertionError("screen not stable within %.1fs\n%s" % (
                    timeout, self._dump()))
            time.sleep(POLL)

    def wait_exit(self, timeout=10.0):
        """Waits for the program to end; returns its exit code."""
        codes = []

        def ended(s):
            code = s.exit_code()
            if code is not None:
                codes.append(code)
                return True
            return False

        self.wait_for(ended, timeout, "the program to end")
        return codes[-1]

    def kill(self):
        if self.alive:
            self.alive = False
            try:
                self.tmux("kill-server", check=False)
            except TmuxError:
                pass
            if self._socket_path:
                try:
                    os.unlink(self._socket_path)
                except OSError:
                    pass


class Hold:
    """A program run under strace and stopped (SIGSTOP) each time one of the system calls
    `calls` returns, until the test releases it (SIGCONT): a moment in the middle of its
    work held for as long as the test needs, however loaded the machine."""

    STOPPED = "--- stopped by SIGSTOP ---"

    def __init__(self, strace, calls, log_folder):
        self.log = os.path.join(log_folder, "strace-%d.log" % next(_counter))
        self.prefix = [strace, "-qq", "-o", self.log, "-e", "trace=" + calls,
                       "-e", "inject=%s:signal=SIGSTOP" % calls]
        self.released = 0

    def _stops(self):
        try:
            with open(self.log) as f:
                return f.read().count(self.STOPPED)
        except OSError:
            return 0

    def pid(self, session):
        """The program's own process: strace's only child."""
        return session.child_of(session.pid(), "the traced program's process")

    def wait_held(self, session, timeout=30.0):
        """Waits until the program is stopped at the next of the calls."""
        session.wait_for(lambda _: self._stops() > self.released, timeout,
                         "the program to be held (stop %d)" % (self.released + 1))

    def release(self, session):
        """Lets the held program go on (to the next of the calls, if any)."""
        os.kill(self.pid(session), signal.SIGCONT)
        self.released += 1


def _joins(key, following):
    """Whether `following`, sent at once after `key`, could be read with it as one key.

    Every key's bytes go to the terminal in one write and are read whole, so only a key
    that is itself a prefix can be joined: a lone ESC (Esc, or Alt on the next key unless
    the Esc timeout has passed) and a CR (with an LF after it, the same Enter)."""
    return key in ("Escape", "C-[") or (key in ("Enter", "C-m") and following == "C-j")


def _shell_quote(arg):
    if arg and re.fullmatch(r"[A-Za-z0-9_@%+=:,./-]+", arg):
        return arg
    return "'" + arg.replace("'", "'\\''") + "'"


# --- the base test case ----------------------------------------------------------------


def _make_writable_and_retry(func, path, _exc):
    try:
        os.chmod(os.path.dirname(path), 0o700)
        if not os.path.islink(path):
            os.chmod(path, 0o700 if os.path.isdir(path) else 0o600)
    except OSError:
        pass
    func(path)


class E2ETestCase(unittest.TestCase):
    """Temp folder, program lookup, sessions killed and files removed after each test."""

    # Runs the program as nobody: a read-only file is then really read-only, even when
    # the tests run as root.
    UNPRIVILEGED = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        build = os.environ.get("PELMORA_BUILD_DIR")
        if not build:
            raise RuntimeError("PELMORA_BUILD_DIR is not set: run through ctest, or set it "
                               "to the build folder")
        if shutil.which("tmux") is None:
            raise RuntimeError("tmux is not installed (tools/install-deps installs it)")
        cls.build_dir = os.path.abspath(build)
        cls.source_dir = os.environ.get("PELMORA_SOURCE_DIR", "")
        cls.values_file = os.path.join(cls.build_dir, "pelmora.val")

    def setUp(self):
        super().setUp()
        self.tmp = tempfile.mkdtemp(prefix="pelmora-e2e-")
        self.addCleanup(shutil.rmtree, self.tmp, onerror=_make_writable_and_retry)

    def program(self, name):
        path = os.path.join(self.build_dir, name)
        if not os.access(path, os.X_OK):
            self.fail("program %s not built (looked for %s)" % (name, path))
        return path

    def start(self, name, cwd=None, env=None, args=(), prefix=(), term=None):
        """Starts the built program `name` in tmux; killed after the test."""
        argv = list(prefix) + [self.program(name)] + list(args)
        session = Session(argv, cwd or self.tmp, env=env, term=term)
        self.addCleanup(session.kill)
        return session

    def hold(self, calls):
        """A Hold at the system calls `calls` (see Hold); skips where strace cannot run."""
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is not installed")
        if subprocess.run([strace, "-qq", "-o", "/dev/null", "true"], capture_output=True,
                          timeout=30).returncode:
            self.skipTest("strace may not trace here")
        logs = tempfile.mkdtemp(prefix="pelmora-e2e-strace-")
        self.addCleanup(shutil.rmtree, logs, True)
        return Hold(strace, calls, logs)

    def copy_values_file(self, folder=None):
        if not os.path.exists(self.values_file):
            self.fail("factory values file missing: %s" % self.values_file)
        dest = os.path.join(folder or self.tmp, "pelmora.val")
        shutil.copyfile(self.values_file, dest)
        return dest

    def make_accessible_to_nobody(self, folder=None):
        """Lets uid 65534 enter and write `folder` (the temp folder by default)."""
        os.chmod(folder or self.tmp, 0o777)

    def assertFileFigures(self, path, size, crc):
        """The file exists with exactly `size` bytes and CRC-32 `crc` (hex string)."""
        self.assertTrue(os.path.isfile(path), "%s missing" % path)
        data = read_bytes(path)
        self.assertEqual((len(data), crc32_hex(data)), (size, crc.upper()),
                         "%s: size and CRC-32" % path)

    def assertBytesEqual(self, actual, expected, what="bytes"):
        """Equal bytes; on a difference, says where the first one is."""
        if actual == expected:
            return
        n = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
                 min(len(actual), len(expected)))
        self.fail("%s differ at byte %d (lengths %d and %d): %r vs %r" % (
            what, n, len(actual), len(expected), actual[max(0, n - 20):n + 20],
            expected[max(0, n - 20):n + 20]))
