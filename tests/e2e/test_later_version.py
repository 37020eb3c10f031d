"""Both programs in a folder of a later game version than 1.3d: they refuse before the
terminal is touched, say why on standard error and change nothing; in a 1.3d folder they go
on as before.

The Atomic Edition's scripts are read at test time from $PELMORA_ATOMIC_CON_DIR, 1.3d's from
$PELMORA_STOCK_CON_DIR (both set by ctest); DUKE3D.GRP files are made here.
"""

import os
import shutil
import struct
import tempfile
import unittest

import harness
import test_editor

# Records `stty -g` before and after the program (into files outside the folder under test)
# and ends with the program's exit code. $1 before, $2 after, $3 the program.
STTY_WRAPPER = 'stty -g > "$1"; "$3"; rc=$?; stty -g > "$2"; exit $rc'

SCRIPTS = ["USER.CON", "GAME.CON", "DEFS.CON"]


def con_dir(variable):
    folder = os.environ.get(variable)
    if not folder:
        raise RuntimeError("%s is not set: run through ctest" % variable)
    return folder


def atomic(name):
    return harness.read_bytes(os.path.join(con_dir("PELMORA_ATOMIC_CON_DIR"), name))


def stock(name):
    return harness.read_bytes(os.path.join(con_dir("PELMORA_STOCK_CON_DIR"), name))


def grp_image(entries):
    """A GRP file holding `entries` [(name, data)]: signature, count, directory, data."""
    image = b"KenSilverman" + struct.pack("<I", len(entries))
    for name, data in entries:
        image += name.encode().ljust(12, b"\0") + struct.pack("<I", len(data))
    return image + b"".join(data for _, data in entries)


def refusal(program, found):
    return [
        "%s: not writing here: %s belongs to a later version of the game than 1.3d (it names "
        "BOSS4, the episode-4 boss)." % (program, found),
        "%s writes the scripts of 1.3d, and they would stop this game from starting. Nothing "
        "was changed." % program,
    ]


def wrapped(lines):
    """What `lines` look like on an 80-column screen, one row per line, blanks stripped."""
    rows = []
    for line in lines:
        rows += [line[i:i + harness.WIDTH].rstrip()
                 for i in range(0, len(line), harness.WIDTH)]
    return rows


class LaterVersionTestCase(harness.E2ETestCase):

    def put(self, name, data):
        with open(os.path.join(self.tmp, name), "wb") as f:
            f.write(data)

    def snapshot(self):
        """Every entry of the folder: name, bytes, mode and modification time."""
        found = {}
        for name in os.listdir(self.tmp):
            path = os.path.join(self.tmp, name)
            st = os.lstat(path)
            found[name] = (harness.read_bytes(path), st.st_mode, st.st_mtime_ns)
        return found

    def assertRefused(self, program, found):
        """Runs `program` in the folder as it stands: it ends with exit code 1 and the
        message, draws nothing, leaves the folder byte for byte and the terminal settings
        as they were."""
        before = self.snapshot()
        records = tempfile.mkdtemp(prefix="pelmora-stty-")
        self.addCleanup(shutil.rmtree, records)
        stty_before = os.path.join(records, "before")
        stty_after = os.path.join(records, "after")
        s = self.start(program, prefix=["sh", "-c", STTY_WRAPPER, "sh", stty_before,
                                        stty_after])
        self.assertEqual(s.wait_exit(), 1)
        rows = [r.rstrip() for r in s.screen()]
        while rows and not rows[-1]:
            rows.pop()
        self.assertEqual(rows, wrapped(refusal(program, found)), "the screen")
        self.assertEqual(self.snapshot(), before, "the folder changed")
        with open(stty_before) as b, open(stty_after) as a:
            self.assertEqual(a.read(), b.read(), "stty -g differs")


class EditorRefusesTest(LaterVersionTestCase):

    def setUp(self):
        super().setUp()
        self.copy_values_file()

    def test_atomic_user_con_loose(self):
        for name in ["USER.CON", "user.con"]:
            with self.subTest(name=name):
                self.put(name, atomic("USER.CON"))
                self.assertRefused("pelmora", name)
                os.remove(os.path.join(self.tmp, name))

    def test_grp_holding_the_atomic_game_con(self):
        self.put("DUKE3D.GRP", grp_image([("TILES000.ART", b"\0" * 5000),
                                          ("GAME.CON", atomic("GAME.CON"))]))
        self.assertRefused("pelmora", "GAME.CON inside DUKE3D.GRP")


class RestockRefusesTest(LaterVersionTestCase):

    def test_atomic_game_con_beside_13d_user_and_defs(self):
        self.put("USER.CON", stock("USER.CON"))
        self.put("GAME.CON", atomic("GAME.CON"))
        self.put("DEFS.CON", stock("DEFS.CON"))
        self.assertRefused("restock", "GAME.CON")


class NotRefusedTest(LaterVersionTestCase):

    def answer_no_three_times(self, **kw):
        before = self.snapshot()
        s = self.start("restock", **kw)
        s.wait_for_text("Reset USER.CON? <Y/N>", row=1)
        for row, letter in [(4, "GAME"), (7, "DEFS")]:
            s.send_keys("n")
            s.wait_for_text("Reset %s.CON? <Y/N>" % letter, row=row)
        s.send_keys("n")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(self.snapshot(), before)

    def test_restock_in_a_13d_folder_with_its_grp(self):
        for name in SCRIPTS:
            self.put(name, stock(name))
        self.put("DUKE3D.GRP", grp_image([(name, stock(name)) for name in SCRIPTS]))
        self.answer_no_three_times()

    def test_restock_where_the_atomic_user_con_cannot_be_read(self):
        self.put("USER.CON", atomic("USER.CON"))
        os.chmod(os.path.join(self.tmp, "USER.CON"), 0)
        self.make_accessible_to_nobody()
        self.answer_no_three_times(prefix=self.UNPRIVILEGED)

    def test_pelmora_starts_again_where_it_saved(self):
        # Its own user.con, and 1.3d's GAME.CON and DEFS.CON loose.
        for name in SCRIPTS[1:]:
            self.put(name, stock(name))
        self.copy_values_file()
        for _ in range(2):
            s = self.start("pelmora")
            s.wait_for_text("Exit Pelmora", row=11)
            s.press("Escape")
            s.wait_for_text("Are You Sure? <Y/N>", row=3)
            s.send_keys("y")
            s.wait_for_text("Save all changes? <Y/N>", row=3)
            s.send_keys("y")
            s.wait_for_text(test_editor.FAREWELL, row=1)
            self.assertEqual(s.wait_exit(), 0)
            self.assertTrue(os.path.isfile(os.path.join(self.tmp, "user.con")))


if __name__ == "__main__":
    unittest.main()
