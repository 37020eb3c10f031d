"""The mouse end to end: SGR mouse reports typed into the tmux pane (tmux passes them on as
the terminal would) drive the real programs; the mouse mode and the window title are on
while a program runs and back as they were after every way out.
"""

import os
import signal
import unittest

import harness
from test_editor import EditorTestCase, FAREWELL

LEFT, MIDDLE, RIGHT, WHEEL_UP, WHEEL_DOWN = 0, 1, 2, 64, 65


def mouse(s, button, col, row, release=False):
    """An SGR mouse report, as a terminal sends it for a press (or release) at a cell."""
    s.send_text("\x1b[<%d;%d;%d%s" % (button, col, row, "m" if release else "M"))


def click(s, col, row, button=LEFT):
    mouse(s, button, col, row)
    mouse(s, button, col, row, release=True)


def find(rows, text):
    """(column, row), 1-based, of the first place `text` shows."""
    for i, line in enumerate(rows):
        at = line.find(text)
        if at >= 0:
            return at + 1, i + 1
    raise AssertionError("%r not on the screen:\n%s" % (text, "\n".join(rows)))


class ModesMixin:

    def modes(self, s):
        """(mouse SGR flag, title) of the program's pane."""
        return s.display("#{mouse_sgr_flag}|#{pane_title}").split("|", 1)

    def assert_modes_on(self, s, title):
        s.wait_for(lambda x: self.modes(x) == ["1", title],
                   what="SGR mouse mode on and the title %r" % title)

    def assert_modes_back(self, s):
        """After the program: mouse reports off, the title the pane had before."""
        before = s.tmux("display-message", "-p", "-t", "keep", "#{pane_title}").rstrip("\n")
        self.assertEqual(self.modes(s), ["0", before])


class EditorMouseTest(ModesMixin, EditorTestCase):

    def test_click_on_weapon_info_opens_it_and_a_click_outside_closes_it(self):
        s = self.start_editor()
        self.assert_modes_on(s, "pelmora")
        col, row = find(s.screen(), "Weapon Info")
        click(s, col + 3, row)
        s.wait_for_text("Max Weapon Ammo")
        self.wait_highlight(s, 2)
        click(s, 60, 20)  # outside the category menu: Esc
        s.wait_for(lambda x: "Max Weapon Ammo" not in x.screen_text(),
                   what="the category menu closed")
        self.wait_highlight(s, 2)
        # The wheel moves the highlight as Down and Up do.
        mouse(s, WHEEL_DOWN, 5, 10)
        self.wait_highlight(s, 3)
        mouse(s, WHEEL_UP, 5, 10)
        self.wait_highlight(s, 2)

    def test_wheel_turns_the_setup_viewer_pages_and_a_right_click_leaves(self):
        s = self.start_editor()
        col, row = find(s.screen(), "Current Setup")
        click(s, col, row)
        s.wait_for_text("General Settings", row=3)
        mouse(s, WHEEL_DOWN, 40, 10)
        s.wait_for_text("Enemy Settings", row=3)
        mouse(s, WHEEL_DOWN, 40, 10)
        s.wait_for_text("Weapon Settings 1", row=3)
        mouse(s, WHEEL_UP, 40, 10)
        s.wait_for_text("Enemy Settings", row=3)
        click(s, 40, 10, button=RIGHT)
        s.wait_for(lambda x: "Settings" not in x.screen_text(), what="the viewer closed")
        self.wait_highlight(s, 4)

    def test_click_on_y_and_n_answers_the_questions_and_the_modes_go_back(self):
        s = self.start_editor()
        click(s, 60, 20)  # outside the main menu's panel: Esc
        rows = s.wait_for_text("Are You Sure? <Y/N>", row=3)
        col, row = find(rows, "<Y/N>")
        click(s, col + 1, row)
        rows = s.wait_for_text("Save all changes? <Y/N>")
        col, row = find(rows, "<Y/N>")
        click(s, col + 3, row)
        self.assertEqual(s.wait_exit(), 0)
        self.assertIn(FAREWELL, s.screen_text())
        self.assertEqual(sorted(os.listdir(self.tmp)), ["pelmora.val"])  # nothing saved
        self.assert_modes_back(s)

    def test_break_and_sigterm_switch_the_modes_off(self):
        for way, code in (("break", 255), ("SIGTERM", 128 + signal.SIGTERM)):
            with self.subTest(way=way):
                s = self.start_editor()
                self.assert_modes_on(s, "pelmora")
                if way == "break":
                    s.send_keys("C-c")
                else:
                    os.kill(s.pid(), signal.SIGTERM)
                self.assertEqual(s.wait_exit(), code)
                self.assert_modes_back(s)
                s.kill()


    def test_a_stop_from_outside_gets_the_mouse_and_title_back_on_continuing(self):
        # While the program is stopped, whatever takes the terminal (a shell, another
        # program) may switch the mouse reports off and set a title of its own.
        s = self.start_editor()
        self.assert_modes_on(s, "pelmora")
        pid = s.pid()
        os.kill(pid, signal.SIGSTOP)
        with open(s.display("#{pane_tty}"), "w") as tty:
            tty.write("\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b]2;a shell\x1b\\")
        s.wait_for(lambda x: self.modes(x) == ["0", "a shell"], what="the modes taken")
        os.kill(pid, signal.SIGCONT)
        self.assert_modes_on(s, "pelmora")
        col, row = find(s.wait_for_text("Weapon Info"), "Weapon Info")
        click(s, col + 3, row)
        s.wait_for_text("Max Weapon Ammo")
        s.press("Escape", "Escape")
        s.wait_for_text("Are You Sure? <Y/N>", row=3)
        s.press("y", "n")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_modes_back(s)  # one title pushed, one popped

    def test_the_linux_console_gets_the_mouse_but_no_title(self):
        # It has no title: the text of one would be printed on the screen.
        self.write_values(self.factory())
        s = self.start("pelmora", prefix=["env", "TERM=linux", "COLORTERM="])
        s.wait_for_text("Exit Pelmora", row=11)
        before = s.tmux("display-message", "-p", "-t", "keep", "#{pane_title}").rstrip("\n")
        self.assertEqual(self.modes(s), ["1", before])
        click(s, 60, 20)
        s.wait_for_text("Are You Sure? <Y/N>", row=3)


class RestockMouseTest(ModesMixin, harness.E2ETestCase):

    def test_clicks_answer_the_three_questions(self):
        s = self.start("restock")
        s.wait_for_text("Reset USER.CON? <Y/N>", row=1)
        self.assert_modes_on(s, "restock")
        click(s, 20, 1)  # the N
        s.wait_for_text("USER.CON not reset.", row=2)
        s.wait_for_text("Reset GAME.CON? <Y/N>", row=4)
        click(s, 18, 1)  # a Y on another question's row: nothing
        click(s, 20, 4)
        s.wait_for_text("GAME.CON not reset.", row=5)
        s.wait_for_text("Reset DEFS.CON? <Y/N>", row=7)
        click(s, 18, 7)  # the Y
        self.assertEqual(s.wait_exit(), 0)
        rows = s.screen()
        self.assertEqual(rows[6].rstrip(), "Reset DEFS.CON? <Y/N> ==>Y")
        self.assertTrue(rows[7].startswith("Reseting DEFS.CON"), rows[7])
        self.assertEqual(rows[3].rstrip(), "Reset GAME.CON? <Y/N> ==>N")
        self.assertEqual(sorted(os.listdir(self.tmp)), ["defs.con"])
        self.assert_modes_back(s)


if __name__ == "__main__":
    unittest.main()
