"""Both programs in a folder of a later game version than 1.3d (the Atomic Edition, or a
port running its DUKE3D.GRP): pelmora edits the game's own USER.CON and restock gives back
the GRP's own scripts; a folder that cannot be served is refused before the terminal is
touched, with the reason on standard error and nothing changed; a 1.3d folder goes on as
before, and so does one holding only files that claim absurd sizes.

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
import test_restock
import test_value_editing

# Records `stty -g` before and after the program (into files outside the folder under test)
# and its standard error, and ends with the program's exit code. $1 before, $2 after, $3 its
# standard error, $4 the program.
STTY_WRAPPER = 'stty -g > "$1"; "$4" 2> "$3"; rc=$?; stty -g > "$2"; exit $rc'

SCRIPTS = ["USER.CON", "GAME.CON", "DEFS.CON"]
LABEL_COLUMN, LABEL_ROW = 20, 24

ENEMY_ITEMS = ["Trooper", "Pig Cop", "Pig Cop Armor 1", "Pig Cop Armor 2", "Recon Car",
               "Octabrain", "Regular Turret", "Rotating Turret", "Sentry Drone",
               "Lizard Enforcer", "Shark", "Fat Commander", "Mini Boss", "Episode 1 Boss",
               "Episode 2 Boss", "Episode 3 Boss", "Protector Drone", "Episode 4 Boss"]

# Fields of pelmora.val: offset of the length byte, width.
ATOMIC_HEALTH = (4, 3)
REGULAR_HEALTH = (0, 3)
MEDKIT = (16, 3)
WEAPON_FREEZER = (153, 4)
RADIUS_SHRINKER = (175, 5)
RADIUS_TRIPBOMB = (181, 5)
EXPANDER_MAX_AMMO = (271, 3)
EXPANDER_BOX_AMMO = (275, 3)
EXPANDER_STRENGTH = (279, 4)
PROTECTOR_DRONE = (284, 4)
EPISODE4_BOSS = (289, 5)
EXTENDED_SIZE = 295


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


def atomic_grp(names=SCRIPTS):
    """The game's resource file with the Atomic Edition's scripts `names` among other
    entries, as the game keeps them."""
    return grp_image([("TILES000.ART", b"\x11" * 5000)]
                     + [(name, atomic(name)) for name in names]
                     + [("GAME.RTS", b"\x22" * 700)])


def field(data, place):
    """The value of a values-file field: its first L characters."""
    offset, width = place
    return data[offset + 1:offset + 1 + min(data[offset], width)]


def put_field(data, place, text):
    """`data` with the field at `place` holding `text` whole (its length byte the text's)."""
    offset, _ = place
    return data[:offset] + bytes([len(text)]) + text + data[offset + 1 + len(text):]


def line_of(text, start):
    """The 1-based number of the line of `text` that begins with `start`."""
    lines = text.split(b"\n")
    return next(i + 1 for i, line in enumerate(lines) if line.startswith(start))


def with_value(text, define, old, new):
    """`text` with the one line `define <blanks> old` holding `new` instead."""
    lines = text.split(b"\n")
    hits = [i for i, line in enumerate(lines)
            if line.split()[:2] == [b"define", define] and line.split()[2] == old]
    assert len(hits) == 1, (define, hits)
    line = lines[hits[0]]
    at = line.index(old, len(b"define ") + len(define))
    lines[hits[0]] = line[:at] + new + line[at + len(old):]
    return b"\n".join(lines)


def refusal(program, reason):
    return "%s: %s\n%s: nothing was changed.\n" % (program, reason, program)


class LaterVersionTestCase(test_editor.EditorTestCase):

    def put(self, name, data):
        with open(os.path.join(self.tmp, name), "wb") as f:
            f.write(data)

    def path(self, name):
        return os.path.join(self.tmp, name)

    def snapshot(self):
        """Every entry of the folder: name, bytes, mode and modification time."""
        found = {}
        for name in os.listdir(self.tmp):
            path = self.path(name)
            st = os.lstat(path)
            found[name] = (harness.read_bytes(path), st.st_mode, st.st_mtime_ns)
        return found

    def extended_factory(self, changes=()):
        """The values file the editor keeps for the Atomic Edition's own values: the factory
        record with the game's stock where it differs from 1.3d's (freezer strength 20,
        shrinker radius 680, tripbomb radius 3880, each blank-padded as the factory texts
        are), then the five later values; `changes` {place: text} on top."""
        data = self.factory()
        for place, text in [(WEAPON_FREEZER, b"20  "), (RADIUS_SHRINKER, b"680  "),
                            (RADIUS_TRIPBOMB, b"3880 ")]:
            data = put_field(data, place, text)
        data += bytes(EXTENDED_SIZE - len(data))
        for place, text in [(EXPANDER_MAX_AMMO, b"50 "), (EXPANDER_BOX_AMMO, b"20 "),
                            (EXPANDER_STRENGTH, b"15  "), (PROTECTOR_DRONE, b"300 "),
                            (EPISODE4_BOSS, b"6000 ")]:
            data = put_field(data, place, text)
        for place, text in dict(changes).items():
            data = put_field(data, place, text)
        return data

    # pelmora's menus

    def start_pelmora(self, label):
        """pelmora at its main menu, the line naming the scripts (`label`, or no line)."""
        s = self.start("pelmora")
        s.wait_for_text("Exit Pelmora", row=11)
        s.wait_for(lambda x: self.highlighted(x) == 1, what="Player Info highlighted")
        rows = s.wait_stable()
        self.assertEqual(rows[LABEL_ROW - 1][17:].rstrip(),
                         " " * (LABEL_COLUMN - 18) + label if label else "",
                         "the line naming the scripts")
        return s

    def main_entry(self, s, entry, shows):
        """From the main menu as it stands: opens `entry` (1-9), waits for `shows`."""
        s.wait_for(lambda x: self.highlighted(x) is not None, what="the main menu")
        moves = entry - self.highlighted(s)
        s.press(*(["Down"] * moves if moves > 0 else ["Up"] * -moves))
        self.wait_highlight(s, entry)
        s.send_keys("Enter")
        return s.wait_for_text(shows)

    def pick(self, s, moves, shows=None):
        """`moves` entries down (up when negative) in the open menu, then Enter."""
        s.press(*(["Down"] * moves if moves > 0 else ["Up"] * -moves) + ["Enter"])
        if shows:
            return s.wait_for_text(shows)
        return None

    def back_to_main_menu(self, s, escapes, gone):
        s.press(*["Escape"] * escapes)
        s.wait_for(lambda x: gone not in x.screen_text(), what="%r gone" % gone)
        s.wait_for(lambda x: self.highlighted(x) is not None, what="the main menu")

    def assertRefused(self, program, message):
        """Runs `program` in the folder as it stands: it ends with exit code 1 and exactly
        `message` on standard error, draws nothing, leaves the folder byte for byte and the
        terminal settings as they were."""
        before = self.snapshot()
        records = tempfile.mkdtemp(prefix="pelmora-stty-")
        self.addCleanup(shutil.rmtree, records)
        stty_before, stty_after, errors = (os.path.join(records, name)
                                           for name in ("before", "after", "errors"))
        s = self.start(program, prefix=["sh", "-c", STTY_WRAPPER, "sh", stty_before,
                                        stty_after, errors])
        self.assertEqual(s.wait_exit(), 1)
        self.assertEqual(harness.read_bytes(errors).decode("utf-8", "replace"), message)
        self.assertEqual([r.strip() for r in s.screen()], [""] * harness.HEIGHT,
                         "nothing on the screen")
        self.assertEqual(s.cursor()[:2], (1, 1))
        self.assertEqual(self.snapshot(), before, "the folder changed")
        with open(stty_before) as b, open(stty_after) as a:
            self.assertEqual(a.read(), b.read(), "stty -g differs")


class AtomicEditingTest(LaterVersionTestCase):
    """The Atomic Edition's folder as the game leaves it: the scripts inside DUKE3D.GRP and
    no values file."""

    def test_values_set_and_saved_without_a_values_file(self):
        grp = atomic_grp()
        self.put("DUKE3D.GRP", grp)
        s = self.start_pelmora("Atomic Edition scripts (DUKE3D.GRP)")

        # Current Setup shows the game's own values where 1.3d's differ.
        self.main_entry(s, 4, "General Settings")
        s.press("PageDown", "PageDown")
        rows = s.wait_for_text("Weapon Settings 1", row=3)
        self.assertEqual(test_editor.text_at(rows, 31, 18, 25), "  Shrinker Radius ==> 680")
        s.press("PageDown")
        rows = s.wait_for_text("Weapon Settings 2", row=3)
        self.assertEqual(test_editor.text_at(rows, 31, 21, 26), "    Freezer Power ==> 20  ")
        self.back_to_main_menu(s, 1, "Settings")
        # Current Files without a values file: the values the game reads now.
        rows = self.main_entry(s, 5, "General Settings")
        self.assertEqual(test_editor.text_at(rows, 31, 6, 25), "    Atomic Health ==> 200")
        self.back_to_main_menu(s, 1, "Settings")

        # Player Info, Max Atomic Health, 300 (the list's third entry).
        self.main_entry(s, 1, " Max Atomic Health ")
        self.pick(s, 1, "  900  ")
        self.pick(s, 2)
        self.back_to_main_menu(s, 1, " Max Atomic Health ")

        # Enemy Info: 18 items in a box from row 2 to row 21.
        self.main_entry(s, 3, " Episode 4 Boss ")
        rows = s.wait_stable()
        self.assertEqual(test_editor.text_at(rows, 21, 2, 21), "\u2554" + "\u2550" * 19 + "\u2557")
        self.assertEqual(test_editor.text_at(rows, 21, 21, 21), "\u255a" + "\u2550" * 19 + "\u255d")
        self.assertEqual([test_editor.text_at(rows, 22, 3 + i, 19) for i in range(18)],
                         [("  " + item).ljust(19) for item in ENEMY_ITEMS])
        # Episode 4 Boss (Up from the first), UDC (the list's last): above the 16 bits the
        # game keeps a boss in, refused with a tone; then 12345.
        self.pick(s, -1, "   UDC ")
        tones = test_value_editing.ValueEditingTest.count_tones(self, s)
        self.pick(s, -1, "Enter new value (0-99999)")
        s.press("4", "0", "0", "0", "0", "Enter")
        s.wait_for(lambda x: tones() >= 1, what="the tone for 40000")
        s.press(*["BSpace"] * 5)
        s.press("1", "2", "3", "4", "5", "Enter")
        s.wait_for(lambda x: "Enter new value" not in x.screen_text(), what="the UDC box gone")
        self.back_to_main_menu(s, 1, " Episode 4 Boss ")
        self.leave(s, save=True)
        self.assertEqual(tones(), 1)

        self.assertEqual(sorted(os.listdir(self.tmp)), ["DUKE3D.GRP", "pelmora.val", "user.con"])
        self.assertBytesEqual(harness.read_bytes(self.path("DUKE3D.GRP")), grp, "DUKE3D.GRP")
        # user.con is the GRP's USER.CON with the two defines' values changed, every other
        # byte as it was.
        written = harness.read_bytes(self.path("user.con"))
        game = atomic("USER.CON")
        differing = [(old, new) for old, new in zip(game.split(b"\n"), written.split(b"\n"))
                     if old != new]
        self.assertEqual(differing, [
            (b"define MAXPLAYERATOMICHEALTH    200     // doubles as maxarmor.",
             b"define MAXPLAYERATOMICHEALTH    300     // doubles as maxarmor."),
            (b"define BOSS4STRENGTH            6000",
             b"define BOSS4STRENGTH            12345"),
        ])
        expected = with_value(with_value(game, b"MAXPLAYERATOMICHEALTH", b"200", b"300"),
                              b"BOSS4STRENGTH", b"6000", b"12345")
        self.assertBytesEqual(written, expected, "user.con")
        # pelmora.val: the record and the later values after it, holding both.
        values = harness.read_bytes(self.path("pelmora.val"))
        self.assertEqual(len(values), EXTENDED_SIZE)
        self.assertEqual(field(values, ATOMIC_HEALTH), b"300")
        self.assertEqual(field(values, EPISODE4_BOSS), b"12345")
        self.assertEqual(field(values, WEAPON_FREEZER), b"20  ")
        self.assertBytesEqual(values, self.extended_factory({ATOMIC_HEALTH: b"300",
                                                             EPISODE4_BOSS: b"12345"}),
                              "pelmora.val")


class AtomicRestockTest(LaterVersionTestCase):

    def test_three_yes_write_the_grp_scripts(self):
        # The GRP names the files where none stands; a lower-case game.con keeps its name.
        grp = atomic_grp()
        self.put("DUKE3D.GRP", grp)
        self.put("game.con", b"old game.con\r\n")
        s = self.start("restock")
        s.wait_for_text(test_restock.QUESTIONS[0].rstrip(), row=1)
        s.send_text("yyy")
        self.assertEqual(s.wait_exit(timeout=30), 0)
        # The screen of 1.3d's folder, dot for dot.
        s.wait_for_rows(lambda r: r == test_restock.expected_screen("YYY"),
                        what="the screen after three yes")
        self.assertEqual(s.cursor()[:2], (1, 9))
        self.assertEqual(sorted(os.listdir(self.tmp)),
                         ["DEFS.CON", "DUKE3D.GRP", "USER.CON", "game.con"])
        for name, on_disk in [("USER.CON", "USER.CON"), ("GAME.CON", "game.con"),
                              ("DEFS.CON", "DEFS.CON")]:
            self.assertBytesEqual(harness.read_bytes(self.path(on_disk)), atomic(name), on_disk)
        self.assertBytesEqual(harness.read_bytes(self.path("DUKE3D.GRP")), grp, "DUKE3D.GRP")


class EditorServesTest(LaterVersionTestCase):

    def test_the_main_screen_names_the_scripts_only_in_a_later_folder(self):
        label = "Atomic Edition scripts (DUKE3D.GRP)"
        self.put("DUKE3D.GRP", atomic_grp())
        s = self.start_pelmora(label)
        rows, grid = s.screen(), s.colors()
        # In the screen's own colours, yellow on blue, as the blue around it.
        for col in range(LABEL_COLUMN - 2, 81):
            self.assertEqual(test_editor.look(rows, grid, col, LABEL_ROW),
                             test_editor.expect(rows, col, LABEL_ROW, (harness.ansi_from_dos(14),
                                                                      harness.ansi_from_dos(1))),
                             "column %d" % col)
        self.leave(s, save=False)
        # A 1.3d folder: no such line (start_pelmora looks).
        os.remove(self.path("DUKE3D.GRP"))
        self.copy_values_file()
        s = self.start_pelmora(None)
        self.leave(s, save=False)

    def test_a_players_own_user_con_keeps_its_text_its_name_and_its_line_ends(self):
        # The game's USER.CON as a player keeps it: CR LF, a comment line of their own and
        # another value of a define the editor does not write.
        own = with_value(atomic("USER.CON").replace(b"\n", b"\r\n"), b"RETRIEVEDISTANCE",
                         b"844", b"900")
        own = own.replace(b"define MAXPLAYERHEALTH ",
                          b"// my own settings\r\ndefine MAXPLAYERHEALTH ", 1)
        self.put("User.Con", own)
        self.put("DUKE3D.GRP", atomic_grp())
        s = self.start_pelmora("Atomic Edition scripts (User.Con)")
        # Player Info, Max Regular Health, 200.
        self.main_entry(s, 1, " Max Regular Health ")
        self.pick(s, 0, "  900  ")
        self.pick(s, 1)
        self.back_to_main_menu(s, 1, " Max Regular Health ")
        # Weapon Info, Weapon Strength, Expander (its last item), 500% of 15.
        self.main_entry(s, 2, " Weapon Strength ")
        self.pick(s, 2, " Expander ")
        self.pick(s, -1, " 5000% ")
        self.pick(s, 3)
        self.back_to_main_menu(s, 2, " Weapon Strength ")
        self.leave(s, save=True)

        self.assertEqual(sorted(os.listdir(self.tmp)), ["DUKE3D.GRP", "User.Con", "pelmora.val"])
        # Only the two values changed; the medkit, given as the health maximum, no longer
        # heals fully: it keeps the 100 the screen shows.
        expected = with_value(own, b"MAXPLAYERHEALTH", b"100", b"200")
        expected = with_value(expected, b"FIRSTAID_AMOUNT", b"MAXPLAYERHEALTH", b"100")
        expected = with_value(expected, b"GROWSPARK_WEAPON_STRENGTH", b"15", b"75")
        self.assertBytesEqual(harness.read_bytes(self.path("User.Con")), expected, "User.Con")
        values = harness.read_bytes(self.path("pelmora.val"))
        self.assertEqual(field(values, MEDKIT), b"100")
        self.assertEqual(field(values, EXPANDER_STRENGTH), b"75")
        self.assertBytesEqual(values, self.extended_factory({REGULAR_HEALTH: b"200",
                                                             EXPANDER_STRENGTH: b"75"}),
                              "pelmora.val")

    def test_the_factory_values_file_saved_unchanged_writes_the_games_user_con(self):
        grp = atomic_grp()
        self.put("DUKE3D.GRP", grp)
        self.copy_values_file()
        s = self.start_pelmora("Atomic Edition scripts (DUKE3D.GRP)")
        self.leave(s, save=True)
        self.assertEqual(sorted(os.listdir(self.tmp)), ["DUKE3D.GRP", "pelmora.val", "user.con"])
        self.assertBytesEqual(harness.read_bytes(self.path("user.con")), atomic("USER.CON"),
                              "user.con")
        # Every factory text that stands for 1.3d's stock took the game's own.
        self.assertBytesEqual(harness.read_bytes(self.path("pelmora.val")),
                              self.extended_factory(), "pelmora.val")
        self.assertBytesEqual(harness.read_bytes(self.path("DUKE3D.GRP")), grp, "DUKE3D.GRP")

    def test_reset_default_gives_the_games_own_stock(self):
        self.put("DUKE3D.GRP", atomic_grp())
        changed = self.extended_factory({ATOMIC_HEALTH: b"555", WEAPON_FREEZER: b"9999",
                                         EPISODE4_BOSS: b"7"})
        self.put("pelmora.val", changed)
        s = self.start_pelmora("Atomic Edition scripts (DUKE3D.GRP)")
        self.main_entry(s, 6, "Reset Default Values? <Y/N>")
        s.press("y")
        self.wait_question_gone(s, "Reset Default Values?")
        # On disk at once.
        s.wait_for(lambda _: harness.read_bytes(self.path("pelmora.val"))
                   == self.extended_factory(), what="the game's stock in pelmora.val")
        self.leave(s, save=True)
        self.assertBytesEqual(harness.read_bytes(self.path("user.con")), atomic("USER.CON"),
                              "user.con")

    def test_the_games_loose_user_con_alone_with_the_factory_values_file(self):
        # Without a GRP the loose USER.CON is the game's stock too; saved unchanged it stays
        # byte for byte under its own name.
        for name in ["USER.CON", "user.con"]:
            with self.subTest(name=name):
                self.put(name, atomic("USER.CON"))
                self.copy_values_file()
                s = self.start_pelmora("Atomic Edition scripts (%s)" % name)
                self.leave(s, save=True)
                self.assertEqual(sorted(os.listdir(self.tmp)), sorted([name, "pelmora.val"]))
                self.assertBytesEqual(harness.read_bytes(self.path(name)), atomic("USER.CON"),
                                      name)
                self.assertBytesEqual(harness.read_bytes(self.path("pelmora.val")),
                                      self.extended_factory(), "pelmora.val")
                for entry in os.listdir(self.tmp):
                    os.remove(self.path(entry))

    def test_a_loose_user_con_above_a_mebibyte_is_passed_over_for_the_grps(self):
        huge = atomic("USER.CON") + b"//" + b"x" * (1 << 20) + b"\n"
        self.put("USER.CON", huge)
        self.put("DUKE3D.GRP", atomic_grp())
        s = self.start_pelmora("Atomic Edition scripts (DUKE3D.GRP)")
        self.leave(s, save=True)
        # Written under the name that stands there, from the GRP's text.
        self.assertEqual(sorted(os.listdir(self.tmp)), ["DUKE3D.GRP", "USER.CON", "pelmora.val"])
        self.assertBytesEqual(harness.read_bytes(self.path("USER.CON")), atomic("USER.CON"),
                              "USER.CON")


class RefusalTest(LaterVersionTestCase):
    """Each folder that cannot be served, once: the message names the reason."""

    def refused_in(self, files, program, reason):
        for name in os.listdir(self.tmp):
            os.remove(self.path(name))
        for name, data in files.items():
            self.put(name, data)
        self.assertRefused(program, refusal(program, reason))

    def test_pelmora_where_no_later_user_con_can_be_found(self):
        later = "this folder holds a later version of the game than 1.3d (%s names BOSS4), " \
                "but no USER.CON of that version: neither a loose one nor one inside %s"
        cases = [
            ("GRP without USER.CON",
             {"DUKE3D.GRP": grp_image([("TILES000.ART", b"\0" * 5000),
                                       ("GAME.CON", atomic("GAME.CON"))])},
             later % ("GAME.CON inside DUKE3D.GRP", "DUKE3D.GRP")),
            ("loose GAME.CON beside 1.3d's USER.CON, no GRP",
             {"USER.CON": stock("USER.CON"), "GAME.CON": atomic("GAME.CON"),
              "DEFS.CON": stock("DEFS.CON")},
             later % ("GAME.CON", "DUKE3D.GRP")),
        ]
        for case, files, reason in cases:
            with self.subTest(case):
                self.refused_in(files, "pelmora", reason)

    def test_pelmora_with_a_user_con_that_cannot_be_a_template(self):
        game = atomic("USER.CON")
        shrinker = line_of(game, b"define SHRINKERBLASTRADIUS")
        twice = game + b"define SHRINKERBLASTRADIUS 700\n"
        cases = [
            ("missing",
             game.replace(b"define FREEZETHROWER_WEAPON_STRENGTH",
                          b"// FREEZETHROWER_WEAPON_STRENGTH", 1),
             "define FREEZETHROWER_WEAPON_STRENGTH is missing"),
            ("twice", twice,
             "define SHRINKERBLASTRADIUS is defined twice (lines %d and %d)"
             % (shrinker, twice.count(b"\n"))),
            ("too wide", with_value(game, b"MAXPLAYERATOMICHEALTH", b"200", b"2000"),
             "define MAXPLAYERATOMICHEALTH is 2000 (line %d), wider than its field of 3 "
             "digits" % line_of(game, b"define MAXPLAYERATOMICHEALTH")),
            ("not a number", with_value(game, b"RPGBLASTRADIUS", b"1780", b"17S0"),
             "define RPGBLASTRADIUS is 17S0 (line %d), neither a decimal number nor the name "
             "of a number defined before it" % line_of(game, b"define RPGBLASTRADIUS")),
            ("not text", game.replace(b"Copyright (C)", b"Copyright\0(C)", 1),
             "not text (a NUL byte on line %d)" % line_of(game, b"Copyright")),
        ]
        for case, text, fault in cases:
            with self.subTest(case):
                self.refused_in({"USER.CON": text}, "pelmora",
                                "cannot edit the game's values here: USER.CON: " + fault)

    def test_restock_where_the_grp_lacks_a_script_or_is_missing(self):
        cases = [
            ("GRP without DEFS.CON", {"duke3d.grp": atomic_grp(SCRIPTS[:2])},
             "cannot restore this later version's scripts: duke3d.grp holds no DEFS.CON "
             "that can be read"),
            ("loose GAME.CON beside 1.3d's USER.CON and DEFS.CON, no GRP",
             {"USER.CON": stock("USER.CON"), "GAME.CON": atomic("GAME.CON"),
              "DEFS.CON": stock("DEFS.CON")},
             "cannot restore this later version's scripts (GAME.CON names BOSS4): no "
             "DUKE3D.GRP here that can be read"),
        ]
        for case, files, reason in cases:
            with self.subTest(case):
                self.refused_in(files, "restock", reason)



class NotRefusedTest(LaterVersionTestCase):
    """1.3d folders, whatever stands beside the scripts: as they always were."""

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
            s = self.start_pelmora(None)
            self.leave(s, save=True)
            self.assertFileFigures(self.path("user.con"), 37563, "DBDE1E55")


class HostileFolderTest(LaterVersionTestCase):
    """Files that claim sizes no game file has, made sparse: the programs answer at once
    with little memory. Nothing in such a folder marks a later version (a damaged GRP and
    scripts too large for any game are passed over), so it is a 1.3d folder to them."""

    # Peak resident memory allowed up to the first question (the programs need about 2 MB;
    # reading what the files claim took gigabytes).
    PEAK_KB = 64 * 1024

    def sparse(self, name, head, size):
        path = self.path(name)
        try:
            with open(path, "wb") as f:
                f.write(head)
                f.truncate(size)
        except OSError as e:
            self.skipTest("no sparse file of %d bytes here: %s" % (size, e))
        if os.stat(path).st_blocks * 512 > 1 << 20:
            self.skipTest("the file system does not keep %s sparse" % name)

    def peak_kb(self, s):
        """The program's peak resident set so far (VmHWM), in kB."""
        with open("/proc/%d/status" % s.pid()) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        self.fail("no VmHWM in /proc")

    def assert_answers_at_once(self, program, text, row):
        """`program` shows `text` on `row` within the harness's usual wait, its peak memory
        small; returns the session."""
        s = self.start(program)
        s.wait_for_text(text, row=row)
        self.assertLess(self.peak_kb(s), self.PEAK_KB, "%s's peak memory" % program)
        return s

    def restock_writes_13d_scripts(self, names):
        s = self.assert_answers_at_once("restock", test_restock.QUESTIONS[0].rstrip(), 1)
        s.send_text("yyy")
        self.assertEqual(s.wait_exit(timeout=30), 0)
        s.wait_for_rows(lambda r: r == test_restock.expected_screen("YYY"),
                        what="the screen after three yes")
        for stock_name, on_disk in zip(sorted(test_restock.FIGURES), names):
            self.assertFileFigures(self.path(on_disk), *test_restock.FIGURES[stock_name])

    def test_a_grp_whose_directory_claims_two_gigabytes(self):
        head = (b"KenSilverman" + struct.pack("<I", 134217727)).ljust(4096, b"\0")
        self.sparse("DUKE3D.GRP", head, 1 << 31)
        grp = os.stat(self.path("DUKE3D.GRP"))
        self.copy_values_file()
        s = self.assert_answers_at_once("pelmora", "Exit Pelmora", 11)
        self.assertEqual(s.screen()[LABEL_ROW - 1].strip(), "", "no line naming scripts")
        self.leave(s, save=False)
        self.restock_writes_13d_scripts(["defs.con", "game.con", "user.con"])
        self.assertEqual(sorted(os.listdir(self.tmp)),
                         ["DUKE3D.GRP", "defs.con", "game.con", "pelmora.val", "user.con"])
        after = os.stat(self.path("DUKE3D.GRP"))
        self.assertEqual((after.st_size, after.st_mtime_ns), (grp.st_size, grp.st_mtime_ns))
        with open(self.path("DUKE3D.GRP"), "rb") as f:
            self.assertEqual(f.read(4096), head)

    def test_three_loose_scripts_of_four_gigabytes(self):
        for name in SCRIPTS:
            self.sparse(name, b"", 1 << 32)
        # Each is replaced under its own name.
        self.restock_writes_13d_scripts(["DEFS.CON", "GAME.CON", "USER.CON"])
        self.assertEqual(sorted(os.listdir(self.tmp)), sorted(SCRIPTS))


if __name__ == "__main__":
    unittest.main()
