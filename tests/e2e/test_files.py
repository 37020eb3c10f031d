"""Files that are not what a save expects, end to end: devices, FIFOs and sockets behind the
names, the temporary file of a save killed outright, a folder that refuses new files, and
the folder flushed after each rename. Both programs, in tmux at 80 x 25, on real files."""

import os
import re
import shutil
import socket
import stat
import tempfile
import unittest

import harness

REPORT = r"Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\."
USER_CON_FIGURES = (37563, "DBDE1E55")      # pelmora's, from the factory values
STOCK_USER_CON_FIGURES = (37016, "6C914298")  # restock's
FAREWELL = "Exiting Pelmora Version 2.0 by Tobrenik"


def is_temporary(name):
    return ".tmp-" in name


class FilesTest(harness.E2ETestCase):

    def path(self, name, folder=None):
        return os.path.join(folder or self.tmp, name)

    def make_device(self, name, folder=None):
        """A character device like /dev/null (1, 3) in the folder; skips where mknod is
        not allowed."""
        path = self.path(name, folder)
        try:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except OSError as e:
            self.skipTest("cannot make a device here: %s" % e)
        return path

    def start_editor(self, cwd=None, prefix=()):
        s = self.start("pelmora", cwd=cwd, prefix=prefix)
        s.wait_for_text("Exit Pelmora", row=11)
        s.wait_stable(quiet=0.2)
        return s

    def leave_saving(self, s):
        s.press("Escape")
        s.wait_for_text("Are You Sure? <Y/N>", row=3)
        s.send_keys("y")
        s.wait_for_text("Save all changes? <Y/N>", row=3)
        s.send_keys("y")

    def assertReportShown(self, s, number):
        s.wait_for(lambda t: re.search(REPORT % number, t.screen_text()) is not None,
                   what="the report of error %d" % number)

    def assertStillDevice(self, path):
        self.assertTrue(stat.S_ISCHR(os.lstat(path).st_mode), "%s is no device now" % path)

    # --- item: only regular files are replaced

    def test_a_save_never_replaces_what_is_not_a_regular_file(self):
        # user.con as a link to a device, a FIFO, a socket: refused with 5 before anything
        # is written; the values file after it is never written either.
        def device_link(folder):
            os.symlink(self.make_device("mynull", folder), self.path("user.con", folder))
            return self.path("mynull", folder)

        def fifo(folder):
            os.mkfifo(self.path("user.con", folder))
            return self.path("user.con", folder)

        def unix_socket(folder):
            listener = socket.socket(socket.AF_UNIX)
            self.addCleanup(listener.close)
            listener.bind(self.path("user.con", folder))
            return self.path("user.con", folder)

        for case, make in [("device", device_link), ("fifo", fifo), ("socket", unix_socket)]:
            with self.subTest(case):
                folder = self.path(case)
                os.mkdir(folder)
                self.copy_values_file(folder)
                target = make(folder)
                before = sorted(os.listdir(folder))
                s = self.start_editor(cwd=folder)
                self.leave_saving(s)
                self.assertEqual(s.wait_exit(), 5)
                self.assertReportShown(s, 5)
                self.assertEqual(sorted(os.listdir(folder)), before)
                mode = os.lstat(target).st_mode
                self.assertFalse(stat.S_ISREG(mode), "%s replaced" % target)
                self.assertBytesEqual(harness.read_bytes(self.path("pelmora.val", folder)),
                                      harness.read_bytes(self.values_file), "values file")

    def test_a_values_file_turned_device_is_not_replaced(self):
        self.copy_values_file()
        device = self.make_device("mynull")
        s = self.start_editor()
        values = self.path("pelmora.val")
        os.remove(values)
        os.symlink(device, values)
        self.leave_saving(s)
        self.assertEqual(s.wait_exit(), 5)
        self.assertReportShown(s, 5)
        self.assertFileFigures(self.path("user.con"), *USER_CON_FIGURES)
        self.assertStillDevice(device)
        self.assertEqual(sorted(os.listdir(self.tmp)), ["mynull", "pelmora.val", "user.con"])

    def test_restock_refuses_a_device_at_the_first_dot(self):
        device = self.make_device("mynull")
        os.symlink(device, self.path("USER.CON"))
        s = self.start("restock")
        s.wait_for_text("Reset USER.CON?", row=1)
        s.send_keys("y")
        self.assertEqual(s.wait_exit(timeout=20), 5)
        s.wait_for(lambda t: re.fullmatch("Reseting USER.CON." + REPORT % 5,
                                          t.screen()[1].rstrip()) is not None,
                   what="the report after the first dot")
        self.assertStillDevice(device)
        self.assertEqual(sorted(os.listdir(self.tmp)), ["USER.CON", "mynull"])

    # --- item: reading never waits on a FIFO

    def test_a_values_file_that_is_no_regular_file_is_refused_at_once(self):
        def fifo(path):
            os.mkfifo(path)

        def device(path):
            os.symlink(self.make_device("mynull", os.path.dirname(path)), path)

        for case, make in [("fifo", fifo), ("device", device)]:
            with self.subTest(case):
                folder = self.path(case)
                os.mkdir(folder)
                make(self.path("pelmora.val", folder))
                s = self.start("pelmora", cwd=folder)
                self.assertEqual(s.wait_exit(), 5)
                rows = s.wait_for_rows(
                    lambda r: re.fullmatch(REPORT % 5, r[0].rstrip()) is not None,
                    what="the report on the first row")
                self.assertEqual("".join(rows[1:]).strip(), "")

    def test_current_files_on_a_fifo_ends_with_5_instead_of_waiting(self):
        self.copy_values_file()
        s = self.start_editor()
        values = self.path("pelmora.val")
        os.remove(values)
        os.mkfifo(values)
        s.press(*["Down"] * 4)
        s.wait_stable(quiet=0.2)
        s.send_keys("Enter")  # Current Files
        self.assertEqual(s.wait_exit(), 5)
        self.assertReportShown(s, 5)
        self.assertTrue(stat.S_ISFIFO(os.lstat(values).st_mode))

    # --- item: temporary files of a killed save

    def test_the_temporary_file_of_a_killed_save_goes_with_the_next_save(self):
        old = b"old user.con\r\n"
        with open(self.path("user.con"), "wb") as f:
            f.write(old)
        hold = self.hold("fsync")
        s = self.start("restock", prefix=hold.prefix)
        s.wait_for_text("Reset USER.CON?", row=1)
        s.send_keys("y")
        hold.wait_held(s)  # the temporary file is complete, not yet renamed
        os.kill(hold.pid(s), 9)
        s.wait_exit(timeout=20)
        left = [n for n in os.listdir(self.tmp) if is_temporary(n)]
        self.assertEqual(len(left), 1, os.listdir(self.tmp))
        self.assertEqual(harness.read_bytes(self.path("user.con")), old)

        s = self.start("restock")
        s.wait_for_text("Reset USER.CON?", row=1)
        s.send_text("ynn")
        self.assertEqual(s.wait_exit(timeout=30), 0)
        self.assertEqual(os.listdir(self.tmp), ["user.con"])
        self.assertFileFigures(self.path("user.con"), *STOCK_USER_CON_FIGURES)

    # --- item: a folder that refuses new files

    def test_a_folder_refusing_new_files_gets_its_writable_files_rewritten_in_place(self):
        # A game folder owned by another user, its two files made writable for the player
        # (nobody): pelmora and restock rewrite them where they are.
        game = self.path("game")
        os.mkdir(game, 0o755)
        self.copy_values_file(game)
        with open(self.path("user.con", game), "wb") as f:
            f.write(b"x" * 50000)  # longer than the new one: nothing of it may stay
        for name in ("pelmora.val", "user.con"):
            os.chmod(self.path(name, game), 0o666)
        inode = os.stat(self.path("user.con", game)).st_ino

        s = self.start_editor(cwd=game, prefix=self.UNPRIVILEGED)
        self.leave_saving(s)
        s.wait_for_text(FAREWELL, row=1)
        self.assertEqual(s.wait_exit(), 0)
        self.assertFileFigures(self.path("user.con", game), *USER_CON_FIGURES)
        self.assertEqual(os.stat(self.path("user.con", game)).st_ino, inode)
        self.assertBytesEqual(harness.read_bytes(self.path("pelmora.val", game)),
                              harness.read_bytes(self.values_file), "values file")
        self.assertEqual(sorted(os.listdir(game)), ["pelmora.val", "user.con"])

        s = self.start("restock", cwd=game, prefix=self.UNPRIVILEGED)
        s.wait_for_text("Reset USER.CON?", row=1)
        s.send_text("yyn")
        self.assertEqual(s.wait_exit(timeout=30), 5)
        # user.con is rewritten in place; game.con is new and the folder refuses it.
        self.assertFileFigures(self.path("user.con", game), *STOCK_USER_CON_FIGURES)
        s.wait_for(lambda t: re.fullmatch("Reseting GAME.CON." + REPORT % 5,
                                          t.screen()[4].rstrip()) is not None,
                   what="game.con refused at its first dot")
        self.assertEqual(sorted(os.listdir(game)), ["pelmora.val", "user.con"])

    # --- item: the folder is flushed after each rename

    def test_each_rename_is_followed_by_a_flush_of_its_folder(self):
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is not installed")
        logs = tempfile.mkdtemp(prefix="pelmora-e2e-log-")
        self.addCleanup(shutil.rmtree, logs, True)
        log = os.path.join(logs, "trace.log")
        s = self.start("restock", prefix=[strace, "-qq", "-o", log, "-e",
                                          "trace=rename,renameat,renameat2,open,openat,fsync"])
        s.wait_for_text("Reset USER.CON?", row=1)
        s.send_text("yyy")
        self.assertEqual(s.wait_exit(timeout=30), 0)
        with open(log) as f:
            calls = [" ".join(line.split()) for line in f]
        renames = [i for i, c in enumerate(calls) if c.startswith("rename")]
        self.assertEqual(len(renames), 3, "\n".join(calls))
        for i in renames:
            m = re.match(r'openat\(AT_FDCWD, "\.", O_RDONLY\|[^)]*O_DIRECTORY[^)]*\) = (\d+)$',
                         calls[i + 1])
            self.assertIsNotNone(m, "after %s: %s" % (calls[i], calls[i + 1]))
            self.assertEqual(calls[i + 2], "fsync(%s) = 0" % m.group(1),
                             "after %s" % calls[i + 1])


if __name__ == "__main__":
    unittest.main()
