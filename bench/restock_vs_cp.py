#!/usr/bin/env python3
"""restock's whole run against `cp` of the three files it writes; prints the times.

The program is started in a real terminal (tmux, 80 x 25, through the end-to-end harness),
answered "yyy" as soon as its first question shows, and timed until it has ended. `cp` of
the same three files is timed twice: started in tmux the same way (like for like, tmux's
start and the polling included) and as a plain child process. Not a test.

Usage: bench/restock_vs_cp.py [build folder] [rounds]
       (default: $PELMORA_BUILD_DIR or ./build, 5 rounds; figures are medians)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402

FILES = ["user.con", "game.con", "defs.con"]


def run_in_tmux(argv, cwd, answer=None):
    start = time.monotonic()
    session = harness.Session(argv, cwd)
    try:
        if answer:
            session.wait_for_text("Reset USER.CON?", timeout=20)
            session.send_text(answer)
        code = session.wait_exit(timeout=60)
        elapsed = time.monotonic() - start
    finally:
        session.kill()
    if code != 0:
        raise SystemExit("%s ended with %d" % (argv[0], code))
    return elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("PELMORA_BUILD_DIR", "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    restock = os.path.abspath(os.path.join(build, "restock"))
    if not os.access(restock, os.X_OK):
        raise SystemExit("no restock program at %s" % restock)
    work = tempfile.mkdtemp(prefix="restock-vs-cp-")
    try:
        times = {"restock in tmux": [], "cp in tmux": [], "cp as a process": []}
        for i in range(rounds):
            made = os.path.join(work, "restock-%d" % i)
            os.mkdir(made)
            times["restock in tmux"].append(run_in_tmux([restock], made, answer="yyy"))
            sources = [os.path.join(made, f) for f in FILES]
            copied = os.path.join(work, "cp-tmux-%d" % i)
            os.mkdir(copied)
            # Under a shell: cp closes its standard streams before it ends, and tmux, seeing
            # the terminal closed, would hang it up while it exits.
            times["cp in tmux"].append(run_in_tmux(
                ["sh", "-c", 'cp "$@"', "sh"] + sources + [copied], work))
            copied = os.path.join(work, "cp-%d" % i)
            os.mkdir(copied)
            start = time.monotonic()
            subprocess.run(["cp"] + sources + [copied], check=True)
            times["cp as a process"].append(time.monotonic() - start)
        size = sum(os.path.getsize(os.path.join(work, "restock-0", f)) for f in FILES)
        print("restock_vs_cp: three yes answers against cp of the same %d bytes "
              "(%d rounds, medians; waits poll every %d ms)" % (size, rounds,
                                                               harness.POLL * 1000))
        for name, values in times.items():
            print("  %-16s %8.1f ms   (min %.1f, max %.1f)" % (
                name, statistics.median(values) * 1e3, min(values) * 1e3,
                max(values) * 1e3))
        ratio = statistics.median(times["restock in tmux"]) / statistics.median(
            times["cp in tmux"])
        print("  restock / cp, both in tmux: %.2fx" % ratio)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
