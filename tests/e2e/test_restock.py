"""restock end to end: the real program in tmux at 80 x 25, in a temporary folder."""

import os
import re
import signal
import subprocess
import unittest

import harness

QUESTIONS = ["Reset USER.CON? <Y/N> ==> ", "Reset GAME.CON? <Y/N> ==> ",
             "Reset DEFS.CON? <Y/N> ==> "]
QUESTION_ROWS = [1, 4, 7]
DONE = {
    1: "Reseting USER.CON" + "." * 11 + " Done.",
    2: "Reseting GAME.CON" + "." * 14 + " Done.",
    3: "Reseting DEFS.CON" + "." * 9 + " Done.",
}
REFUSED = {1: "USER.CON not reset.", 2: "GAME.CON not reset.", 3: "DEFS.CON not reset."}
# name: (size, CRC-32) of the stock file as written
FIGURES = {
    "user.con": (37016, "6C914298"),
    "game.con": (99695, "6FB3298F"),
    "defs.con": (28949, "E1AA2AEA"),
}
REPORT = r"Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\."


def answered(job, letter):
    """Question `job` (1-3) with its answer over the closing blank in column 26."""
    return QUESTIONS[job - 1][:25] + letter


def expected_screen(answers):
    """The 25 rows after the three answers (a string of Y and N)."""
    rows = [""] * 25
    for job, letter in enumerate(answers, start=1):
        row = QUESTION_ROWS[job - 1]
        rows[row - 1] = answered(job, letter)
        rows[row] = DONE[job] if letter == "Y" else REFUSED[job]
    return [r.ljust(80) for r in rows]


class RestockTest(harness.E2ETestCase):

    def start_restock(self, **kw):
        s = self.start("restock", **kw)
        s.wait_for_text(QUESTIONS[0].rstrip(), row=1)
        return s

    def path(self, name):
        return os.path.join(self.tmp, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def assertStockFile(self, name, on_disk=None):
        size, crc = FIGURES[name]
        self.assertFileFigures(self.path(on_disk or name), size, crc)

    def assertFinished(self, s, answers):
        self.assertEqual(s.wait_exit(timeout=30), 0)
        self.assertEqual(s.screen(), expected_screen(answers))
        self.assertEqual(s.cursor()[:2], (1, 9))

    def test_three_yes_typed_at_once(self):
        s = self.start_restock()
        # Typed in one go: the second and third answers wait while the files are written.
        s.send_text("yyy")
        self.assertFinished(s, "YYY")
        for name in FIGURES:
            self.assertStockFile(name)
        self.assertEqual(sorted(os.listdir(self.tmp)), sorted(FIGURES))
        # No colours set: every cell in the terminal's own default colours.
        self.assertEqual({cell for row in s.colors() for cell in row}, {(None, None)})

    def test_three_no_write_nothing(self):
        s = self.start_restock()
        for job, key in enumerate(["n", "N", "n"], start=1):
            s.wait_for_text(QUESTIONS[job - 1].rstrip(), row=QUESTION_ROWS[job - 1])
            s.send_keys(key)
        self.assertFinished(s, "NNN")
        self.assertEqual(os.listdir(self.tmp), [])

    def test_other_keys_are_ignored_and_leave_the_cursor_on_column_26(self):
        s = self.start_restock()
        s.wait_stable(quiet=0.2)
        # Before any key the cursor stands after the question's closing blank.
        self.assertEqual(s.cursor(), harness.Cursor(27, 1, True))
        question_row = QUESTIONS[0].ljust(80)
        for i, key in enumerate(["Enter", "Escape", "5", "0", "a", "Up", "Space", "F1",
                                 "BSpace", "z"]):
            s.send_keys(key)
            if i == 0:
                # The first key moves the cursor back one column: wait for that, however
                # slow the machine, before looking for anything else.
                s.wait_for(lambda t: t.cursor()[:2] == (26, 1), timeout=10,
                           what="the cursor on column 26")
            rows = s.wait_stable(quiet=0.25)
            self.assertEqual(rows[0], question_row, "after %s" % key)
            self.assertEqual(rows[1].strip(), "", "after %s" % key)
            self.assertEqual(s.cursor()[:2], (26, 1), "after %s" % key)
        s.send_keys("Y")
        s.wait_for_text(DONE[1], row=2, timeout=20)
        s.send_text("NN")
        self.assertFinished(s, "YNN")
        self.assertStockFile("user.con")

    def test_extended_keys_answer_by_their_scan_code(self):
        # Shift+F6 is 0, 89 ("Y"); Alt+2 is 0, 121 ("y"); Alt+F7 is 0, 110 ("n").
        s = self.start_restock()
        for job, key in enumerate(["S-F6", "M-2", "M-F7"], start=1):
            s.wait_for_text(QUESTIONS[job - 1].rstrip(), row=QUESTION_ROWS[job - 1],
                            timeout=20)
            s.send_keys(key)
        self.assertFinished(s, "YYN")
        self.assertStockFile("user.con")
        self.assertStockFile("game.con")
        self.assertFalse(os.path.exists(self.path("defs.con")))

    def test_upper_case_files_are_the_ones_replaced(self):
        # One old file longer than the stock text: a yes leaves nothing of it behind.
        old = {"USER.CON": b"x" * 50000, "GAME.CON": b"old game\r\n", "DEFS.CON": b""}
        for name, data in old.items():
            self.write(name, data)
        s = self.start_restock()
        s.send_text("yyy")
        self.assertFinished(s, "YYY")
        self.assertEqual(sorted(os.listdir(self.tmp)), sorted(old))
        for name in FIGURES:
            self.assertStockFile(name, on_disk=name.upper())

    def test_access_denied_ends_at_the_first_dot(self):
        old = b"old user.con\r\n"
        # Run as nobody, a read-only file is refused although the tests run as root.
        os.chmod(self.tmp, 0o755)

        def read_only_file(folder):
            os.chmod(folder, 0o777)
            with open(os.path.join(folder, "user.con"), "wb") as f:
                f.write(old)
            os.chmod(os.path.join(folder, "user.con"), 0o444)
            return self.UNPRIVILEGED

        def directory_in_the_way(folder):
            os.mkdir(os.path.join(folder, "user.con"))
            return []

        for case, setup in [("read-only", read_only_file), ("directory", directory_in_the_way)]:
            with self.subTest(case):
                folder = self.path(case)
                os.mkdir(folder)
                s = self.start_restock(cwd=folder, prefix=setup(folder))
                s.send_keys("y")
                self.assertEqual(s.wait_exit(timeout=20), 5)
                report = re.compile("^" + re.escape("Reseting USER.CON.") + REPORT % 5 + "$")
                rows = s.wait_for_rows(lambda r: report.match(r[1].rstrip()) is not None,
                                       what="the report after the first dot")
                self.assertEqual(rows[0].rstrip(), answered(1, "Y"))
                # No further question.
                self.assertEqual([r.strip() for r in rows[2:]], [""] * 23)
                self.assertEqual(os.listdir(folder), ["user.con"])
                target = os.path.join(folder, "user.con")
                if case == "directory":
                    self.assertEqual(os.listdir(target), [])
                else:
                    self.assertEqual(harness.read_bytes(target), old)

    def test_full_disk_while_writing_game_con(self):
        folder = self.path("small")
        os.mkdir(folder)
        # 64 KiB: user.con (10 pages) and the old game.con fit, the new game.con does not.
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder],
                           capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            self.skipTest("cannot mount a small tmpfs here: %s" % r.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", folder], capture_output=True,
                        timeout=30)
        old_game = b"old game.con\r\n" * 10
        with open(os.path.join(folder, "game.con"), "wb") as f:
            f.write(old_game)
        s = self.start_restock(cwd=folder)
        s.send_keys("y")
        s.wait_for_text(DONE[1], row=2, timeout=20)
        s.send_keys("y")
        self.assertEqual(s.wait_exit(timeout=20), 101)
        report = re.compile("^" + re.escape("Reseting GAME.CON") + r"\.{2,13}" + REPORT % 101
                            + "$")
        rows = s.wait_for_rows(lambda r: report.match(r[4].rstrip()) is not None,
                               what="the report on row 5")
        self.assertEqual([r.strip() for r in rows[5:]], [""] * 20)
        self.assertFileFigures(os.path.join(folder, "user.con"), *FIGURES["user.con"])
        self.assertEqual(harness.read_bytes(os.path.join(folder, "game.con")), old_game)
        self.assertEqual(sorted(os.listdir(folder)), ["game.con", "user.con"])

    def wait_row(self, s, row, text, timeout=15):
        """Waits until row `row` (1-based) holds exactly `text`."""
        s.wait_for(lambda t: t.screen()[row - 1].rstrip() == text, timeout=timeout,
                   what="row %d to be %r" % (row, text))

    def test_dots_show_while_the_file_is_written(self):
        # Held where the new file is made (its permission bits set from the old file), where
        # it is flushed to disk and where its folder is flushed after the rename: the first
        # dot shows before the file is ready, one per piece while it is written, and the
        # old file is replaced only at the end.
        old = b"old user.con\r\n"
        self.write("user.con", old)
        hold = self.hold("fchmod,fsync")
        s = self.start_restock(prefix=hold.prefix)
        s.send_keys("y")
        hold.wait_held(s)
        self.wait_row(s, 2, "Reseting USER.CON.")
        self.assertEqual(harness.read_bytes(self.path("user.con")), old)
        hold.release(s)
        hold.wait_held(s)
        self.wait_row(s, 2, "Reseting USER.CON" + "." * 10)  # 2 + the 8 sections
        self.assertEqual(harness.read_bytes(self.path("user.con")), old)
        hold.release(s)
        hold.wait_held(s)  # the folder's flush: the new file is in place, its dot to come
        self.assertStockFile("user.con")
        self.assertEqual(s.screen()[1].rstrip(), "Reseting USER.CON" + "." * 10)
        hold.release(s)
        self.wait_row(s, 2, DONE[1])
        s.send_text("nn")
        self.assertFinished(s, "YNN")
        self.assertEqual(os.listdir(self.tmp), ["user.con"])

    def test_break_key_while_a_file_is_written(self):
        old_game = b"old game.con\r\n"
        self.write("game.con", old_game)
        hold = self.hold("fchmod")
        s = self.start_restock(prefix=hold.prefix)
        s.send_keys("y")
        s.wait_for_text(QUESTIONS[1].rstrip(), row=4, timeout=20)
        s.send_keys("y")
        # Held while game.con is being made: the break is acted on at the next dot.
        hold.wait_held(s)
        self.wait_row(s, 5, "Reseting GAME.CON.")
        s.send_keys("C-c")
        hold.release(s)
        self.assertEqual(s.wait_exit(timeout=20), 255)
        rows = s.wait_for_rows(lambda r: r[4].rstrip() == "Reseting GAME.CON.^C",
                               what="the ^C after the first dot")
        self.assertEqual([r.strip() for r in rows[5:]], [""] * 20)
        self.assertStockFile("user.con")
        self.assertEqual(harness.read_bytes(self.path("game.con")), old_game)
        self.assertEqual(sorted(os.listdir(self.tmp)), ["game.con", "user.con"])

    def test_a_quit_while_a_file_is_written_leaves_the_old_file_and_no_temporary(self):
        old = b"old user.con\r\n"
        self.write("user.con", old)
        hold = self.hold("fchmod")
        # No core dump in the folder, whatever the machine's limit.
        s = self.start_restock(prefix=["prlimit", "--core=0"] + hold.prefix)
        s.send_keys("y")
        hold.wait_held(s)  # the temporary file is made
        self.assertEqual(len(os.listdir(self.tmp)), 2)
        os.kill(hold.pid(s), signal.SIGQUIT)
        hold.release(s)
        self.assertEqual(s.wait_exit(timeout=20), -signal.SIGQUIT)
        self.assertEqual(os.listdir(self.tmp), ["user.con"])
        self.assertEqual(harness.read_bytes(self.path("user.con")), old)

    def test_break_key_at_the_second_question(self):
        old_game = b"old game.con\r\n"
        self.write("game.con", old_game)
        s = self.start_restock()
        s.send_keys("y")
        s.wait_for_text(QUESTIONS[1].rstrip(), row=4, timeout=20)
        s.wait_stable(quiet=0.2)
        s.send_keys("C-c")
        self.assertEqual(s.wait_exit(), 255)
        rows = s.wait_for_rows(lambda r: r[3].rstrip() == QUESTIONS[1] + "^C",
                               what="^C after the second question")
        self.assertEqual([r.strip() for r in rows[4:]], [""] * 21)
        self.assertStockFile("user.con")
        self.assertEqual(harness.read_bytes(self.path("game.con")), old_game)
        self.assertEqual(sorted(os.listdir(self.tmp)), ["game.con", "user.con"])


if __name__ == "__main__":
    unittest.main()
