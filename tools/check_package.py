#!/usr/bin/env python3
"""Checks of the Debian package named by $PELMORA_DEB (tools/package-check makes it).

- `dpkg -c` lists exactly the expected files, owners and modes;
- its copyright file is doc/copyright, whose licence text is LICENSE's;
- its dependencies are the C library only (the C++ runtime is linked in);
- unpacked into a scratch root (`dpkg -x`), the installed pelmora, in a folder holding the
  installed factory values file, shows its main screen in tmux, saves, and its USER.CON has
  the factory figures; the installed restock puts the three stock files back whole;
- `apt-get install --simulate ./<package>` finds everything it needs on this machine.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402

BINARY = "-rwxr-xr-x root/root"
DATA = "-rw-r--r-- root/root"
FOLDER = "drwxr-xr-x root/root"
EXPECTED = {
    "./usr/": FOLDER,
    "./usr/bin/": FOLDER,
    "./usr/bin/pelmora": BINARY,
    "./usr/bin/restock": BINARY,
    "./usr/share/": FOLDER,
    "./usr/share/doc/": FOLDER,
    "./usr/share/doc/pelmora/": FOLDER,
    "./usr/share/doc/pelmora/changelog.Debian.gz": DATA,
    "./usr/share/doc/pelmora/copyright": DATA,
    "./usr/share/man/": FOLDER,
    "./usr/share/man/man1/": FOLDER,
    "./usr/share/man/man1/pelmora.1.gz": DATA,
    "./usr/share/man/man1/restock.1.gz": DATA,
    "./usr/share/pelmora/": FOLDER,
    "./usr/share/pelmora/pelmora.val": DATA,
}


def run(*argv, **kw):
    return subprocess.run(list(argv), capture_output=True, text=True, timeout=300, **kw)


class PackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.deb = os.path.abspath(os.environ.get("PELMORA_DEB", ""))
        if not os.path.isfile(cls.deb):
            raise RuntimeError("PELMORA_DEB does not name a package: %r" % cls.deb)
        cls.root = tempfile.mkdtemp(prefix="pelmora-deb-root-")
        r = run("dpkg", "-x", cls.deb, cls.root)
        if r.returncode:
            raise RuntimeError("dpkg -x failed: " + r.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pelmora-deb-game-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)

    def field(self, name):
        r = run("dpkg-deb", "--field", self.deb, name)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.strip()

    def installed(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def start(self, program):
        s = harness.Session([self.installed("/usr/bin/" + program)], self.tmp)
        self.addCleanup(s.kill)
        return s

    def assertFigures(self, name, size, crc):
        data = harness.read_bytes(os.path.join(self.tmp, name))
        self.assertEqual((len(data), harness.crc32_hex(data)), (size, crc), name)

    def test_lists_exactly_the_expected_files(self):
        r = run("dpkg", "-c", self.deb)
        self.assertEqual(r.returncode, 0, r.stderr)
        listed = {}
        for line in r.stdout.splitlines():
            fields = line.split()
            listed[fields[-1]] = "%s %s" % (fields[0], fields[1])
        self.assertEqual(listed, EXPECTED)

    def test_copyright_file_is_the_projects_with_its_licence(self):
        installed = harness.read_bytes(self.installed("/usr/share/doc/pelmora/copyright"))
        source = harness.read_bytes(os.path.join(SOURCE, "doc", "copyright"))
        self.assertEqual(installed, source, "the package's copyright file is not doc/copyright")
        # Debian's form of the licence: the text after LICENSE's copyright line, each line
        # indented by one blank, a blank line written " .".
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            licence = f.read().split("\n\n", 2)[2].rstrip("\n")
        indented = "\n".join(" " + line if line else " ." for line in licence.split("\n"))
        text = installed.decode("utf-8")
        self.assertIn("\nFiles: *\nCopyright: 2026 the pelmora authors\nLicense: Expat\n"
                      + indented + "\n", text)
        # The game's own script texts built into the programs stand outside that licence.
        self.assertRegex(text, r"\nFiles: USER\.CON GAME\.CON DEFS\.CON\n"
                               r"Copyright: 1996 3D Realms\nLicense: other\n")

    def test_fields_and_dependencies(self):
        self.assertEqual(self.field("Package"), "pelmora")
        self.assertRegex(self.field("Version"), r"^\d+\.\d+-1$")
        self.assertTrue(os.path.basename(self.deb).startswith(
            "pelmora_%s_%s" % (self.field("Version"), self.field("Architecture"))))
        depends = [d.strip().split()[0] for d in self.field("Depends").split(",")]
        self.assertEqual(depends, ["libc6"], "only the C library: " + self.field("Depends"))

    def test_installed_pelmora_shows_its_main_screen_and_saves(self):
        shutil.copyfile(self.installed("/usr/share/pelmora/pelmora.val"),
                        os.path.join(self.tmp, "pelmora.val"))
        s = self.start("pelmora")
        s.wait_for_text("Exit Pelmora", row=11, timeout=30)
        s.press("Escape")
        s.wait_for_text("Are You Sure? <Y/N>", row=3)
        s.send_keys("y")
        s.wait_for_text("Save all changes? <Y/N>", row=3)
        s.send_keys("y")
        self.assertEqual(s.wait_exit(timeout=30), 0)
        self.assertFigures("user.con", 37563, "DBDE1E55")

    def test_installed_restock_writes_the_stock_files(self):
        s = self.start("restock")
        s.wait_for_text("Reset USER.CON?", timeout=30)
        s.send_text("yyy")
        self.assertEqual(s.wait_exit(timeout=60), 0)
        names = {n.lower(): n for n in os.listdir(self.tmp)}
        self.assertEqual(sorted(names), ["defs.con", "game.con", "user.con"])
        self.assertFigures(names["user.con"], 37016, "6C914298")
        self.assertFigures(names["game.con"], 99695, "6FB3298F")
        self.assertFigures(names["defs.con"], 28949, "E1AA2AEA")

    def test_installed_programs_answer_version_and_name_the_installed_values_file(self):
        for program in ("pelmora", "restock"):
            r = run(self.installed("/usr/bin/" + program), "--version",
                    stdin=subprocess.DEVNULL)
            self.assertEqual((r.returncode, r.stdout),
                             (0, "%s %s\n" % (program, self.field("Version").split("-")[0])))
        r = run(self.installed("/usr/bin/pelmora"), "--help", stdin=subprocess.DEVNULL)
        self.assertIn("\n  /usr/share/pelmora/pelmora.val\n", r.stdout)

    def test_apt_would_install_it_here(self):
        if shutil.which("apt-get") is None:
            self.skipTest("no apt-get")
        r = run("apt-get", "install", "--simulate", "-q", self.deb)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertRegex(r.stdout, r"(?m)^Inst pelmora |pelmora is already the newest")


if __name__ == "__main__":
    unittest.main(verbosity=2)
