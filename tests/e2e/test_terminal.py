"""The terminal console end to end: the kit demo (tests/e2e/kit_demo.cpp) in tmux at 80 x 25.

What it draws (screen coordinates, 1-based): a yellow-on-blue main screen with a title on
row 2 and the bytes 0 1 7 8 9 10 13 27 127 176 219 254 in light grey on black on row 24; a
light grey box at columns 28-51, rows 6-13, framed and shadowed, holding the menu " Load ",
" Save ", " Options ", " Leave demo " at column 30, rows 8-11; Esc or "Leave demo" asks
"Leave the demo? <Y/N>" in a box at (28, 16); yes ends with "Demo ended." and exit code 0.
" Load " opens demo.dat in the current folder: without one, a run-time error (2).

Every run goes through a small job-control wrapper that records `stty -g` before and after
the demo and its exit code, so that each way out can be held against the terminal settings
it found.
"""

import fcntl
import os
import pty
import signal
import struct
import subprocess
import sys
import termios
import time
import unittest

import harness

DEMO = os.path.join("tests", "kit_demo")

# Runs the demo the way a job-control shell runs a job: in a process group of its own, in
# the foreground of the terminal, so that Ctrl+C reaches only the demo and Ctrl+Z can really
# stop it (a stop in an orphaned process group is discarded). Records `stty -g` before,
# while stopped and after, and the exit code; then keeps the pane open (what the demo left,
# cursor included, stays readable) until the test creates the file "release".
WRAPPER = r"""
import os, signal, subprocess, sys, time
def record(name, text):
    with open(name + ".tmp", "w") as f:
        f.write(text)
    os.replace(name + ".tmp", name)
def settings():
    return subprocess.run(["stty", "-g"], capture_output=True, text=True).stdout.strip()
record("before", settings())
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpgrp())
    for sig in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGINT):
        signal.signal(sig, signal.SIG_DFL)
    import resource
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # a quit dumps no core in the folder
    os.execv(sys.argv[1], sys.argv[1:])
try:
    os.setpgid(pid, pid)
except OSError:
    pass
while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        record("stopped", settings())
        continue
    break
os.tcsetpgrp(0, os.getpgrp())
code = os.waitstatus_to_exitcode(status)
record("after", settings())
record("rc", str(code))
deadline = time.monotonic() + 30
while not os.path.exists("release") and time.monotonic() < deadline:
    time.sleep(0.05)
sys.exit(code & 0xFF)
"""

MENU_COLUMN, FIRST_ITEM_ROW = 30, 8
ITEMS = [" Load ", " Save ", " Options ", " Leave demo "]


def dos(fg, bg):
    """(fg, bg) in the ANSI numbers tmux reports for a DOS colour pair."""
    return (harness.ansi_from_dos(fg), harness.ansi_from_dos(bg))


def cell_text(rows, col, row, length=1):
    return rows[row - 1][col - 1:col - 1 + length]


class TerminalTest(harness.E2ETestCase):

    def run_demo(self, *args, width=harness.WIDTH, height=harness.HEIGHT, before=()):
        """Starts the demo under the recording shell; `before` runs first (e.g. env)."""
        prefix = list(before) + [sys.executable, "-c", WRAPPER]
        if (width, height) == (harness.WIDTH, harness.HEIGHT):
            return self.start(DEMO, args=args, prefix=prefix)
        session = harness.Session(prefix + [self.program(DEMO)] + list(args), self.tmp,
                                  width=width, height=height)
        self.addCleanup(session.kill)
        return session

    def demo_pid(self, session):
        """The demo's own process: the wrapper's only child."""
        return session.child_of(session.pid(), "the demo's process", timeout=5.0)

    def wait_menu(self, session, item=1):
        """Waits until the menu shows with `item` highlighted and the cursor parked on it."""
        row = FIRST_ITEM_ROW + item - 1

        def parked(s):
            c = s.cursor()
            return (c.col, c.row, c.visible) == (MENU_COLUMN, row, False)

        session.wait_for_text(ITEMS[-1])
        session.wait_for(parked, 5.0, "the cursor parked on item %d" % item)
        return session.wait_stable()

    def read(self, name):
        path = os.path.join(self.tmp, name)
        deadline = time.monotonic() + 5
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.02)
        with open(path) as f:
            return f.read().strip()

    def assertEndedRestored(self, session, code):
        """The demo ended with `code` and left the terminal settings as it found them. The
        pane stays open (what the demo left stays readable) until `release`."""
        self.assertEqual(self.read("rc"), str(code))
        self.assertEqual(self.read("after"), self.read("before"),
                         "stty -g differs after the demo ended with %d" % code)

    def release(self, session, code):
        """Lets the wrapper end; its exit code is the demo's."""
        open(os.path.join(self.tmp, "release"), "w").close()
        self.assertEqual(session.wait_exit(), code & 0xFF)

    def test_box_menu_and_question_show_their_cells_colours_and_cursor(self):
        s = self.run_demo()
        rows = self.wait_menu(s)
        colors = s.colors()

        # The box: corners, frame lines, black on light grey.
        self.assertEqual(cell_text(rows, 28, 6, 24), "╔" + "═" * 22 + "╗")
        self.assertEqual(cell_text(rows, 28, 7), "║")
        self.assertEqual(cell_text(rows, 51, 12), "║")
        self.assertEqual(cell_text(rows, 28, 13, 24), "╚" + "═" * 22 + "╝")
        self.assertEqual(colors[6 - 1][28 - 1], dos(0, 7))
        self.assertEqual(colors[9 - 1][31 - 1], dos(0, 7))
        # The shadow: black, two columns on the right, one row along the bottom.
        for col, row in [(52, 7), (53, 13), (52, 14), (30, 14), (53, 14)]:
            self.assertEqual(colors[row - 1][col - 1][1], 0, "shadow at %d,%d" % (col, row))
        self.assertEqual(colors[6 - 1][52 - 1], dos(14, 1), "no shadow beside the top row")
        # The main screen around it, yellow on blue.
        self.assertEqual(colors[1 - 1][1 - 1], dos(14, 1))
        self.assertIn("Terminal demo", rows[2 - 1])
        # The items; the first highlighted, yellow on black, its first blank parked.
        for i, item in enumerate(ITEMS):
            self.assertEqual(cell_text(rows, MENU_COLUMN, FIRST_ITEM_ROW + i, len(item)), item)
        self.assertEqual(colors[FIRST_ITEM_ROW - 1][MENU_COLUMN], dos(14, 0))
        self.assertEqual(colors[FIRST_ITEM_ROW - 1][MENU_COLUMN - 1], dos(0, 0))
        self.assertEqual(colors[FIRST_ITEM_ROW][MENU_COLUMN], dos(0, 7))

        # Down moves the highlight; the cursor follows, still hidden.
        s.press("Down")
        self.wait_menu(s, item=2)
        colors = s.colors()
        self.assertEqual(colors[FIRST_ITEM_ROW - 1][MENU_COLUMN], dos(0, 7))
        self.assertEqual(colors[FIRST_ITEM_ROW][MENU_COLUMN], dos(14, 0))

        # Enter chooses; the menu stays.
        s.press("Enter")
        s.wait_for_text("You chose: Save ", row=20)

        # Esc asks the question; Q is ignored; y ends the demo.
        s.press("Escape")
        rows = s.wait_for_text("Leave the demo? <Y/N>", row=17)
        s.wait_for(lambda t: t.cursor() == (29, 17, False), 5.0, "the cursor parked in the box")
        self.assertEqual(cell_text(rows, 28, 16, 25), "╔" + "═" * 23 + "╗")
        s.press("q")
        time.sleep(0.3)
        self.assertIsNone(s.exit_code(), "Q is not an answer")
        self.assertIn("Leave the demo? <Y/N>", s.screen()[17 - 1])
        s.press("y")
        self.assertEndedRestored(s, 0)
        rows = s.screen()
        self.assertEqual(rows[0].rstrip(), "Demo ended.")
        self.assertEqual(rows[1].strip(), "")
        self.assertEqual(s.cursor(), (1, 2, True),
                         "the cursor shown, on a fresh line after the last text")
        self.release(s, 0)

    def test_control_range_bytes_show_as_glyphs(self):
        s = self.run_demo()
        rows = self.wait_menu(s)
        self.assertEqual(rows[24 - 1].rstrip(), "Bytes:   ☺ • ◘ ○ ◙ ♪ ← ⌂ ░ █ ■")
        self.assertEqual(rows[25 - 1].strip(), "", "no byte acted as a line end")
        self.assertEqual(s.colors()[24 - 1][1 - 1], dos(7, 0))

    def test_default_colours_show_light_grey_on_black_as_the_terminals_own(self):
        s = self.run_demo("--default-colors")
        self.wait_menu(s)
        colors = s.colors()
        self.assertEqual(colors[24 - 1][1 - 1], (None, None))
        self.assertEqual(colors[1 - 1][1 - 1], dos(14, 1), "other colours stay as they are")
        s.press("Escape")
        s.wait_for_text("Leave the demo? <Y/N>")
        s.press("y")
        self.assertEndedRestored(s, 0)
        self.assertEqual(s.colors()[1 - 1][1 - 1], (None, None))
        self.release(s, 0)

    def test_eight_colour_terminal_shows_bright_as_bold(self):
        s = self.run_demo(before=["env", "TERM=vt100", "COLORTERM="])
        self.wait_menu(s)
        fg, bg, attrs = s.colors(with_attrs=True)[1 - 1][1 - 1]
        self.assertEqual((fg, bg, 1 in attrs), (3, 4, True), "yellow as bold brown, on blue")
        fg, bg, attrs = s.colors(with_attrs=True)[FIRST_ITEM_ROW][MENU_COLUMN]
        self.assertEqual((fg, bg, 1 in attrs), (0, 7, False), "black on light grey, not bold")

    def test_ctrl_c_ends_with_255_and_caret_c(self):
        s = self.run_demo()
        self.wait_menu(s)
        s.send_keys("C-c")
        self.assertEndedRestored(s, 255)
        rows = s.screen()
        self.assertEqual(cell_text(rows, MENU_COLUMN, FIRST_ITEM_ROW, 2), "^C",
                         "at the parked cursor")
        self.assertEqual(s.colors()[FIRST_ITEM_ROW - 1][MENU_COLUMN - 1], dos(7, 0),
                         "seen, not in the parked cursor's black on black")
        cursor = s.cursor()
        self.assertTrue(cursor.visible)
        self.assertEqual(cursor.col, 1)
        self.release(s, 255)

    def test_run_time_error_report_is_seen_and_the_terminal_restored(self):
        s = self.run_demo()
        self.wait_menu(s)
        s.press("Enter")  # Load, and there is no demo.dat
        self.assertEndedRestored(s, 2)
        rows = s.screen()
        # At the parked cursor, running on past the box's right edge, in light grey on
        # black: neither the menu's one-row box window nor the parked colours hide it.
        self.assertRegex(cell_text(rows, MENU_COLUMN, FIRST_ITEM_ROW, 31),
                         r"^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.$")
        colors = s.colors()
        for col in (MENU_COLUMN, MENU_COLUMN + 30):
            self.assertEqual(colors[FIRST_ITEM_ROW - 1][col - 1], dos(7, 0), "column %d" % col)
        self.assertEqual(s.cursor(), (1, FIRST_ITEM_ROW + 1, True))
        self.release(s, 2)

    def test_each_ending_signal_restores_the_terminal(self):
        # SIGTERM and SIGHUP end with 128 + their number. A quit, the user signals, an
        # alarm, a real-time signal and a fault sent from outside end as themselves (the
        # parent sees the signal, not an exit code), after the same restore.
        cases = [(signal.SIGTERM, 128 + signal.SIGTERM), (signal.SIGHUP, 128 + signal.SIGHUP)]
        cases += [(sig, -int(sig)) for sig in (signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2,
                                               signal.SIGALRM, signal.SIGRTMIN + 2,
                                               signal.SIGSEGV)]
        for sig, code in cases:
            with self.subTest(signal=int(sig)):
                for name in ("before", "after", "rc", "release"):
                    if os.path.exists(os.path.join(self.tmp, name)):
                        os.unlink(os.path.join(self.tmp, name))
                # A fault goes on to whoever had the signal before the program: in a
                # sanitizer build the sanitizer, which would report this one sent from
                # outside as a crash of its own.
                before = ()
                if sig == signal.SIGSEGV:
                    before = ["env", "ASAN_OPTIONS=" + harness.asan_options("handle_segv=0")]
                s = self.run_demo(before=before)
                self.wait_menu(s)
                os.kill(self.demo_pid(s), sig)
                self.assertEndedRestored(s, code)
                s.wait_for(lambda t: t.cursor().visible, what="the cursor shown")
                self.assertIn("Terminal demo", s.screen_text(), "the picture stays")
                self.release(s, code)
                s.kill()

    def test_sigpipe_is_ignored(self):
        s = self.run_demo()
        self.wait_menu(s)
        os.kill(self.demo_pid(s), signal.SIGPIPE)
        s.press("Down")
        self.wait_menu(s, item=2)
        s.press("Escape")
        s.wait_for_text("Leave the demo? <Y/N>")
        s.press("y")
        self.assertEndedRestored(s, 0)
        self.release(s, 0)

    def test_signals_ignored_from_the_start_stay_ignored(self):
        # As under nohup, or in the background of a script: a watched signal, an ending
        # one and a real-time one, each ignored by the program's parent, change nothing.
        ignored = (signal.SIGHUP, signal.SIGUSR1, signal.SIGRTMIN + 2)
        ignore = ("import os, signal, sys\n"
                  "for sig in %r: signal.signal(sig, signal.SIG_IGN)\n"
                  "os.execv(sys.argv[1], sys.argv[1:])" % (tuple(int(sig) for sig in ignored),))
        s = self.run_demo(before=[sys.executable, "-c", ignore])
        self.wait_menu(s)
        for sig in ignored:
            os.kill(self.demo_pid(s), sig)
        s.press("Down")
        self.wait_menu(s, item=2)
        s.press("Escape")
        s.wait_for_text("Leave the demo? <Y/N>")
        s.press("y")
        self.assertEndedRestored(s, 0)
        self.release(s, 0)

    def test_ctrl_z_restores_the_terminal_and_a_continue_repaints(self):
        s = self.run_demo()
        self.wait_menu(s)
        pid = self.demo_pid(s)
        s.send_keys("C-z")

        def stopped(_):
            with open("/proc/%d/stat" % pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "T"

        s.wait_for(stopped, 5.0, "the demo to stop")
        self.assertEqual(self.read("stopped"), self.read("before"),
                         "terminal settings while stopped")
        self.assertTrue(s.cursor().visible)

        s.tmux("send-keys", "-R", "-t", "main")  # the terminal reset: the picture is gone
        s.wait_for(lambda t: "Terminal demo" not in t.screen_text(), 5.0, "a blank terminal")
        os.kill(pid, signal.SIGCONT)
        self.wait_menu(s)
        self.assertIn("Terminal demo", s.screen()[2 - 1])
        s.press("Escape")
        s.wait_for_text("Leave the demo? <Y/N>")
        s.press("y")
        self.assertEndedRestored(s, 0)
        self.release(s, 0)

    def test_small_terminal_shows_a_notice_until_resized(self):
        s = self.run_demo(width=60, height=20)
        s.wait_for(lambda t: "this one is 60 x 20." in " ".join(r.strip() for r in t.screen()),
                   10.0, "the size notice")
        text = " ".join(r.strip() for r in s.screen())
        self.assertIn("kit_demo needs a terminal of at least 80 x 25; this one is 60 x 20.",
                      text)
        s.press("Down")  # keys wait while the notice shows
        time.sleep(0.3)
        self.assertNotIn("Terminal demo", s.screen_text())
        s.resize(80, 25)
        self.wait_menu(s, item=2)
        rows = s.screen()
        self.assertIn("Terminal demo", rows[2 - 1])
        self.assertEqual(cell_text(rows, 28, 6), "╔")
        self.assertNotIn("needs a terminal", s.screen_text())

    def test_larger_terminal_shows_the_screen_at_its_top_left(self):
        s = self.run_demo(width=100, height=30)
        rows = self.wait_menu(s)
        self.assertEqual(cell_text(rows, 28, 6), "╔")
        self.assertIn("Terminal demo", rows[2 - 1][:80])
        colors = s.colors()
        self.assertEqual(colors[1 - 1][80 - 1], dos(14, 1))
        self.assertEqual(colors[1 - 1][81 - 1], (None, None), "beyond the screen: untouched")
        self.assertEqual(colors[26 - 1][1 - 1], (None, None))

    def test_without_a_terminal_it_ends_at_once_with_a_message(self):
        demo = self.program(DEMO)
        r = subprocess.run([demo], stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, b"", "no escape codes written into a file")
        self.assertIn(b"must be a terminal", r.stderr)

        # Standard input a terminal, standard output a pipe: the same.
        master, slave = pty.openpty()
        try:
            r = subprocess.run([demo], stdin=slave, capture_output=True, timeout=10)
        finally:
            os.close(slave)
            os.close(master)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, b"")
        self.assertIn(b"must be a terminal", r.stderr)


class StalledTerminalTest(harness.E2ETestCase):
    """A terminal whose reader has stopped reading (a frozen emulator, a stalled link): the
    program's writes wait for it, but neither SIGTERM nor the break is kept waiting."""

    def test_sigterm_and_the_break_end_a_program_writing_to_a_stalled_terminal(self):
        for way, code in (("SIGTERM", 128 + signal.SIGTERM), ("break", 255)):
            with self.subTest(way):
                self.copy_values_file()
                pid, fd = pty.fork()
                if pid == 0:
                    try:
                        os.chdir(self.tmp)
                        os.execve(self.program("pelmora"), ["pelmora"],
                                  dict(os.environ, TERM="xterm-256color"))
                    finally:
                        os._exit(127)
                self.addCleanup(os.close, fd)
                # Every resize repaints the whole screen; nothing is read, so the terminal's
                # buffers fill and the program's write waits.
                for i in range(60):
                    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80 + i % 2, 0, 0))
                    time.sleep(0.02)
                if way == "SIGTERM":
                    os.kill(pid, signal.SIGTERM)
                else:
                    os.write(fd, b"\x03")
                deadline = time.monotonic() + 20
                status = None
                while status is None and time.monotonic() < deadline:
                    done, status = os.waitpid(pid, os.WNOHANG)
                    if not done:
                        status = None
                        time.sleep(0.05)
                if status is None:
                    os.kill(pid, signal.SIGKILL)
                    os.waitpid(pid, 0)
                    self.fail("still waiting on the stalled terminal after %s" % way)
                self.assertEqual(os.waitstatus_to_exitcode(status), code)


if __name__ == "__main__":
    unittest.main()
