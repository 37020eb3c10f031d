"""The harness for the Windows programs: pelmora.exe and restock.exe under wine in tmux.

The same sessions as harness.py (a tmux server of their own at 80 x 25, real files in a
temp folder), with the program started as `wine <build>/<name>.exe`. The prefix and the
persistent wine server are the caller's (tools/test-windows makes one prefix per run and
starts `wineserver -p`); WINEPREFIX is passed on, WINEDEBUG=-all keeps wine quiet.

Known quirks of wine 8's console in a terminal, allowed for here and nowhere hidden:
- Attribute 07 (light grey on black) and every black background reach the terminal as
  its default colours: `colors()` reads a default foreground as light grey (7) and a
  default background as black (0), which is what the console holds there.
- After a foreground of 7 wine does not repeat a background that did not change: the
  colours of such cells may not be those of the console; tests compare their characters.
- Home and End sent as ESC[1~ / ESC[4~ are lost: `press` sends them as ESC[H / ESC[F.
- wine starts slower than a native program, and a key travels through its console
  process: every wait is WINE_SLOWER times as long.
- wine's console passes an update on to the terminal in several writes, so a screen is
  complete only once it stands still: `wait_for_text` returns the screen after that.
"""

import os
import shutil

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
        for key in keys:
            if key in _WINE_KEYS:
                self.send_text(_WINE_KEYS[key])
            else:
                super().send_keys(key)

    def wait_for(self, predicate, timeout=10.0, what="condition"):
        super().wait_for(predicate, timeout * WINE_SLOWER, what)

    def wait_for_text(self, text, timeout=10.0, row=None):
        super().wait_for_text(text, timeout, row)
        return self.wait_stable()

    def wait_stable(self, quiet=0.3, timeout=10.0):
        return super().wait_stable(quiet * 2, timeout * WINE_SLOWER)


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
