"""Input that is no key a person pressed, end to end: pelmora in tmux at 80 x 25.

Reports with numbers no terminal sends, pasted into the main menu as a terminal passes a
clipboard on (tmux's paste-buffer without brackets) or typed, do nothing at all. A
bracketed paste (paste-buffer -p, which brackets the text once the program has asked for
bracketed paste) is never a run of keys: it answers no question, and in a number entry its
digits are typed and nothing else of it counts.
"""

import os
import shutil
import tempfile
import unittest

from test_editor import EditorTestCase

# Esc with a modifier beyond every digit a modifier has, then Enter with modifier 0 twice:
# read as Esc, Enter, Enter they would leave with a save.
GARBAGE = b"\x1b[27;4294967296u\x1b[13;0u\x1b[13;0u"
QUESTION = "Are You Sure? <Y/N>"


class HostileInputTest(EditorTestCase):

    def setUp(self):
        super().setUp()
        # Beside the test folder, whose files are compared.
        self.buffers = tempfile.mkdtemp(prefix="pelmora-e2e-paste-")
        self.addCleanup(shutil.rmtree, self.buffers, True)

    def paste(self, s, data, bracketed):
        """`data` into the pane in one piece, line ends as they are; with the paste marks
        when `bracketed` (tmux adds them only for a program that asked for them)."""
        path = os.path.join(self.buffers, "buffer")
        with open(path, "wb") as f:
            f.write(data)
        s.tmux("load-buffer", "-b", "hostile", path)
        s.tmux("paste-buffer", *(["-p"] if bracketed else []), "-r", "-d", "-b", "hostile",
               "-t", "main")

    def folder(self):
        """Every file of the test folder: its bytes, its inode and its modification time
        (a file written again with the same bytes is not as it was)."""
        out = {}
        for name in sorted(os.listdir(self.tmp)):
            path = os.path.join(self.tmp, name)
            with open(path, "rb") as f:
                data = f.read()
            st = os.stat(path)
            out[name] = (data, st.st_ino, st.st_mtime_ns)
        return out

    def assert_alive(self, s):
        """A Down sent now is read after everything sent before it: once it has moved the
        main menu's highlight, all that came before has been read, and none of it ended
        the program or left the main menu."""
        s.wait_for(lambda x: self.highlighted(x) is not None, what="a highlighted entry")
        entry = self.highlighted(s)
        s.press("Down")
        self.wait_highlight(s, entry % 9 + 1)
        self.assertIsNone(s.exit_code())

    def test_reports_no_terminal_sends_do_nothing_in_the_main_menu(self):
        # A first session saves, so that USER.CON and the values file are there to keep.
        s = self.start_editor()
        self.leave(s, save=True)
        s.kill()
        before = self.folder()
        self.assertIn("user.con", before)
        s = self.start("pelmora")
        s.wait_for_text("Exit Pelmora", row=11)
        self.wait_highlight(s, 1)
        start = s.wait_stable()
        for way in ("pasted", "typed"):
            with self.subTest(way=way):
                if way == "pasted":
                    self.paste(s, GARBAGE, bracketed=False)
                else:
                    s.send_text(GARBAGE.decode("ascii"))
                self.assert_alive(s)
                s.press("Up")
                self.wait_highlight(s, 1)
                self.assertEqual(s.wait_stable(), start)
                self.assertEqual(self.folder(), before)

    def test_a_bracketed_paste_answers_no_question(self):
        s = self.start_editor()
        before = self.folder()
        for text in (b"yy", b"y\r\r", b"n"):
            with self.subTest(paste=text):
                s.press("Escape")
                s.wait_for_text(QUESTION, row=3)
                self.paste(s, text, bracketed=True)
                # The Esc after the paste is read after it: the question it closes was still
                # open, and no other question came.
                s.press("Escape")
                self.wait_question_gone(s, QUESTION)
                self.assertNotIn("Save all changes?", s.screen_text())
                self.assert_alive(s)
        self.assertEqual(self.folder(), before)

    def test_a_bracketed_paste_types_its_digits_into_the_number_entry(self):
        s = self.start_editor()
        # Player Info, Max Regular Health (the first entry), UDC (Up from the first).
        s.press("Enter")
        s.wait_for_text(" Max Regular Health ")
        s.press("Enter")
        s.wait_for_text(" 900 ")
        s.press("Up", "Enter")
        s.wait_for_text("Enter new value (0-999)", row=18)
        # The field holds three digits; the rest of the paste, its line end included, is
        # dropped and does not close the entry.
        self.paste(s, b"1,2345\r\n", bracketed=True)
        s.wait_for(lambda x: x.screen()[18][40:43] == "123", what="123 in the field")
        s.press("BSpace", "BSpace", "BSpace")
        s.wait_for(lambda x: x.screen()[18][40:43] == "   ", what="the field empty")
        self.paste(s, b"250", bracketed=True)
        s.wait_for(lambda x: x.screen()[18][40:43] == "250", what="250 in the field")
        s.press("Enter")
        s.wait_for(lambda x: "Enter new value" not in x.screen_text(), what="the UDC box gone")
        s.press("Escape")
        s.wait_for(lambda x: "Max Regular Health" not in x.screen_text(),
                   what="the main menu alone")
        self.leave(s, save=True)
        with open(os.path.join(self.tmp, "user.con"), "rb") as f:
            lines = [l for l in f.read().split(b"\r\n") if l.startswith(b"define MAXPLAYERHEALTH ")]
        self.assertEqual(lines, [b"define MAXPLAYERHEALTH".ljust(33) + b"250"])
        with open(os.path.join(self.tmp, "pelmora.val"), "rb") as f:
            self.assertEqual(f.read()[0:4], b"\x03250")


if __name__ == "__main__":
    unittest.main()
