"""pelmora end to end: the real program in tmux at 80 x 25, on real files in a temp folder.

The main screen and menu, the two closing questions and the save, Reset Default, the
failures at start-up, the setup viewer, the UDC chart and its notes, the About box, value
bytes that are terminal control codes, and the break key.
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

import harness
from harness import ansi_from_dos as ansi

YELLOW_ON_BLACK = (ansi(14), ansi(0))
BLACK_ON_GREY = (ansi(0), ansi(7))
WHITE_ON_GREY = (ansi(15), ansi(7))

MENU = ["Player Info", "Weapon Info", "Enemy Info", "Current Setup", "Current Files",
        "Reset Default", "UDC Chart", "About Pelmora", "Exit Pelmora"]
FAREWELL = "Exiting Pelmora Version 2.0 by Tobrenik...."

# Offsets of a few fields in the values file (length byte first).
REGULAR_HEALTH = 0
ATOMIC_HEALTH = 4
STARTING_ARMOR = 8
STEROID_BOTTLE = 20


def cell(grid, col, row):
    return grid[row - 1][col - 1]


def look(rows, grid, col, row):
    """(fg, bg) of a cell; a blank shows no foreground, so only its background counts."""
    fg, bg = cell(grid, col, row)
    return (None if rows[row - 1][col - 1] == " " else fg, bg)


def expect(rows, col, row, colors):
    """What look() gives for a cell meant to be in `colors`."""
    return (None if rows[row - 1][col - 1] == " " else colors[0], colors[1])


def text_at(rows, col, row, length):
    return rows[row - 1][col - 1:col - 1 + length]


class EditorTestCase(harness.E2ETestCase):

    def factory(self):
        return harness.read_bytes(self.values_file)

    def write_values(self, data):
        path = os.path.join(self.tmp, "pelmora.val")
        with open(path, "wb") as f:
            f.write(data)
        return path

    def start_editor(self, values=None):
        """Starts pelmora on `values` (the factory record by default) at the main menu."""
        self.write_values(self.factory() if values is None else values)
        s = self.start("pelmora")
        s.wait_for_text("Exit Pelmora", row=11)
        s.wait_for(lambda x: self.highlighted(x) is not None, what="a highlighted entry")
        return s

    def highlighted(self, s):
        """The number of the menu entry shown in yellow on black, or None."""
        grid = s.colors()
        hits = [i + 1 for i in range(9) if cell(grid, 3, i + 3) == YELLOW_ON_BLACK]
        return hits[0] if len(hits) == 1 else None

    def wait_highlight(self, s, entry):
        s.wait_for(lambda x: self.highlighted(x) == entry,
                   what="entry %d (%s) highlighted" % (entry, MENU[entry - 1]))

    def wait_question_gone(self, s, question):
        s.wait_for(lambda x: question not in x.screen_text(), what="%r gone" % question)

    def choose(self, s, entry):
        """From Player Info highlighted, moves down to `entry` and presses Enter."""
        s.press(*(["Down"] * (entry - 1)))
        self.wait_highlight(s, entry)
        s.send_keys("Enter")

    def leave(self, s, save):
        s.press("Escape")
        s.wait_for_text("Are You Sure? <Y/N>", row=3)
        s.send_keys("y")
        s.wait_for_text("Save all changes? <Y/N>", row=3)
        s.send_keys("y" if save else "n")
        s.wait_for_text(FAREWELL, row=1)
        self.assertEqual(s.wait_exit(), 0)

    HINT = re.compile(r"pelmora: copy the factory values file (.+?) into this folder")

    def assert_hint_names_factory_file(self, s, factory, path=None):
        """Waits for the hint after the report (standard error's last line may reach the
        screen after the program has ended) and checks the file it names."""
        # Rows are padded to the full width, so joined they give the wrapped line back.
        rows = s.wait_for_rows(lambda r: self.HINT.search("".join(r[1:])) is not None,
                               what="the hint naming the factory values file")
        m = self.HINT.search("".join(rows[1:]))
        if path is not None:
            self.assertEqual(m.group(1), path)
        self.assertTrue(os.path.isfile(m.group(1)), "the hint names %s" % m.group(1))
        self.assertBytesEqual(harness.read_bytes(m.group(1)), factory, "named file")


class MainScreenTest(EditorTestCase):

    def test_start_screen(self):
        s = self.start_editor()
        s.wait_stable()
        rows = s.screen()
        grid = s.colors()
        for i, label in enumerate(MENU):
            self.assertEqual(text_at(rows, 3, i + 3, len(label)), label)
        # The first entry's bar covers its label with a blank either side.
        for col in range(2, 15):
            self.assertEqual(look(rows, grid, col, 3), expect(rows, col, 3, YELLOW_ON_BLACK),
                             "column %d" % col)
        self.assertEqual(look(rows, grid, 15, 3), (None, ansi(7)))
        self.assertEqual(cell(grid, 3, 4), BLACK_ON_GREY)
        # The panel is grey over columns 1 to 17, the rest of the screen blue.
        self.assertEqual(cell(grid, 1, 25)[1], ansi(7))
        self.assertEqual(cell(grid, 17, 1)[1], ansi(7))
        for col, row in [(18, 1), (80, 1), (40, 13), (80, 25), (18, 25)]:
            self.assertEqual(cell(grid, col, row)[1], ansi(1), "(%d, %d)" % (col, row))
        # The logo: four rows of 13 block characters and blanks, cyan on magenta.
        for row in range(16, 20):
            logo = text_at(rows, 3, row, 13)
            self.assertEqual((logo[0], logo[-1]), (" ", " "))
            self.assertTrue(set(logo) <= set(" \u2588\u2584\u2580"), repr(logo))
            for col in range(3, 16):
                self.assertEqual(look(rows, grid, col, row),
                                 expect(rows, col, row, (ansi(3), ansi(5))))
        self.assertIn("\u2588", "".join(text_at(rows, 3, r, 13) for r in range(16, 20)))
        self.assertEqual(text_at(rows, 3, 20, 13), " Pelmora 2.0 ")
        for col in range(3, 16):
            self.assertEqual(look(rows, grid, col, 20), expect(rows, col, 20, (ansi(10), ansi(0))))
        self.assertFalse(s.cursor().visible)

    def test_menu_wraps_and_esc_asks_to_leave(self):
        s = self.start_editor()
        s.press("Up")
        self.wait_highlight(s, 9)
        s.press("Down")
        self.wait_highlight(s, 1)
        s.press("Down", "Down")
        self.wait_highlight(s, 3)
        for answer in ["N", "n", "Escape"]:
            with self.subTest(answer=answer):
                s.press("Escape")
                rows = s.wait_for_text("Are You Sure? <Y/N>", row=3)
                self.assertEqual(text_at(rows, 21, 2, 23), "\u2554" + "\u2550" * 21 + "\u2557")
                self.assertEqual(self.highlighted(s), 9)
                s.press(answer)
                s.wait_for(lambda x: "Are You Sure" not in x.screen_text(),
                           what="the question gone")
                self.wait_highlight(s, 9)
        self.assertIsNone(s.exit_code())

    def test_arguments_are_ignored(self):
        # All but --help and --version (tests/e2e/test_command_line.py).
        self.write_values(self.factory())
        s = self.start("pelmora", args=["-h", "--helpme", "user.con"])
        s.wait_for_text("Exit Pelmora", row=11)
        self.leave(s, save=False)
        self.assertEqual(os.listdir(self.tmp), ["pelmora.val"])

    def test_selection_kept_after_an_action(self):
        s = self.start_editor()
        self.choose(s, 8)
        s.wait_for_text("Version 1.3d Shareware")
        s.send_keys("Escape")
        s.wait_for(lambda x: "Shareware" not in x.screen_text(), what="the box gone")
        self.wait_highlight(s, 8)


class LeavingTest(EditorTestCase):

    def test_enter_on_both_questions_saves(self):
        s = self.start_editor()
        s.press("Up")
        self.wait_highlight(s, 9)
        s.send_keys("Enter")
        s.wait_for_text("Are You Sure? <Y/N>", row=3)
        s.send_keys("Enter")
        s.wait_for_text("Save all changes? <Y/N>", row=3)
        s.send_keys("Enter")
        rows = s.wait_for_text(FAREWELL, row=1)
        self.assertEqual(s.wait_exit(), 0)
        rows = s.screen()
        self.assertEqual(rows[0].rstrip(), FAREWELL)
        self.assertTrue(all(not r.strip() for r in rows[1:]), "\n".join(rows))
        grid = s.colors()
        self.assertEqual(cell(grid, 1, 1), (ansi(7), ansi(0)))
        self.assertNotIn(ansi(1), {bg for line in grid for _, bg in line})
        user_con = os.path.join(self.tmp, "user.con")
        values = os.path.join(self.tmp, "pelmora.val")
        self.assertFileFigures(user_con, 37563, "DBDE1E55")
        self.assertBytesEqual(harness.read_bytes(values), self.factory(), "values file")
        self.assertLessEqual(os.stat(user_con).st_mtime_ns, os.stat(values).st_mtime_ns)
        self.assertEqual(sorted(os.listdir(self.tmp)), ["pelmora.val", "user.con"])

    def test_user_con_is_written_before_a_failing_values_file(self):
        # The values file turns into a directory while the editor runs: saving it fails
        # with access denied, after user.con is complete in place.
        s = self.start_editor()
        values = os.path.join(self.tmp, "pelmora.val")
        os.remove(values)
        os.mkdir(values)
        s.press("Escape")
        s.wait_for_text("Are You Sure? <Y/N>", row=3)
        s.press("y")
        s.wait_for_text("Save all changes? <Y/N>", row=3)
        s.press("y")
        self.assertEqual(s.wait_exit(), 5)
        self.assertFileFigures(os.path.join(self.tmp, "user.con"), 37563, "DBDE1E55")
        self.assertTrue(os.path.isdir(values))
        self.assertEqual(sorted(os.listdir(self.tmp)), ["pelmora.val", "user.con"])
        # The screen stays as it was, the report at the cursor: the question's first cell.
        report = re.compile(r"^Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\.$")
        rows = s.wait_for_rows(lambda r: report.match(text_at(r, 22, 3, 31)) is not None,
                               what="the report at the question's first cell")
        self.assertEqual(text_at(rows, 21, 2, 3), "\u2554\u2550\u2550")
        self.assertEqual(text_at(rows, 3, 5, 10), "Enemy Info")
        self.assertNotIn(FAREWELL, "\n".join(rows))

    def test_no_to_saving_writes_nothing_but_a_reset_stays(self):
        changed = bytearray(self.factory())
        changed[REGULAR_HEALTH:REGULAR_HEALTH + 4] = b"\x03555"
        changed[STEROID_BOTTLE:STEROID_BOTTLE + 5] = b"\x02" + b"80xy"
        values = self.write_values(bytes(changed))
        user_con = os.path.join(self.tmp, "user.con")
        with open(user_con, "wb") as f:
            f.write(b"the old user.con\r\n")
        s = self.start_editor(bytes(changed))
        self.choose(s, 6)
        s.wait_for_text("Reset Default Values? <Y/N>", row=3)
        s.press("n")
        self.wait_question_gone(s, "Reset Default Values?")
        self.assertBytesEqual(harness.read_bytes(values), bytes(changed), "after no")
        s.send_keys("Enter")
        s.wait_for_text("Reset Default Values? <Y/N>", row=3)
        s.press("Y")
        self.wait_question_gone(s, "Reset Default Values?")
        self.wait_highlight(s, 6)
        # On disk at once, before anything else is asked.
        self.assertBytesEqual(harness.read_bytes(values), self.factory(), "after the reset")
        self.leave(s, save=False)
        self.assertBytesEqual(harness.read_bytes(values), self.factory(), "after leaving")
        self.assertEqual(harness.read_bytes(user_con), b"the old user.con\r\n")

    def test_slack_and_odd_length_bytes_come_back_after_a_save(self):
        odd = bytearray(self.factory())
        odd[REGULAR_HEALTH:REGULAR_HEALTH + 4] = b"\x01" + b"7\xfe\x01"  # slack after "7"
        odd[ATOMIC_HEALTH] = 0                                          # empty, slack "200"
        odd[STARTING_ARMOR] = 9                                         # beyond width 3
        odd[STEROID_BOTTLE:STEROID_BOTTLE + 5] = b"\x02" + b"12\x00\xff"
        odd[265:271] = b"\xff" + b"9999 "                               # beyond width 5
        s = self.start_editor(bytes(odd))
        self.leave(s, save=True)
        self.assertBytesEqual(harness.read_bytes(os.path.join(self.tmp, "pelmora.val")),
                              bytes(odd), "values file")


class StartFailureTest(EditorTestCase):

    def assert_ended_before_drawing(self, s, code):
        self.assertEqual(s.wait_exit(), code)
        report = re.compile(r"^Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\.$" % code)
        rows = s.wait_for_rows(lambda r: report.match(r[0].rstrip()) is not None,
                               what="the report on the first row")
        grid = s.colors()
        self.assertEqual({c for line in grid for c in line}, {(None, None)},
                         "nothing coloured")
        self.assertEqual(os.listdir(self.tmp), [] if code == 2 else ["pelmora.val"])
        return rows

    def test_missing_values_file(self):
        s = self.start("pelmora")
        self.assert_ended_before_drawing(s, 2)
        # One line on standard error, after the report, names a file that really holds the
        # factory record (here the build's own: nothing is installed).
        self.assert_hint_names_factory_file(s, self.factory())

    def test_missing_values_file_with_standard_error_on_a_closed_pipe(self):
        # The hint cannot be written: an ordinary failed write, not a SIGPIPE end (141).
        closed_pipe = [sys.executable, "-c",
                       "import os, signal, sys\n"
                       "signal.signal(signal.SIGPIPE, signal.SIG_DFL)\n"
                       "r, w = os.pipe(); os.close(r); os.dup2(w, 2)\n"
                       "os.execv(sys.argv[1], sys.argv[1:])"]
        s = self.start("pelmora", prefix=closed_pipe)
        self.assert_ended_before_drawing(s, 2)

    def test_short_values_file(self):
        self.write_values(self.factory()[:270])
        s = self.start("pelmora")
        rows = self.assert_ended_before_drawing(s, 100)
        self.assertFalse("".join(rows[1:]).strip(), "no hint for a short file")


class InstallTest(EditorTestCase):

    def test_install_puts_programs_values_file_and_man_pages_in_place(self):
        cmake = shutil.which("cmake")
        if cmake is None:
            self.skipTest("cmake is not on PATH")
        prefix = os.path.join(self.tmp, "prefix with blank")
        r = subprocess.run([cmake, "--install", self.build_dir, "--prefix", prefix],
                           capture_output=True, text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        installed = {os.path.relpath(os.path.join(d, f), prefix)
                     for d, _, files in os.walk(prefix) for f in files}
        self.assertEqual(installed, {"bin/pelmora", "bin/restock", "share/pelmora/pelmora.val",
                                     "share/man/man1/pelmora.1", "share/man/man1/restock.1"})
        factory = os.path.join(prefix, "share", "pelmora", "pelmora.val")
        self.assertBytesEqual(harness.read_bytes(factory), self.factory(), "installed values")
        for page in ("pelmora.1", "restock.1"):
            with open(os.path.join(prefix, "share", "man", "man1", page)) as f:
                self.assertTrue(f.read().startswith(".TH " + page[:-2].upper() + " 1 "), page)

        # The installed program, wherever the prefix is, names the factory file it installed.
        game = os.path.join(self.tmp, "game")
        os.mkdir(game)
        s = harness.Session([os.path.join(prefix, "bin", "pelmora")], game)
        self.addCleanup(s.kill)
        self.assertEqual(s.wait_exit(), 2)
        self.assert_hint_names_factory_file(s, self.factory(), path=factory)
        self.assertEqual(os.listdir(game), [])


class SetupViewerTest(EditorTestCase):

    PAGES = [
        ("       General Settings     ", "\u2550" * 5 + " PgDn "),
        ("       Enemy Settings       ", " PgUp|PgDn "),
        ("      Weapon Settings 1     ", " PgUp|PgDn "),
        ("      Weapon Settings 2     ", "\u2550" * 5 + " PgUp "),
    ]

    def assert_parked_cursor(self, rows, grid, col, row):
        """The cell of the parked cursor: a blank, grey on grey."""
        self.assertEqual(look(rows, grid, col, row), (None, ansi(7)))

    def assert_page(self, s, page):
        title, indicator = self.PAGES[page - 1]
        rows = s.wait_for_text(title[1:].rstrip(), row=3)
        s.wait_for_text(indicator, row=23)
        rows = s.screen()
        self.assertEqual(text_at(rows, 31, 3, 28)[1:], title[1:])
        self.assertEqual(text_at(rows, 49, 23, 12), indicator + "\u255d")
        grid = s.colors()
        self.assertEqual(cell(grid, 40, 3), (ansi(11), ansi(0)))
        self.assert_parked_cursor(rows, grid, 31, 3)
        for col in range(49, 60):
            colors = BLACK_ON_GREY if rows[22][col - 1] == "\u2550" else WHITE_ON_GREY
            self.assertEqual(look(rows, grid, col, 23), expect(rows, col, 23, colors),
                             "column %d" % col)
        return rows

    def test_four_pages_and_indicators(self):
        s = self.start_editor()
        self.choose(s, 4)
        rows = self.assert_page(s, 1)
        self.assertEqual(text_at(rows, 31, 5, 25), "   Regular Health ==> 100")
        self.assertEqual(text_at(rows, 31, 7, 26), "   Starting Armor ==> 0   ")
        self.assertEqual(text_at(rows, 31, 16, 25), "    Medkit Amount ==> 100")
        self.assertEqual(cell(s.colors(), 53, 5), BLACK_ON_GREY)
        s.press("PageUp")  # stays on page 1
        self.assert_page(s, 1)
        for page in (2, 3, 4):
            s.press("PageDown")
            rows = self.assert_page(s, page)
            if page == 2:
                self.assertEqual(text_at(rows, 31, 21, 27), "   Episode 3 Boss ==> 4500 ")
            if page == 3:
                self.assertEqual(text_at(rows, 31, 18, 27), "  Tripbomb Radius ==> 3800 ")
            if page == 4:
                self.assertEqual(text_at(rows, 31, 21, 26), "    Freezer Power ==> 16  ")
        s.press("PageDown")  # stays on page 4
        self.assert_page(s, 4)
        s.press("PageUp")
        self.assert_page(s, 3)
        s.press("Enter")
        s.wait_for(lambda x: "Settings" not in x.screen_text(), what="the viewer gone")
        self.wait_highlight(s, 4)

    def test_current_files_shows_the_file_and_current_setup_the_table(self):
        s = self.start_editor()
        changed = bytearray(self.factory())
        changed[REGULAR_HEALTH:REGULAR_HEALTH + 4] = b"\x02" + b"55 "
        self.write_values(bytes(changed))
        self.choose(s, 5)
        rows = self.assert_page(s, 1)
        self.assertEqual(text_at(rows, 31, 5, 25), "   Regular Health ==> 55 ")
        s.press("Escape")
        self.wait_question_gone(s, "General Settings")
        s.press("Up", "Enter")
        rows = self.assert_page(s, 1)
        self.assertEqual(text_at(rows, 31, 5, 25), "   Regular Health ==> 100")

    def test_control_bytes_show_as_glyphs(self):
        s = self.start_editor()
        self.choose(s, 4)
        self.assert_page(s, 1)
        plain = s.screen()
        plain_colors = s.colors()
        s.kill()

        odd = bytearray(self.factory())
        odd[REGULAR_HEALTH:REGULAR_HEALTH + 4] = b"\x03\x1b[H"      # ESC [ H: cursor home
        odd[ATOMIC_HEALTH:ATOMIC_HEALTH + 4] = b"\x03\x07\x07\x07"  # three BELs
        odd[STARTING_ARMOR:STARTING_ARMOR + 4] = b"\x03\x00c\x00"   # NULs around a letter
        s = self.start_editor(bytes(odd))
        self.choose(s, 4)
        rows = self.assert_page(s, 1)
        self.assertEqual(text_at(rows, 53, 5, 3), "\u2190[H")
        self.assertEqual(text_at(rows, 53, 6, 3), "\u2022" * 3)
        self.assertEqual(text_at(rows, 53, 7, 3), " c ")
        changed = {(c + 1, r + 1) for r in range(25) for c in range(80)
                   if rows[r][c] != plain[r][c]}
        self.assertTrue(changed <= {(c, r) for r in (5, 6, 7) for c in (53, 54, 55)},
                        "only the value cells differ: %s" % sorted(changed))
        grid = s.colors()
        for r in range(1, 26):
            for c in range(1, 81):
                if (c, r) not in changed:
                    self.assertEqual(look(rows, grid, c, r), look(plain, plain_colors, c, r),
                                     "colour of (%d, %d)" % (c, r))
        self.assertFalse(s.cursor().visible)


class InfoScreensTest(EditorTestCase):

    def assert_title_cell(self, s, col, row):
        """A letter of a box's title: white on grey."""
        self.assertEqual(cell(s.colors(), col, row), WHITE_ON_GREY)

    def test_chart_notes_and_chart_again(self):
        s = self.start_editor()
        self.choose(s, 7)
        rows = s.wait_for_text(" UDC Value Chart ", row=3)
        self.assertEqual(text_at(rows, 39, 3, 17), " UDC Value Chart ")
        self.assertEqual(text_at(rows, 24, 4, 44), "  Steroid Bottle: 200            Trooper: 30")
        self.assertEqual(text_at(rows, 24, 8, 46),
                         "     Boot Amount: 100          Recon Car: 250 ")
        self.assertEqual(text_at(rows, 24, 21, 22), " Tripbomb Radius: 3800")
        self.assertEqual(text_at(rows, 35, 22, 26), " Press <F1> for UDC Notes ")
        self.assert_title_cell(s, 45, 3)
        chart = rows
        s.press("x", "Up")  # nothing happens
        s.press("F1")
        rows = s.wait_for_text("  This  chart  shows the  UDC  values", row=8)
        self.assertEqual(text_at(rows, 27, 14, 34), "  original factory set .CON files.")
        self.assertEqual(cell(s.colors(), 40, 10), (ansi(0), ansi(3)))
        s.press("F1", "q")  # ignored in the notes
        s.press("Escape")
        s.wait_for(lambda x: "This  chart" not in x.screen_text(), what="the notes gone")
        s.wait_stable()
        self.assertEqual(s.screen(), chart)
        s.press("Enter")
        # The highlight stayed on entry 7 beside the chart: what shows the chart has gone is
        # the repainted screen.
        s.wait_for(lambda x: "UDC Value Chart" not in x.screen_text(), what="the chart gone")
        self.wait_highlight(s, 7)

    def test_about_box(self):
        s = self.start_editor()
        self.choose(s, 8)
        rows = s.wait_for_text("For use with Duke Nukem 3D", row=5)
        self.assertIn("Pelmora Version 2.0 by Tobrenik", rows[2])
        self.assertEqual(text_at(rows, 27, 5, 36), "          For use with Duke Nukem 3D")
        self.assertEqual(text_at(rows, 27, 6, 34), "            Version 1.3d Shareware")
        self.assertEqual(text_at(rows, 27, 9, 32), "                Date - May, 1996")
        self.assertIn("E-Mail - tobrenik@example.org", rows[9])
        self.assertIn("http://www.example.org/", rows[10])
        self.assertFalse(rows[11][25:73].strip(), "row 10 of the box is empty")
        grid = s.colors()
        self.assertEqual(cell(grid, 37, 5), (ansi(4), ansi(7)))
        self.assertEqual(look(rows, grid, 37, 13), (None, ansi(0)))  # the freeware line
        self.assertEqual(cell(grid, 38, 13), (ansi(15), ansi(0)))
        self.assertEqual(look(rows, grid, 36, 13), (None, ansi(7)))
        self.assertTrue(rows[12][36:].startswith(" This program is Freeware!"))
        s.press("F1", "y")
        s.press("Escape")
        self.wait_highlight(s, 8)


class BreakTest(EditorTestCase):

    def test_ctrl_c_ends_without_saving(self):
        changed = bytearray(self.factory())
        changed[REGULAR_HEALTH:REGULAR_HEALTH + 4] = b"\x03555"
        values = self.write_values(bytes(changed))
        s = self.start_editor(bytes(changed))
        self.choose(s, 6)
        s.wait_for_text("Reset Default Values? <Y/N>", row=3)
        s.press("y")
        self.wait_question_gone(s, "Reset Default Values?")
        s.send_keys("C-c")
        self.assertEqual(s.wait_exit(), 255)
        # At the parked cursor on the highlighted entry, black on black, and a line end.
        rows = s.wait_for_rows(lambda r: text_at(r, 2, 8, 2) == "^C", what="^C on row 8")
        self.assertNotIn(FAREWELL, "\n".join(rows))
        self.assertEqual(text_at(rows, 3, 4, 11), "Weapon Info")  # not cleared
        self.assertEqual(sorted(os.listdir(self.tmp)), ["pelmora.val"])
        # The reset confirmed before the break is on disk.
        self.assertBytesEqual(harness.read_bytes(values), self.factory(), "values file")


class BurstTest(EditorTestCase):
    """Keys that arrive at once (one write to the terminal, as a paste or a fast typist's
    keys come) end on the same screen, cell by cell, as the same keys sent one at a time:
    only the frames in between go undrawn. A question or a number entry met in the middle
    of a burst takes the burst's next keys as its own, as it takes typed ones, and what
    follows acts only once it is closed. No burst holds an Esc: with the key after it, it
    would be Alt+key."""

    def run_keys(self, keys, together, done, what):
        """Starts the editor, sends `keys` (all in one write, or one at a time) and waits
        until every byte is read, `done(session)` holds and the screen stays still.
        Returns the session and what it shows: rows, colours and cursor."""
        s = self.start_editor()
        s.wait_stable()
        # What the program writes from now on, for its tones (BEL bytes).
        s.output = os.path.join(self.tmp, "output-%s" % ("burst" if together else "one"))
        open(s.output, "wb").close()
        s.tmux("pipe-pane", "-t", "main", "-o", "cat >> '%s'" % s.output)
        if together:
            s.send_keys(*keys)
        else:
            s.press(*keys)
        s.wait_input_read()
        s.wait_for(done, what=what)
        rows = s.wait_stable()
        cursor = s.cursor()
        # Once the program has ended, tmux no longer tells whether the cursor shows.
        return s, (rows, s.colors(), cursor if s.running() else cursor[:2])

    def assertBurstEndsAsOneByOne(self, keys, done, what):
        """Returns the session of the burst, its screen compared with the keys' one by one."""
        _, one_by_one = self.run_keys(keys, False, done, what)
        s, burst = self.run_keys(keys, True, done, what)
        for row, (got, want) in enumerate(zip(burst[0], one_by_one[0]), 1):
            self.assertEqual(got, want, "row %d" % row)
        for row, (got, want) in enumerate(zip(burst[1], one_by_one[1]), 1):
            self.assertEqual(got, want, "colours of row %d" % row)
        # A hidden cursor shows nowhere: only that it is hidden is compared (wine's console
        # leaves the terminal's cursor where its last write ended while it is hidden).
        def seen(cursor):
            return cursor if len(cursor) < 3 or cursor[2] else cursor[2:]
        self.assertEqual(seen(burst[2]), seen(one_by_one[2]), "cursor")
        return s

    def test_main_menu(self):
        keys = ["Down"] * 13 + ["Up"] * 3
        s = self.assertBurstEndsAsOneByOne(
            keys, lambda x: self.highlighted(x) == 2, "Weapon Info highlighted")
        self.assertEqual(self.highlighted(s), 2)

    def test_value_list_and_a_choice_in_its_dialog(self):
        # Player Info; Steroid Bottle (entry 5): its dialog, 50% chosen (entry 3); then the
        # list's highlight two entries further down.
        keys = ["Enter"] + ["Down"] * 4 + ["Enter"] + ["Down"] * 2 + ["Enter"] + ["Down"] * 2
        self.assertBurstEndsAsOneByOne(
            keys, lambda x: " Steroid Bottle " in x.screen_text()
            and "  50% " not in x.screen_text(), "the list, the dialog closed")

    def test_number_entry_in_the_middle_of_a_burst(self):
        # Player Info, Medkit Amount (Up from the first), its UDC (Up again): the number
        # entry takes the digits, a Backspace and a refused letter (its tone sounds), Enter
        # closes it; only then does Down move the list's highlight.
        keys = (["Enter", "Up", "Enter", "Up", "Enter", "5", "7", "BSpace", "x", "0", "Enter"]
                + ["Down"] * 2)
        s = self.assertBurstEndsAsOneByOne(
            keys, lambda x: " Medkit Amount " in x.screen_text()
            and "Enter new value" not in x.screen_text()
            and b"\a" in harness.read_bytes(x.output), "the list, the entry closed, a tone")
        self.assertNotIn("Enter new value", s.screen_text())
        self.assertEqual(harness.read_bytes(s.output).count(b"\a"), 1)

    def test_question_takes_the_next_keys_of_the_burst(self):
        # Exit Pelmora (Up from the first) asks; the Downs and the x that follow are the
        # question's to ignore, the n answers it, and only the last Down moves the menu:
        # from Exit Pelmora round to Player Info.
        keys = ["Up", "Enter", "Down", "Down", "x", "n", "Down"]
        s = self.assertBurstEndsAsOneByOne(
            keys, lambda x: "Are You Sure?" not in x.screen_text()
            and self.highlighted(x) == 1, "the question gone, Player Info highlighted")
        self.assertEqual(self.highlighted(s), 1)

    def test_leaving_answered_within_the_burst(self):
        keys = ["Up", "Enter", "y", "n"]
        s = self.assertBurstEndsAsOneByOne(
            keys, lambda x: FAREWELL in x.screen()[0] and not x.running(), "the farewell")
        self.assertEqual(s.wait_exit(), 0)
        self.assertFalse([name for name in os.listdir(self.tmp) if name.lower() == "user.con"],
                         "nothing saved")


if __name__ == "__main__":
    unittest.main()
