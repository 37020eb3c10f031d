"""--help and --version of both programs: the text on standard output, exit code 0, and
nothing else done: no terminal mode set (not even for a moment), no file opened for writing,
the folder left as it was; with standard input from /dev/null and on a terminal."""

import os
import re
import shutil
import subprocess
import tempfile

import harness

PROGRAMS = ("pelmora", "restock")

# Terminal requests that change a mode or the screen size.
SETTING_IOCTLS = ("TCSETS", "TCSETSW", "TCSETSF", "TCSETA", "TIOCSWINSZ", "TIOCSTI",
                  "TIOCSCTTY", "KDMKTONE", "KIOCSOUND")


def project_version(source_dir):
    with open(os.path.join(source_dir, "CMakeLists.txt")) as f:
        return re.search(r"project\(pelmora VERSION ([0-9.]+)", f.read()).group(1)


class CommandLineTest(harness.E2ETestCase):

    def setUp(self):
        super().setUp()
        if not self.source_dir:
            self.fail("PELMORA_SOURCE_DIR is not set")
        self.version = project_version(self.source_dir)
        self.aside = tempfile.mkdtemp(prefix="pelmora-e2e-aside-")
        self.addCleanup(shutil.rmtree, self.aside)

    def assertHelp(self, name, text):
        lines = text.split("\n")
        self.assertEqual(lines[0], "Usage: %s [--help | --version]" % name)
        for needed in ("current folder", "Keys:", "Exit codes:", "255 after Ctrl+C",
                       "--help     show this help and exit",
                       "--version  show the version and exit"):
            self.assertIn(needed, text, name)
        if name == "pelmora":
            self.assertRegex(text, r"\n  /\S*/share/pelmora/pelmora\.val\n",
                             "pelmora names its factory values file")
        self.assertTrue(text.endswith("\n"))
        for line in lines:
            self.assertLessEqual(len(line), 79, "%s: line wider than the terminal: %r"
                                 % (name, line))

    def test_answers_without_a_terminal(self):
        # Standard input from /dev/null and output to a pipe: where the programs otherwise
        # refuse to start (exit code 1), these two options still answer.
        for name in PROGRAMS:
            for args in (["--help"], ["--version"], ["extra", "--help"],
                         ["--version", "--help"]):
                with self.subTest(program=name, args=args):
                    r = subprocess.run([self.program(name)] + args, cwd=self.tmp,
                                       stdin=subprocess.DEVNULL, capture_output=True,
                                       timeout=60)
                    self.assertEqual(r.returncode, 0)
                    self.assertEqual(r.stderr, b"")
                    out = r.stdout.decode("utf-8")
                    self.assertNotIn("\x1b", out, "no terminal sequence is written")
                    if "--help" in args and args.index("--help") == 0 or args[0] == "extra":
                        self.assertHelp(name, out)
                    else:
                        self.assertEqual(out, "%s %s\n" % (name, self.version))
                    self.assertEqual(os.listdir(self.tmp), [], "the folder stays as it was")

    def test_a_full_output_is_an_error(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for name in PROGRAMS:
            with self.subTest(program=name):
                with open("/dev/full", "w") as full:
                    r = subprocess.run([self.program(name), "--help"], cwd=self.tmp,
                                       stdin=subprocess.DEVNULL, stdout=full,
                                       stderr=subprocess.DEVNULL, timeout=60)
                self.assertEqual(r.returncode, 1)

    def test_on_a_terminal_no_mode_is_set(self):
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is not installed")
        if subprocess.run([strace, "-qq", "-o", "/dev/null", "true"],
                          capture_output=True, timeout=30).returncode:
            self.skipTest("strace may not trace here")
        for name in PROGRAMS:
            for option in ("--help", "--version"):
                with self.subTest(program=name, option=option):
                    self.check_on_a_terminal(strace, name, option)

    def check_on_a_terminal(self, strace, name, option):
        tag = "%s%s" % (name, option)
        before = os.path.join(self.aside, tag + ".before")
        after = os.path.join(self.aside, tag + ".after")
        trace = os.path.join(self.aside, tag + ".trace")
        # The terminal's modes before and after, around the traced program; the shell ends
        # with the program's exit code.
        script = ('echo started; stty -g > "$1"; "$3" -f -qq -o "$4" '
                  '-e trace=ioctl,open,openat,openat2,creat,mkdir,rename,renameat,renameat2,'
                  'unlink,unlinkat,truncate,ftruncate "$5" "$6"; rc=$?; stty -g > "$2"; '
                  'exit $rc')
        s = harness.Session(["sh", "-c", script, "sh", before, after, strace, trace,
                             self.program(name), option], self.tmp)
        self.addCleanup(s.kill)
        self.assertEqual(s.wait_exit(timeout=60), 0)
        rows = s.screen()
        self.assertEqual(rows[0].rstrip(), "started", "the screen is not cleared")
        if option == "--help":
            self.assertEqual(rows[1].rstrip(), "Usage: %s [--help | --version]" % name)
        else:
            self.assertEqual(rows[1].rstrip(), "%s %s" % (name, self.version))
        with open(before) as b, open(after) as a:
            modes = (b.read(), a.read())
        self.assertTrue(modes[0].strip(), "stty read the modes")
        self.assertEqual(modes[1], modes[0], "terminal modes after the program")
        with open(trace) as f:
            calls = f.read().splitlines()
        # The calls of the program itself: what the loader does before main() is the same
        # for every program and opens nothing for writing either.
        for call in calls:
            self.assertFalse(any(req in call for req in SETTING_IOCTLS),
                             "a terminal mode was set: " + call)
            if re.match(r"\s*(\d+\s+)?(open|openat|openat2|creat)\(", call):
                self.assertNotRegex(call, r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC",
                                    "a file was opened for writing: " + call)
            # A refused call changed nothing (a sanitizer build's runtime makes sure that the
            # folder of its reports exists).
            if re.search(r"= -1 E[A-Z]+", call):
                continue
            self.assertNotRegex(call, r"^\s*(\d+\s+)?(mkdir|rename|renameat2?|unlink|unlinkat|"
                                r"truncate|ftruncate)\(", "a file was changed: " + call)
        self.assertEqual(os.listdir(self.tmp), [], "the folder stays as it was")
