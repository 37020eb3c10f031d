"""A fake terminal on a pseudo-terminal: starts a program on the pty's slave side at 80 x 25,
keeps every byte the program writes with the time it came, sends it keys, and can answer
the progressive keyboard protocol's query (CSI ? u) as kitty, foot or WezTerm do.

Used by test_keyboard_protocol.py and bench/esc_latency.py.
"""

import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time

QUERY = b"\x1b[?u"
PUSH = b"\x1b[>1u"
POP = b"\x1b[<u"
ESC_REPORT = b"\x1b[27u"  # Esc as the protocol reports it once flag 1 is pushed


class FakeTerminal:

    def __init__(self, argv, cwd, answer_query=False, width=80, height=25):
        self.answer_query = answer_query
        self.out = bytearray()       # everything the program wrote
        self.arrivals = []           # (time, offset in out) of each read
        self.answered = False
        self.exit_status = None
        pid, fd = pty.fork()
        if pid == 0:  # the child: the program on the slave side
            try:
                # The size is there before the program starts: set afterwards, it would
                # come as a resize, and a resize repaints everything.
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))
                os.chdir(cwd)
                env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8",
                           LC_ALL="C.UTF-8")
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def close(self):
        if self.exit_status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self._reap(block=True)
        try:
            os.close(self.fd)
        except OSError:
            pass

    def _reap(self, block):
        if self.exit_status is not None:
            return
        pid, status = os.waitpid(self.pid, 0 if block else os.WNOHANG)
        if pid:
            self.exit_status = (os.WEXITSTATUS(status) if os.WIFEXITED(status)
                                else 128 + os.WTERMSIG(status))

    def send(self, data):
        """Writes `data` as keys; returns the time just after the write."""
        os.write(self.fd, data)
        return time.monotonic()

    def pump(self, timeout):
        """Reads what the program writes for up to `timeout` seconds (less once it ends);
        answers the query when asked to. Returns True if anything came."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # EIO: the program has ended and closed the slave side
            data = b""
        if not data:
            self._reap(block=True)
            return False
        self.arrivals.append((time.monotonic(), len(self.out)))
        self.out += data
        if self.answer_query and not self.answered and QUERY in self.out:
            self.answered = True
            os.write(self.fd, b"\x1b[?0u")
        return True

    def wait_for(self, needle, start=0, timeout=20.0):
        """Reads until `needle` shows in the output from offset `start`; its offset."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.out.find(needle, start)
            if at >= 0:
                return at
            left = deadline - time.monotonic()
            if left <= 0 or self.exit_status is not None:
                raise AssertionError("%r never came; the program wrote %r" % (
                    needle, bytes(self.out[start:])[-400:]))
            self.pump(min(left, 0.5))

    def wait_quiet(self, quiet=0.3, timeout=20.0):
        """Reads until nothing has come for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.pump(quiet):
                return
        raise AssertionError("the program never fell quiet")

    def wait_exit(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while self.exit_status is None and time.monotonic() < deadline:
            self.pump(0.2)
            self._reap(block=False)
        if self.exit_status is None:
            raise AssertionError("the program did not end")
        return self.exit_status

    def first_byte_after(self, sent_at, offset, timeout=20.0):
        """Seconds from `sent_at` to the first byte written at or past `offset` (the
        length of the output when the key was sent)."""
        deadline = time.monotonic() + timeout
        while len(self.out) <= offset:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no answer to the key")
            self.pump(left)
        return next(when for when, at in self.arrivals if at >= offset) - sent_at

    def esc_to_question(self, esc, question=b"Are You Sure?"):
        """Sends `esc` at the main menu; seconds until the first byte of the answer, once
        the question has shown. Answers N so the menu comes back, and waits for it."""
        start = len(self.out)
        sent = self.send(esc)
        seconds = self.first_byte_after(sent, start)
        self.wait_for(question, start)
        self.wait_quiet(0.15)
        self.send(b"n")
        self.wait_quiet(0.15)
        return seconds
