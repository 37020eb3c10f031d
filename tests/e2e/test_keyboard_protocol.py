"""The progressive keyboard protocol on a fake terminal (a pty, no tmux): asked about with
the first paint, pushed only when the terminal answers, popped on every way out; a reported
Esc acts at once, with no timer between it and the next key.
"""

import os
import re
import signal
import unittest

import harness
from fake_terminal import ESC_REPORT, POP, PUSH, QUERY, FakeTerminal

MODES_ON = (b"\x1b[22;0t\x1b]2;pelmora\x1b\\"
            b"\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?2004h")


class KeyboardProtocolTest(harness.E2ETestCase):

    def terminal(self, answer_query):
        self.copy_values_file()
        term = FakeTerminal([self.program("pelmora")], self.tmp, answer_query=answer_query)
        self.addCleanup(term.close)
        term.wait_for(b"Exit Pelmora")
        term.wait_quiet()
        return term

    def first_paint(self, term):
        """The bytes before the push (or all, where there is none)."""
        at = term.out.find(PUSH)
        return bytes(term.out[:at if at >= 0 else len(term.out)])

    def test_push_only_when_answered_and_the_first_paint_the_same_either_way(self):
        silent = self.terminal(answer_query=False)
        answering = self.terminal(answer_query=True)
        self.assertNotIn(PUSH, silent.out)
        self.assertEqual(answering.out.count(PUSH), 1)
        self.assertEqual(answering.out.count(QUERY), 1)
        # The query goes with the first paint, and nothing waits for its answer: the paint
        # follows at once and is the same, byte for byte, whether an answer comes or not.
        paint = self.first_paint(silent)
        self.assertTrue(paint.startswith(MODES_ON + QUERY), paint[:80])
        self.assertEqual(self.first_paint(answering), paint)
        self.assertIn(b"Exit Pelmora", paint)

    def test_reported_esc_acts_without_the_timer(self):
        term = self.terminal(answer_query=True)
        term.wait_for(PUSH)
        # The reported Esc and the answer to the question it opens come in one read. Only
        # an Esc that needs no timer opens the question before the "y" is judged; a bare
        # ESC followed at once by "y" would be Alt+Y. (The times themselves are the
        # benchmark's: bench/esc_latency.py.)
        start = len(term.out)
        term.send(ESC_REPORT + b"y")
        term.wait_for(b"Save all changes?", start)
        self.assertIsNone(term.exit_status)

    def test_reported_ctrl_z_suspends_with_the_flags_popped_and_pushes_them_again(self):
        # The pty's program leads its own session, so the kernel does not stop it: the
        # suspension restores the terminal and at once takes it again, as after `fg`.
        term = self.terminal(answer_query=True)
        pushed = term.wait_for(PUSH)
        term.send(b"\x1b[122;5u")
        popped = term.wait_for(POP, pushed)
        again = term.wait_for(PUSH, popped)
        term.wait_for(b"Exit Pelmora", again)  # repainted
        self.assertEqual(term.out.count(QUERY), 1)  # asked only once
        self.assertIsNone(term.exit_status)

    def test_every_way_out_pops_the_flags(self):
        ways = {
            "leave": (b"\x1b[27uyn", 0),
            "reported Ctrl+C": (b"\x1b[99;5u", 255),
            "SIGTERM": (None, 128 + signal.SIGTERM),
            "SIGHUP": (None, 128 + signal.SIGHUP),
        }
        for way, (keys, code) in ways.items():
            with self.subTest(way=way):
                term = self.terminal(answer_query=True)
                pushed = term.wait_for(PUSH)
                if keys is not None:
                    term.send(keys)
                else:
                    os.kill(term.pid, signal.SIGTERM if way == "SIGTERM" else signal.SIGHUP)
                self.assertEqual(term.wait_exit(), code)
                tail = bytes(term.out[pushed + len(PUSH):])
                self.assertEqual(tail.count(POP), 1, tail[-200:])
                # After the pop: bracketed paste and mouse reports off, the title back,
                # nothing switched on again.
                after = tail[tail.index(POP):]
                self.assertIn(b"\x1b[?2004l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[23;0t",
                              after)
                self.assertIsNone(re.search(rb"\x1b\[\?(100[026]|2004)h|\x1b\[>1u", after))
                term.close()


if __name__ == "__main__":
    unittest.main()
