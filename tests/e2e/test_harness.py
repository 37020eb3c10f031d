"""The end-to-end harness itself: its SGR reader on a hand-made capture, and one real tmux
session driven by a shell (no project program needed)."""

import os
import shutil
import subprocess
import tempfile
import unittest
from unittest import mock

import harness

# Escape sequences as `capture-pane -p -e -N` writes them: state carries across rows,
# 38;5;n and 90-97 both name colours, 0 resets everything.
SAMPLE = ("ab\x1b[33m\x1b[44mYB\x1b[39m\x1b[49m  \x1b[93m\x1b[41mBR\x1b[1m\x1b[31mx"
          "\x1b[0m\x1b[39m\x1b[49m \x1b[38;5;200m\x1b[48;5;17mX\n"
          "\x1b[7m\x1b[39m\x1b[49mr\x1b[0m\x1b[38;2;1;2;3mq\x1b[38;5;12mz\n")


class SgrParserTest(unittest.TestCase):
    def test_hand_made_capture(self):
        grid = harness.parse_sgr_screen(SAMPLE, width=12, height=3)
        row0 = [(None, None)] * 2 + [(3, 4)] * 2 + [(None, None)] * 2 + [(11, 1)] * 2 + [
            (1, 1), (None, None), (200, 17), (None, None)]
        self.assertEqual(grid[0], row0)
        self.assertEqual(grid[1][:4], [(None, None), ((1, 2, 3), None), (12, None),
                                       (None, None)])
        self.assertEqual(grid[2], [(None, None)] * 12)

    def test_attributes_on_request(self):
        grid = harness.parse_sgr_screen(SAMPLE, width=12, height=3, with_attrs=True)
        self.assertEqual(grid[0][8], (1, 1, frozenset({1})))
        self.assertEqual(grid[1][0], (None, None, frozenset({7})))
        self.assertEqual(grid[1][1], ((1, 2, 3), None, frozenset()))

    def test_dos_colours_to_ansi(self):
        cases = {0: 0, 1: 4, 2: 2, 3: 6, 4: 1, 6: 3, 7: 7, 9: 12, 14: 11, 15: 15}
        for dos, ansi in cases.items():
            self.assertEqual(harness.ansi_from_dos(dos), ansi, "DOS colour %d" % dos)

    def test_crc32(self):
        self.assertEqual(harness.crc32_hex(b"123456789"), "CBF43926")


@unittest.skipIf(shutil.which("tmux") is None, "tmux is not installed")
class SessionTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pelmora-harness-")
        self.addCleanup(shutil.rmtree, self.tmp)

    def start(self, script, **kw):
        s = harness.Session(["sh", "-c", script], self.tmp, **kw)
        self.addCleanup(s.kill)
        return s

    def test_screen_cursor_colours_and_exit_code(self):
        s = self.start('printf "\\033[2J\\033[Hhi \\033[33;44m\u2554\\033[0m\\n'
                       '$FOO"; printf "\\033[3;5H"; read k; echo "[$k]"; exit 7',
                       env={"FOO": "bar"})
        s.wait_for_text("bar", row=2)
        s.wait_stable(quiet=0.1)
        self.assertEqual((s.width, s.height), (80, 25))
        rows = s.screen()
        self.assertEqual(len(rows), 25)
        self.assertEqual(rows[0], "hi \u2554".ljust(80))
        self.assertEqual(s.cursor(), harness.Cursor(5, 3, True))
        self.assertEqual(s.colors()[0][3], (3, 4))
        self.assertIsNone(s.exit_code())
        s.send_text("a b")
        s.send_keys("Enter")
        self.assertEqual(s.wait_exit(), 7)
        # the screen is left as the program left it: no "Pane is dead" line scrolls it
        rows = s.screen()
        self.assertEqual(rows[0].rstrip(), "hi \u2554")
        self.assertEqual(rows[2].rstrip(), "    a b")
        self.assertEqual(rows[3].rstrip(), "[a b]")

    def test_signal_and_resize(self):
        s = self.start("stty size; kill -TERM $$")
        self.assertEqual(s.wait_exit(), -15)
        self.assertEqual(s.screen()[0].rstrip(), "25 80")
        s.resize(100, 30)
        self.assertEqual(len(s.screen()), 30)

    def test_a_start_that_fails_leaves_no_server_behind(self):
        prefix = "pelmora-e2e-%d-" % os.getpid()
        folder = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), "tmux-%d" % os.getuid())

        def our_servers():
            names = [n for n in os.listdir(folder) if n.startswith(prefix)] \
                if os.path.isdir(folder) else []
            return [n for n in names if subprocess.run(
                ["tmux", "-L", n, "-f", "/dev/null", "list-sessions"], capture_output=True,
                timeout=harness.TMUX_TIMEOUT).returncode == 0]

        before = our_servers()
        # The server is up when the program's pane is asked for its process: fail there.
        with mock.patch.object(harness.Session, "display",
                               side_effect=harness.TmuxError("refused")):
            with self.assertRaises(harness.TmuxError):
                harness.Session(["sh", "-c", "sleep 30"], self.tmp)
        self.assertEqual(our_servers(), before)

    def test_failed_wait_shows_the_screen(self):
        s = self.start("echo visible; sleep 30")
        with self.assertRaises(AssertionError) as caught:
            s.wait_for_text("never", timeout=0.3)
        self.assertIn("visible", str(caught.exception))
        self.assertIn("'never'", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
