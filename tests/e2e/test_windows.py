"""The Windows programs end to end: pelmora.exe and restock.exe under wine in tmux.

The end-to-end tests of the Linux programs run here again, unchanged, on the Windows
programs: the same screens and colours, keys, files, error numbers and exit codes. Left
out are only those that test what is POSIX alone (signals, a resize, a process held in a
system call by strace, an install), and those that look for the terminal's default
colours, which wine's console gives to attribute 07 too (see wine_harness). The Windows
cases follow: a read-only file (for root through its read-only attribute, and for an
unprivileged user in a wine prefix of its own), the console's own size notice, the
factory values file beside the program, the release archive unpacked into a game folder,
and the console's mouse and title.

Run by tools/build-windows with a Windows build folder as PELMORA_BUILD_DIR.
"""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import harness
import test_editor
import test_later_version
import test_restock
import test_value_editing
from test_mouse import find
from wine_harness import WineSession, WineTestCase, use_null_display


class WindowsMainScreenTest(WineTestCase, test_editor.MainScreenTest):
    pass


class WindowsLeavingTest(WineTestCase, test_editor.LeavingTest):
    pass


class WindowsSetupViewerTest(WineTestCase, test_editor.SetupViewerTest):

    def assert_parked_cursor(self, rows, grid, col, row):
        # Grey on grey after a foreground of 7: wine does not repeat the background, so
        # only the character is the console's (see wine_harness).
        self.assertEqual(rows[row - 1][col - 1], " ")


class WindowsInfoScreensTest(WineTestCase, test_editor.InfoScreensTest):

    def assert_title_cell(self, s, col, row):
        # After a foreground of 7 wine does not repeat the grey background (see
        # wine_harness): the letter's own colour is the console's.
        self.assertEqual(test_editor.cell(s.colors(), col, row)[0], harness.ansi_from_dos(15))


class WindowsBreakTest(WineTestCase, test_editor.BreakTest):
    pass


class WindowsBurstTest(WineTestCase, test_editor.BurstTest):
    pass


class WindowsValueEditingTest(WineTestCase, test_value_editing.ValueEditingTest):
    pass


class WindowsRestockTest(WineTestCase, test_restock.RestockTest):
    # Held in POSIX system calls by strace, or run as another user: not under wine.
    test_dots_show_while_the_file_is_written = None
    test_break_key_while_a_file_is_written = None
    test_access_denied_ends_at_the_first_dot = None
    test_a_quit_while_a_file_is_written_leaves_the_old_file_and_no_temporary = None

    def test_three_yes_typed_at_once(self):
        s = self.start_restock()
        s.send_text("yyy")
        self.assertFinished(s, "YYY")
        for name in test_restock.FIGURES:
            self.assertStockFile(name)
        self.assertEqual(sorted(os.listdir(self.tmp)), sorted(test_restock.FIGURES))
        # No colours set: light grey on black everywhere, the console's own colours.
        self.assertEqual({cell for row in s.colors() for cell in row},
                         {(harness.ansi_from_dos(7), harness.ansi_from_dos(0))})

    def test_read_only_file_or_directory_in_the_way_is_refused_with_5(self):
        # A file without write permission is one with the read-only attribute for wine: it
        # is refused although the tests run as root.
        old = b"old user.con\r\n"

        def read_only_file(folder):
            path = os.path.join(folder, "USER.CON")
            with open(path, "wb") as f:
                f.write(old)
            os.chmod(path, 0o444)

        def directory_in_the_way(folder):
            os.mkdir(os.path.join(folder, "USER.CON"))

        for case, setup in [("read-only", read_only_file), ("directory", directory_in_the_way)]:
            with self.subTest(case):
                folder = self.path(case)
                os.mkdir(folder)
                setup(folder)
                s = self.start_restock(cwd=folder)
                s.send_keys("y")
                self.assertEqual(s.wait_exit(timeout=20), 5)
                rows = s.screen()
                self.assertEqual(rows[0].rstrip(), test_restock.answered(1, "Y"))
                self.assertRegex(rows[1].rstrip(), "^" + re.escape("Reseting USER.CON.")
                                 + test_restock.REPORT % 5 + "$")
                self.assertEqual([r.strip() for r in rows[2:]], [""] * 23)
                self.assertEqual(os.listdir(folder), ["USER.CON"])
                target = os.path.join(folder, "USER.CON")
                if case == "directory":
                    self.assertEqual(os.listdir(target), [])
                else:
                    self.assertEqual(harness.read_bytes(target), old)


    def test_read_only_file_is_refused_with_5_for_an_unprivileged_user(self):
        # wine as nobody, in a prefix of its own (a prefix is used only by its owner).
        home = tempfile.mkdtemp(prefix="pelmora-wine-nobody-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        os.chown(home, 65534, 65534)
        prefix = self.UNPRIVILEGED + ["env", "HOME=" + home,
                                      "WINEPREFIX=" + os.path.join(home, "prefix")]
        env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run(prefix + ["wineboot", "--init"], env=env, capture_output=True,
                       timeout=600, check=True)
        use_null_display(env, prefix)
        self.addCleanup(subprocess.run, prefix + ["wineserver", "--kill"], env=env,
                        capture_output=True, timeout=60)
        os.chmod(self.tmp, 0o755)
        folder = self.path("game")
        os.mkdir(folder)
        os.chmod(folder, 0o777)
        old = b"old user.con\r\n"
        target = os.path.join(folder, "user.con")
        with open(target, "wb") as f:
            f.write(old)
        os.chmod(target, 0o444)
        s = self.start_restock(cwd=folder, prefix=prefix)
        s.send_keys("y")
        self.assertEqual(s.wait_exit(timeout=20), 5)
        rows = s.screen()
        self.assertRegex(rows[1].rstrip(), "^" + re.escape("Reseting USER.CON.")
                         + test_restock.REPORT % 5 + "$")
        self.assertEqual(os.listdir(folder), ["user.con"])
        self.assertEqual(harness.read_bytes(target), old)


# A later game version's folder: pelmora without a values file, restock's three yes.
class WindowsAtomicEditingTest(WineTestCase, test_later_version.AtomicEditingTest):
    pass


class WindowsAtomicRestockTest(WineTestCase, test_later_version.AtomicRestockTest):
    pass


class WindowsConsoleTest(WineTestCase):

    def test_a_small_console_gets_the_size_notice_and_keys_wait(self):
        values = self.copy_values_file()
        argv = ["wine", self.program("pelmora")]
        s = WineSession(argv, self.tmp, env=self.wine_env, width=60, height=20)
        self.addCleanup(s.kill)
        text = "pelmora needs a terminal of at least 80 x 25; this one is 60 x 20."
        s.wait_for(lambda x: text in "".join(r.rstrip() + " " for r in x.screen()),
                   what="the size notice")
        s.send_keys("Escape")  # waits: nothing happens while the console is too small
        s.wait_stable()
        self.assertNotIn("Are You Sure", s.screen_text())
        self.assertIsNone(s.exit_code())
        self.assertTrue(os.path.isfile(values))

    def test_missing_values_file_names_the_one_beside_the_program(self):
        s = self.start("pelmora")
        self.assertEqual(s.wait_exit(), 2)
        rows = s.screen()
        self.assertRegex(rows[0].rstrip(), r"^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.$")
        m = re.search(r"pelmora: copy the factory values file (.+?) into this folder",
                      "".join(rows[1:]))
        self.assertIsNotNone(m, "no hint:\n" + "\n".join(rows))
        # A Windows path of wine's drive Z:, which is the root of the Linux file system.
        named = m.group(1)
        self.assertRegex(named, r"^[Zz]:\\")
        path = named[2:].replace("\\", "/")
        self.assertEqual(os.path.realpath(path),
                         os.path.realpath(os.path.join(self.build_dir, "pelmora.val")))
        self.assertEqual(os.listdir(self.tmp), [])


# The console's mouse event flags and buttons (a MOUSE_EVENT_RECORD's).
LEFT, RIGHT = 0x1, 0x2
WHEELED = 0x4
# The title the console has before a program starts, as a shell would have set it.
TITLE_BEFORE = "shell title"


def windows_path(path):
    """The name wine gives a Linux path: on drive Z:, the Linux file system's root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class MouseFeed:
    """The mouse events a test gives the console: lines for the mouse feeder to write into
    the console's input (tests/e2e/mouse_feeder.cpp)."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "mouse")
        self.modes_path = os.path.join(folder, "modes")
        open(self.path, "w").close()

    def event(self, col, row, buttons, flags=0, control=0):
        with open(self.path, "a") as f:
            f.write("%d %d 0x%x 0x%x 0x%x\n" % (col, row, buttons, flags, control))

    def click(self, col, row, button=LEFT):
        self.event(col, row, button)
        self.event(col, row, 0)

    def wheel(self, col, row, turn):
        """A turn of the wheel: positive away from the user (up)."""
        self.event(col, row, (turn & 0xFFFF) << 16, WHEELED)

    def modes(self):
        """The console's input mode before the program, when the last event went in, and
        after it ended: {"before": ..., "fed": ..., "after": ...}."""
        with open(self.modes_path) as f:
            words = f.read().split()
        return {words[i]: int(words[i + 1], 16) for i in range(0, len(words), 2)}


class WindowsMouseTest(WineTestCase, test_editor.EditorTestCase):
    """wine's console turns a terminal's mouse reports into keys, so the mouse events are
    written into the console's input by the mouse feeder, the program its child in the
    same console: they take the console's own way to the program. The title is the
    console's, which wine passes on to the terminal (tmux's pane title)."""

    def setUp(self):
        super().setUp()
        folder = tempfile.mkdtemp(prefix="pelmora-e2e-mouse-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.feed = MouseFeed(folder)

    def start(self, name, cwd=None, env=None, args=(), prefix=(), term=None):
        feeder = os.path.join(self.build_dir, "tests", "mouse_feeder.exe")
        if not os.path.isfile(feeder):
            self.fail("the mouse feeder is not built (looked for %s)" % feeder)
        argv = list(prefix) + ["wine", feeder, windows_path(self.feed.path),
                               "--title", TITLE_BEFORE,
                               "--modes", windows_path(self.feed.modes_path),
                               windows_path(self.program(name))] + list(args)
        s = WineSession(argv, cwd or self.tmp, env=dict(self.wine_env, **(env or {})),
                        term=term)
        self.addCleanup(s.kill)
        return s

    def title(self, s):
        return s.display("#{pane_title}")

    def assert_title(self, s, title):
        s.wait_for(lambda x: self.title(x) == title, what="the title %r" % title)

    def test_clicks_open_and_close_the_category_menu_and_the_wheel_moves(self):
        s = self.start_editor()
        self.assert_title(s, "pelmora")
        col, row = find(s.screen(), "Weapon Info")
        self.feed.click(col + 3, row)
        s.wait_for_text("Max Weapon Ammo")
        self.wait_highlight(s, 2)
        self.feed.click(40, 10, button=RIGHT)  # a right click is Esc
        s.wait_for(lambda x: "Max Weapon Ammo" not in x.screen_text(),
                   what="the category menu closed by a right click")
        self.feed.click(col, row)
        s.wait_for_text("Max Weapon Ammo")
        self.feed.click(60, 20)  # outside the category menu: Esc
        s.wait_for(lambda x: "Max Weapon Ammo" not in x.screen_text(),
                   what="the category menu closed by a click outside")
        self.wait_highlight(s, 2)
        self.feed.wheel(5, 10, -120)
        self.wait_highlight(s, 3)
        self.feed.wheel(5, 10, 120)
        self.wait_highlight(s, 2)

    def test_clicks_on_y_and_n_answer_and_the_mode_and_title_go_back(self):
        s = self.start_editor()
        self.feed.click(60, 20)  # outside the main menu's panel: Esc
        rows = s.wait_for_text("Are You Sure? <Y/N>", row=3)
        col, row = find(rows, "<Y/N>")
        self.feed.click(col + 1, row)
        rows = s.wait_for_text("Save all changes? <Y/N>")
        col, row = find(rows, "<Y/N>")
        self.feed.click(col + 3, row)
        self.assertEqual(s.wait_exit(), 0)
        self.assertIn(test_editor.FAREWELL, s.screen_text())
        self.assertEqual(sorted(os.listdir(self.tmp)), ["pelmora.val"])  # nothing saved
        self.assert_title(s, TITLE_BEFORE)
        # While the program ran: mouse events on, QuickEdit off (ENABLE_MOUSE_INPUT 0x10,
        # ENABLE_QUICK_EDIT_MODE 0x40 with ENABLE_EXTENDED_FLAGS 0x80); after it, as found.
        modes = self.feed.modes()
        self.assertEqual(modes["fed"] & 0xD0, 0x90, modes)
        self.assertEqual(modes["after"], modes["before"], modes)

    def test_the_break_key_gives_the_title_and_the_mode_back(self):
        s = self.start_editor()
        self.assert_title(s, "pelmora")
        s.send_keys("C-c")
        self.assertEqual(s.wait_exit(), 255)
        self.assert_title(s, TITLE_BEFORE)
        modes = self.feed.modes()
        self.assertEqual(modes["after"], modes["before"], modes)

    def test_restock_takes_clicks_under_its_own_title(self):
        s = self.start("restock")
        s.wait_for_text(test_restock.QUESTIONS[0].rstrip(), row=1)
        self.assert_title(s, "restock")
        for row in test_restock.QUESTION_ROWS:
            s.wait_for_text("<Y/N>", row=row)
            self.feed.click(20, row)  # the N
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.screen()[6].rstrip(), "Reset DEFS.CON? <Y/N> ==>N")
        self.assertEqual(os.listdir(self.tmp), [])
        self.assert_title(s, TITLE_BEFORE)


class ReleaseArchiveTest(WineTestCase):

    def test_archive_unpacks_to_two_programs_that_run_in_a_game_folder(self):
        archives = glob.glob(os.path.join(self.build_dir, "pelmora-*-win64.zip"))
        if not archives:
            self.skipTest("no release archive in %s (cpack -G ZIP there makes it; "
                          "tools/build-windows does)" % self.build_dir)
        with zipfile.ZipFile(archives[0]) as archive:
            self.assertEqual(sorted(archive.namelist()), ["LICENSE.txt", "README.txt",
                                                          "pelmora.exe", "pelmora.val",
                                                          "restock.exe"])
            archive.extractall(self.tmp)
        # The project's licence, as the source holds it.
        self.assertBytesEqual(harness.read_bytes(os.path.join(self.tmp, "LICENSE.txt")),
                              harness.read_bytes(os.path.join(self.source_dir, "LICENSE")),
                              "LICENSE.txt")
        self.assertBytesEqual(harness.read_bytes(os.path.join(self.tmp, "pelmora.val")),
                              harness.read_bytes(self.values_file), "pelmora.val")
        # The game folder holds the three files, as the archive's README.txt says.
        game = os.path.join(self.tmp, "DUKE3D")
        os.mkdir(game)
        for name in ["pelmora.exe", "restock.exe", "pelmora.val"]:
            os.rename(os.path.join(self.tmp, name), os.path.join(game, name))
        with open(os.path.join(game, "USER.CON"), "wb") as f:
            f.write(b"the game's own user.con\r\n")
        env = dict(self.wine_env)
        s = WineSession(["wine", os.path.join(game, "restock.exe")], game, env=env)
        self.addCleanup(s.kill)
        s.wait_for_text(test_restock.QUESTIONS[0].rstrip(), row=1)
        s.send_text("ynn")
        self.assertEqual(s.wait_exit(), 0)
        self.assertFileFigures(os.path.join(game, "USER.CON"), *test_restock.FIGURES["user.con"])
        s = WineSession(["wine", os.path.join(game, "pelmora.exe")], game, env=env)
        self.addCleanup(s.kill)
        s.wait_for_text("Exit Pelmora", row=11)
        s.press("Escape")
        s.wait_for_text("Are You Sure? <Y/N>", row=3)
        s.press("y")
        s.wait_for_text("Save all changes? <Y/N>", row=3)
        s.press("y")
        self.assertEqual(s.wait_exit(), 0)
        self.assertFileFigures(os.path.join(game, "USER.CON"), 37563, "DBDE1E55")
        self.assertEqual(sorted(os.listdir(game)),
                         ["USER.CON", "pelmora.exe", "pelmora.val", "restock.exe"])


if __name__ == "__main__":
    unittest.main()
