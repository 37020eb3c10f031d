"""Value editing end to end: pelmora in tmux at 80 x 25, on real files in a temp folder.

Changes made through the Player, Weapon and Enemy Info menus and their value dialogs,
saved on leaving, and checked in user.con (the define line of each value) and in
pelmora.val (the field's bytes, length byte first); the UDC entry's box, prompt, field
and cursor as the user sees them.
"""

import os
import re
import shutil
import tempfile
import unittest

import harness
from harness import ansi_from_dos as ansi

FAREWELL = "Exiting Pelmora Version 2.0 by Tobrenik...."
WHITE_ON_CYAN = (ansi(15), ansi(3))
BLACK_ON_GREY = (ansi(0), ansi(7))
# An operating system command (ESC ], up to BEL or ESC \): a window title, say.
OSC = re.compile(rb"\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)")


def define_line(identifier, value, pad):
    """A settings line as the editor writes it: the identifier padded, then the value."""
    return ("define " + identifier).ljust(pad).encode("ascii") + value.encode("ascii")


class ValueEditingTest(harness.E2ETestCase):

    def start_editor(self):
        self.copy_values_file()
        self.factory = harness.read_bytes(self.values_file)
        s = self.start("pelmora")
        s.wait_for_text("Exit Pelmora", row=11)
        s.wait_stable()
        return s

    def keys(self, s, *keys):
        """Keys one at a time, far enough apart that an Esc is never read as a prefix."""
        s.press(*keys)

    def open_main_entry(self, s, entry, shows):
        """From the main menu with Player Info highlighted: opens `entry` (1-based)."""
        self.keys(s, *(["Down"] * (entry - 1) + ["Enter"]))
        s.wait_for_text(shows)

    def pick(self, s, downs, shows=None):
        """Moves down `downs` entries and presses Enter; waits for `shows` if given."""
        self.keys(s, *(["Down"] * downs + ["Enter"]))
        if shows:
            s.wait_for_text(shows)

    def back_to_main_menu(self, s, escapes):
        """Esc out of `escapes` menus; waits until only the main screen shows."""
        self.keys(s, *(["Escape"] * escapes))
        s.wait_for(lambda x: "Max Regular Health" not in x.screen_text()
                   and "Trooper" not in x.screen_text()
                   and "Max Weapon Ammo" not in x.screen_text(), what="the main menu alone")
        s.wait_stable()

    def save_and_exit(self, s, *keys):
        """`keys` lead to "Are You Sure?" (Esc, or Exit Pelmora and Enter); yes, yes.

        Returns the lines of user.con and the bytes of pelmora.val."""
        self.keys(s, *keys)
        s.wait_for_text("Are You Sure? <Y/N>", row=3)
        self.keys(s, "y")
        s.wait_for_text("Save all changes? <Y/N>", row=3)
        self.keys(s, "y")
        s.wait_for_text(FAREWELL, row=1)
        self.assertEqual(s.wait_exit(), 0)
        with open(os.path.join(self.tmp, "user.con"), "rb") as f:
            user_con = f.read().split(b"\r\n")
        return user_con, harness.read_bytes(os.path.join(self.tmp, "pelmora.val"))

    def assertRecord(self, record, changes):
        """The values file is the factory record with `changes` ({offset: bytes}) only."""
        expected = bytearray(self.factory)
        for offset, data in changes.items():
            expected[offset:offset + len(data)] = data
        self.assertBytesEqual(record, bytes(expected), "pelmora.val")

    def test_the_road_of_one_change(self):
        s = self.start_editor()
        self.open_main_entry(s, 1, " Steroid Bottle ")
        self.pick(s, 4, "  50% ")
        self.pick(s, 2)
        s.wait_for(lambda x: "  50% " not in x.screen_text(), what="the dialog gone")
        self.back_to_main_menu(s, 1)
        user_con, record = self.save_and_exit(s, "Up", "Enter")  # Exit Pelmora
        self.assertIn(define_line("STEROID_AMOUNT", "200", 39), user_con)
        self.assertNotIn(define_line("STEROID_AMOUNT", "400 ", 39), user_con)
        self.assertEqual(record[20:25], bytes([0x03, 0x32, 0x30, 0x30, 0x20]))
        self.assertRecord(record, {20: b"\x03200"})

    def test_weapons_and_enemies_in_one_session(self):
        s = self.start_editor()
        # Weapon Info, Blast Radius, Shrinker, 250%.
        self.open_main_entry(s, 2, " Blast Radius ")
        self.pick(s, 3, " Tripbomb ")
        self.pick(s, 2, " 250% ")
        self.pick(s, 3)
        s.wait_for(lambda x: " 250% " not in x.screen_text(), what="the dialog gone")
        # Back to the categories, still on Blast Radius: Down wraps to Max Weapon Ammo;
        # Tripbomb (its eighth entry), " 50 ".
        self.keys(s, "Escape")
        s.wait_for(lambda x: " Shrinker " not in x.screen_text(), what="the radius menu gone")
        self.keys(s, "Down")
        self.pick(s, 0, " Devastator ")
        self.pick(s, 7, " 900 ")
        self.pick(s, 0)
        s.wait_for(lambda x: " 900 " not in x.screen_text(), what="the dialog gone")
        self.back_to_main_menu(s, 2)
        # The main menu is still on Weapon Info: Enemy Info is next. Octabrain (entry 6)
        # 25%, then Episode 1 Boss (entry 14) 500%.
        self.keys(s, "Down", "Enter")
        s.wait_for_text(" Episode 3 Boss ")
        self.pick(s, 5, " 1000% ")
        self.pick(s, 0)
        s.wait_for(lambda x: " 1000% " not in x.screen_text(), what="the dialog gone")
        self.pick(s, 8, " 250% ")
        self.pick(s, 4)
        s.wait_for(lambda x: " 250% " not in x.screen_text(), what="the dialog gone")
        self.back_to_main_menu(s, 1)
        user_con, record = self.save_and_exit(s, "Escape")
        self.assertIn(define_line("SHRINKERBLASTRADIUS", "1620", 33), user_con)
        self.assertIn(define_line("MAXTRIPBOMBAMMO", "50 ", 33), user_con)
        self.assertIn(define_line("MAXFREEZEAMMO", "99 ", 33), user_con)
        self.assertIn(define_line("OCTASTRENGTH", "41", 39), user_con)
        self.assertIn(define_line("BOSS1STRENGTH", "22500", 39), user_con)
        self.assertRecord(record, {
            82: b"\x0350 ",           # max ammo tripbomb
            175: b"\x041620",         # shrinker radius, its slack blank behind
            212: b"\x0241",           # octabrain, "5 " of 175 left as slack
            247: b"\x0522500",        # episode 1 boss
        })
        self.assertEqual(record[212:217], b"\x02415 ")

    def test_udc_value_typed_with_a_backspace(self):
        s = self.start_editor()
        # Player Info, Medkit Amount (the last entry, Up from the first), UDC (Up again).
        self.keys(s, "Enter")
        s.wait_for_text(" Medkit Amount ")
        self.keys(s, "Up", "Enter")
        s.wait_for_text(" 900 ")
        self.keys(s, "Up", "Enter")
        s.wait_for_text("Enter new value (0-999)", row=18)
        self.keys(s, "5", "7", "BSpace", "0")
        s.wait_for(lambda x: x.screen()[18][40:42] == "50" and x.cursor().col == 43,
                   what="50 typed, the cursor after it")
        rows = s.wait_stable()
        grid = s.colors()
        # The box at column 34, row 17: 27 columns (the prompt and four), 4 rows.
        self.assertEqual(rows[16][33:60], "\u2554" + "\u2550" * 25 + "\u2557")
        self.assertEqual(rows[17][33:60], "\u2551 Enter new value (0-999) \u2551")
        self.assertEqual(rows[18][33:60], "\u2551 ==>  50" + " " * 17 + "\u2551")
        self.assertEqual(rows[19][33:60], "\u255a" + "\u2550" * 25 + "\u255d")
        self.assertEqual(grid[17][35], BLACK_ON_GREY)  # the prompt's first letter
        # The field: five white-on-cyan cells from column 40, the box's grey around it.
        for col in range(40, 45):
            self.assertEqual(grid[18][col - 1][1], WHITE_ON_CYAN[1], "column %d" % col)
        self.assertEqual(grid[18][40], WHITE_ON_CYAN)  # the 5
        self.assertEqual(grid[18][38][1], ansi(7))
        self.assertEqual(grid[18][44][1], ansi(7))
        # The shadow: two columns right of the box, one row below it.
        self.assertEqual(grid[18][60][1], ansi(0))
        self.assertEqual(grid[20][40][1], ansi(0))
        cursor = s.cursor()
        self.assertEqual((cursor.col, cursor.row), (43, 19))
        self.assertTrue(cursor.visible)
        self.keys(s, "Enter")
        s.wait_for(lambda x: "Enter new value" not in x.screen_text(), what="the UDC box gone")
        self.back_to_main_menu(s, 1)
        user_con, record = self.save_and_exit(s, "Escape")
        self.assertIn(define_line("FIRSTAID_AMOUNT", "50 ", 39), user_con)
        self.assertRecord(record, {16: b"\x0350 "})

    def count_tones(self, s):
        """From now on, the program's output is kept beside the test folder; returns a
        function that tells how many tones (BEL bytes, the terminal's beep) it held. A BEL
        that ends an operating system command (the window title, as wine's console sets
        it on the way out) is no tone."""
        out_dir = tempfile.mkdtemp(prefix="pelmora-e2e-tones-")
        self.addCleanup(shutil.rmtree, out_dir, ignore_errors=True)
        path = os.path.join(out_dir, "output")
        open(path, "wb").close()
        s.tmux("pipe-pane", "-t", "main", "-o", "cat >> '%s'" % path)
        return lambda: OSC.sub(b"", harness.read_bytes(path)).count(b"\a")

    def test_the_last_fields_reach_the_game_and_a_boss_stays_in_range(self):
        s = self.start_editor()
        # Enemy Info, Shark (entry 11), UDC (Up from the first), 77.
        self.open_main_entry(s, 3, " Episode 3 Boss ")
        self.pick(s, 10, "   UDC ")
        self.keys(s, "Up", "Enter")
        s.wait_for_text("Enter new value (0-9999)", row=13)
        self.keys(s, "7", "7", "Enter")
        s.wait_for(lambda x: "Enter new value" not in x.screen_text(), what="the UDC box gone")
        # Still on the Shark: Episode 2 Boss is four entries down. UDC, 40000.
        self.pick(s, 4, "  UDC ")
        tones = self.count_tones(s)
        self.keys(s, "Up", "Enter")
        s.wait_for_text("Enter new value (0-99999)", row=13)
        self.keys(s, "4", "0", "0", "0", "0", "Enter")
        s.wait_for(lambda x: tones() >= 1, what="the tone for 40000")
        # Refused: the entry stays open with the digits in it, nothing stored.
        rows = s.wait_stable()
        self.assertEqual(rows[13][45:74], "\u2551 ==>  40000" + " " * 16 + "\u2551")
        self.keys(s, *(["BSpace"] * 5))
        s.wait_for(lambda x: x.screen()[13][52:57] == " " * 5, what="the digits erased")
        self.keys(s, "3", "2", "0", "0", "0", "Enter")
        s.wait_for(lambda x: "Enter new value" not in x.screen_text(), what="the UDC box gone")
        self.back_to_main_menu(s, 1)
        user_con, record = self.save_and_exit(s, "Escape")
        self.assertEqual(tones(), 1)
        self.assertIn(define_line("SHARKSTRENGTH", "77", 39), user_con)
        self.assertIn(define_line("BOSS2STRENGTH", "32000", 39), user_con)
        self.assertRecord(record, {
            242: b"\x0477  ",         # shark
            259: b"\x0532000",        # episode 2 boss
        })


if __name__ == "__main__":
    unittest.main()
