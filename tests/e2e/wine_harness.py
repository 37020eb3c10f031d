"""The harness for the Windows programs: pelmora.exe and restock.exe under wine in tmux.

The same sessions as harness.py (a tmux server of their own at 80 x 25, real files in a
temp folder), with the program started as `wine <build>/<name>.exe`. The prefix and its
persistent wine server are the caller's (tools/build-windows makes one prefix per run, sets
it up as `use_null_display` does and starts `wineserver -p`); WINEPREFIX is passed on,
WINEDEBUG=-all keeps wine quiet.

Known quirks of wine 8's console in a terminal, allowed for here and nowhere hidden:
- Attribute 07 (light grey on black) and every black background reach the terminal as
  its default colours: `colors()` reads a default foreground as light grey (7) and a
  default background as black (0), which is what the console holds there.
- After a foreground of 7 wine does not repeat a background that did not change: the
  colours of such cells may not be those of the console; tests compare their characters.
- Home and End sent as ESC[1~ / ESC[4~ are lost: `press` sends them as ESC[H / ESC[F.
- wine starts slower than a native program, and a key travels through its console
  process: every wait's time limit is WINE_SLOWER times as long.
- wine's console maps a program's first key through the prefix's desktop; with no
  display driver for it, every program waits ten seconds at its first key: a prefix for
  these tests uses wine's null display driver (`use_null_display`).
- wine's console passes an update on to the terminal in several writes, so a screen is
  complete only once the program and the console process have done their work:
  `wait_for_text` returns the screen once they wait and it stands still (`wait_stable`).
"""

import os
import shutil
import subprocess
import time

import harness

WINE_SLOWER = 4
_WINE_KEYS = {"Home": "\x1b[H", "End": "\x1b[F"}


class WineSession(harness.Session):
    """A harness session whose program runs under wine."""

    # Without the drain wrapper: wine's console process outlives the program and goes on
    # reading the terminal, so it would take (and echo) the wrapper's cursor report. It
    # holds the terminal open until it has written everything itself.
    DRAIN = False

    def colors(self, with_attrs=False):
        grid = super().colors(with_attrs)
        return [[_console_color(c) for c in row] for row in grid]

    def send_keys(self, *keys):
        # The keys between two of those sent as text go in one command, so that a burst
        # stays one write to the terminal.
        run = []
        for key in keys:
            if key in _WINE_KEYS:
                super().send_keys(*run)
                run = []
                self.send_text(_WINE_KEYS[key])
            else:
                run.append(key)
        super().send_keys(*run)

    def wait_for(self, predicate, timeout=10.0, what="condition"):
        super().wait_for(predicate, timeout * WINE_SLOWER, what)

    # Once the program and wine's console process wait, what they wrote has only the
    # terminal's buffers and tmux to pass through: `wait_for_text` lets the screen stand
    # still this long besides.
    SETTLED = 0.1

    def wait_for_text(self, text, timeout=10.0, row=None):
        super().wait_for_text(text, timeout, row)
        return self.wait_stable(quiet=self.SETTLED)

    def wait_stable(self, quiet=0.3, timeout=10.0):
        """Waits until screen and cursor have stayed unchanged for `quiet` seconds while the
        program, wine's console process and tmux all waited (none of them running or ready
        to run): all the console had to show has then reached the screen, and a key sent
        before has been taken."""
        deadline = time.monotonic() + timeout * WINE_SLOWER
        last = None
        since = time.monotonic()
        while True:
            state = (self.screen(), self.cursor())
            now = time.monotonic()
            if state != last or not self._all_waiting():
                last, since = state, now
            elif now - since >= quiet:
                return last[0]
            if now > deadline:
                raise AssertionError("screen not stable within %.1fs\n%s" % (
                    timeout * WINE_SLOWER, self._dump()))
            time.sleep(harness.POLL)

    def _all_waiting(self):
        """Whether every thread of the processes on the pane's terminal (the program and
        wine's console process) and of the tmux server sleeps."""
        pids = self._on_terminal() + [self._server_pid]
        for pid in pids:
            try:
                tasks = os.listdir("/proc/%d/task" % pid)
            except OSError:
                continue  # gone
            for task in tasks:
                try:
                    with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
                        state = f.read().rsplit(")", 1)[1].split()[0]
                except (OSError, IndexError):
                    continue
                if state in ("R", "D"):
                    return False
        return True

    def _on_terminal(self):
        """The processes whose controlling terminal is the pane's."""
        if not hasattr(self, "_tty"):
            try:
                self._tty = os.stat(self.display("#{pane_tty}")).st_rdev
            except (OSError, harness.TmuxError):
                self._tty = None
        if self._tty is None:
            return []
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % name) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                continue
            # Field 7 of the whole line, tty_nr, in the kernel's encoding of a device number.
            tty_nr = int(fields[4])
            major, minor = (tty_nr >> 8) & 0xFFF, (tty_nr & 0xFF) | ((tty_nr >> 12) & 0xFFF00)
            if tty_nr and os.makedev(major, minor) == self._tty:
                found.append(int(name))
        return found


def use_null_display(env, prefix=()):
    """Sets the wine prefix that `env` names (after `wineboot --init`; run under `prefix`,
    e.g. as another user) to wine's null display driver, and stops its wine server, so
    that the next program's server makes every desktop with that driver. (The desktop that
    wineboot made has none; once it has gone, every program would wait ten seconds at its
    first key for a new one.)"""
    subprocess.run(list(prefix) + ["wine", "reg", "add", r"HKCU\Software\Wine\Drivers",
                                   "/v", "Graphics", "/d", "null", "/f"],
                   env=env, capture_output=True, timeout=300, check=True)
    # A server that is not persistent may have ended by itself already.
    for command in (["wineserver", "--kill"], ["wineserver", "--wait"]):
        subprocess.run(list(prefix) + command, env=env, capture_output=True, timeout=300)


def _console_color(c):
    fg = harness.ansi_from_dos(7) if c[0] is None else c[0]
    bg = harness.ansi_from_dos(0) if c[1] is None else c[1]
    return (fg, bg) + tuple(c[2:])


class WineTestCase(harness.E2ETestCase):
    """E2ETestCase for the .exe programs of a Windows build folder."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if shutil.which("wine") is None:
            raise RuntimeError("wine is not installed (tools/install-deps installs it)")
        cls.wine_env = {"WINEDEBUG": "-all"}
        if os.environ.get("WINEPREFIX"):
            cls.wine_env["WINEPREFIX"] = os.environ["WINEPREFIX"]

    def program(self, name):
        path = os.path.join(self.build_dir, name + ".exe")
        if not os.path.isfile(path):
            self.fail("program %s.exe not built (looked for %s)" % (name, path))
        return path

    def start(self, name, cwd=None, env=None, args=(), prefix=(), term=None):
        argv = list(prefix) + ["wine", self.program(name)] + list(args)
        session = WineSession(argv, cwd or self.tmp, env=dict(self.wine_env, **(env or {})),
                              term=term)
        self.addCleanup(session.kill)
        return session
