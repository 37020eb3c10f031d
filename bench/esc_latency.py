#!/usr/bin/env python3
"""Esc to question: how long after the Esc key the first byte of "Are You Sure? <Y/N>"
reaches the terminal, on a terminal that speaks the progressive keyboard protocol (Esc
reported as CSI 27 u, no timer) and on one that does not (a bare ESC, told from the start
of a sequence only after the 25 ms timeout). pelmora runs on a fake terminal (a pty, see
tests/e2e/fake_terminal.py) at its main menu; each round is an Esc, then N to come back.
Prints medians and the fastest of each, and their ratio. Not a test.

Usage: bench/esc_latency.py [build folder] [rounds]
       (default: $PELMORA_BUILD_DIR or ./build, 20 rounds)
"""

import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from fake_terminal import ESC_REPORT, PUSH, FakeTerminal  # noqa: E402


def measure(build, rounds, protocol):
    folder = tempfile.mkdtemp(prefix="esc-latency-")
    try:
        shutil.copyfile(os.path.join(build, "pelmora.val"), os.path.join(folder, "pelmora.val"))
        term = FakeTerminal([os.path.join(build, "pelmora")], folder, answer_query=protocol)
        try:
            term.wait_for(b"Exit Pelmora")
            if protocol:
                term.wait_for(PUSH)
            term.wait_quiet()
            esc = ESC_REPORT if protocol else b"\x1b"
            return [term.esc_to_question(esc) * 1000 for _ in range(rounds)]
        finally:
            term.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    build = os.path.abspath(
        sys.argv[1] if len(sys.argv) > 1 else os.environ.get("PELMORA_BUILD_DIR", "build"))
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with_protocol = measure(build, rounds, protocol=True)
    without = measure(build, rounds, protocol=False)
    for name, times in (("keyboard protocol (CSI 27 u)", with_protocol),
                        ("bare ESC, 25 ms timeout", without)):
        print("%-30s median %6.2f ms  fastest %6.2f ms  (%d rounds)" % (
            name, statistics.median(times), min(times), len(times)))
    print("ratio without/with: median %.0fx, fastest %.0fx" % (
        statistics.median(without) / max(statistics.median(with_protocol), 1e-3),
        min(without) / max(min(with_protocol), 1e-3)))


if __name__ == "__main__":
    main()
