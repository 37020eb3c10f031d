// The USER.CON writer and the stock texts, written through real checked files and held
// against their published figures.

#include "scripts/user_con.h"

#include <zlib.h>

#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "scripts/stock_texts.h"
#include "tests/support/temp_folder.h"
#include "tools/stock_figures.h"
#include "values/values_record.h"

namespace scripts {
namespace {

using values::FactoryTable;
using values::ValueTable;
using figures::Figures;
using testing_support::ReadAll;
using testing_support::TempFolder;

// What `write` puts into a file created through the checked files, byte for byte.
std::string Written(const std::function<void(OutputFile&)>& write) {
  // Written runs the writer on a fresh temporary folder each time, so no test sees another test's
  // file.
  TempFolder dir;
  platform::Folder folder(dir.path());
  OutputFile file = OutputFile::Create(folder, "written.con");
  write(file);
  // The file is closed before ReadAll reads it back, so the bytes returned are the file as it
  // stands after Close.
  file.Close();
  return ReadAll(dir / "written.con");
}

// Lines are counted as CR LF pairs only: a lone CR or LF counts for nothing, and text after the
// last pair is no line. For example, "a\r\nb" gives 1 line and 4 bytes.
Figures Measure(const std::string& bytes) {
  int lines = 0;
  // Each search resumes past the pair just found, so "\r\n\r\n" counts as two lines.
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) {
    ++lines;
  }
  // crc32(0, Z_NULL, 0) gives zlib's starting value, and the whole buffer is then folded in with
  // one call.
  const auto crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                         static_cast<uInt>(bytes.size()));
  return Figures{lines, static_cast<long>(bytes.size()), static_cast<uint32_t>(crc)};
}

// The three figures are checked one by one, so a failure names which of them differs and still
// reports the others.
void ExpectFigures(const std::string& what, const std::string& bytes, const Figures& expected) {
  const Figures found = Measure(bytes);
  EXPECT_EQ(found.lines, expected.lines) << what;
  EXPECT_EQ(found.bytes, expected.bytes) << what;
  // The CRC is printed in uppercase hex, in the form it is listed in among the figures.
  EXPECT_EQ(found.crc32, expected.crc32)
      << what << ": CRC-32 " << std::hex << std::uppercase << found.crc32;
}

// Each line that ends in CR LF is kept, without the pair, and whatever follows the last pair is
// dropped. For example, "a\r\n\r\nb" gives {"a", ""}.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", start)) {
    lines.push_back(bytes.substr(start, at - start));
    start = at + 2;
  }
  return lines;
}

// Runs of blanks collapse, so "define  X   5" gives three words; that is why the tests compare
// words wherever only the columns may differ.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  return std::vector<std::string>(std::istream_iterator<std::string>(in),
                                  std::istream_iterator<std::string>());
}

// The eight section writers in file order, with the stock settings section; WriteUserCon with a
// table is held against this.
void WriteStockUserCon(OutputFile& file) {
  WriteHeaderSection(file);
  WriteStockSettingsSection(file);
  WriteQuotesSection(file);
  WriteLevelNamesSection(file);
  WriteMusicSection(file);
  WriteActorSoundsSection(file);
  WriteWeaponSoundsSection(file);
  WriteEquipmentSoundsSection(file);
}

TEST(UserConSectionsTest, EachSectionMeetsItsFigures) {
  // The factory table is built once and used for the editor form of the settings section below.
  const ValueTable factory = FactoryTable();
  using Write = std::function<void(OutputFile&)>;
  // These are in the order of figures::kUserConSections, so index k pairs each writer with its
  // name and figures.
  const Write writers[] = {
      WriteHeaderSection,          WriteStockSettingsSection,  WriteQuotesSection,
      WriteLevelNamesSection,      WriteMusicSection,          WriteActorSoundsSection,
      WriteWeaponSoundsSection,    WriteEquipmentSoundsSection,
  };
  for (size_t k = 0; k < std::size(writers); ++k) {
    ExpectFigures(std::string(figures::kUserConSections[k].name), Written(writers[k]),
                  figures::kUserConSections[k].figures);
  }
  // The settings section also has an editor form that depends on the table, measured here against
  // the factory figures.
  ExpectFigures("Settings, editor form",
                Written([&](OutputFile& f) { WriteSettingsSection(f, factory); }),
                figures::kFactorySettingsSection);
}

TEST(UserConTest, WholeFileInBothForms) {
  // The editor form is WriteUserCon with the factory table; the stock form is the eight stock
  // writers.
  const std::string editor_form =
      Written([](OutputFile& f) { WriteUserCon(f, FactoryTable()); });
  const std::string stock_form = Written(WriteStockUserCon);
  ExpectFigures("editor form", editor_form, figures::kFactoryUserCon);
  ExpectFigures("stock form", stock_form, figures::kStockUserCon);
  for (const std::string* file : {&editor_form, &stock_form}) {
    // Both forms must end in an empty line and hold no 0x1A, the DOS end-of-file byte.
    EXPECT_TRUE(file->ends_with("\r\n\r\n"));
    EXPECT_EQ(file->find('\x1A'), std::string::npos);
    // Both forms must begin with an empty line, then the credit line, then another empty line.
    EXPECT_EQ(file->starts_with(std::string("\r\n") + std::string(kCreditLine) + "\r\n\r\n"),
              true);
  }
}

TEST(UserConTest, OnlyTheSettingsSectionDependsOnTheTable) {
  // Only fields that feed settings defines are changed, so every difference from the stock form
  // must fall inside the settings section.
  ValueTable odd = FactoryTable();
  odd.player.regularHealth.Assign("7");
  odd.enemy.shark.Assign("9999");
  const std::string with_odd = Written([&](OutputFile& f) { WriteUserCon(f, odd); });
  const std::string stock_form = Written(WriteStockUserCon);
  const std::vector<std::string> a = SplitLines(with_odd);
  const std::vector<std::string> b = SplitLines(stock_form);
  // Both forms must have the same count of lines, so line i of one lines up with line i of the
  // other.
  ASSERT_EQ(a.size(), 781u);
  ASSERT_EQ(b.size(), 781u);
  // Sections 1 and 3 to 8 are the same lines; section 2 is lines 32 to 197.
  for (size_t i = 0; i < a.size(); ++i) {
    if (i >= 31 && i < 197) continue;
    EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
  }
}

// Prefix gives "define ", then the identifier, padded with blanks to `width`. For example,
// Prefix("SCUBA_AMOUNT", 32) is 39 characters, so the value begins at column 40; width 26 puts it
// at column 34.
std::string Prefix(const std::string& identifier, size_t width) {
  return "define " + identifier + std::string(width - identifier.size(), ' ');
}

// The text after the value token of the stock define line for `identifier`.
std::string StockTail(const std::string& identifier) {
  // The blank after the identifier keeps a longer identifier that shares the prefix from matching.
  for (const std::string_view line : StockUserCon(UserConSection::Settings)) {
    const std::string start = "define " + identifier + " ";
    if (!line.starts_with(start)) continue;
    // What follows the value token is returned from the blank after it onward. For example,
    // "define X   6   // c" gives "   // c", and a line whose value ends the line gives an empty
    // tail.
    std::string_view rest = line.substr(start.size());
    rest.remove_prefix(rest.find_first_not_of(' '));
    const size_t end = rest.find(' ');
    return end == std::string_view::npos ? std::string() : std::string(rest.substr(end));
  }
  ADD_FAILURE() << "no stock line for " << identifier;
  return "";
}

std::string SettingsLine(const std::string& section, const std::string& identifier) {
  // Lines are matched by their first two words, so padding does not matter and a longer identifier
  // with the same start never matches.
  for (const std::string& line : SplitLines(section)) {
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 2 && words[0] == "define" && words[1] == identifier) return line;
  }
  ADD_FAILURE() << "no line for " << identifier;
  return "";
}

TEST(SettingsSectionTest, LinesThatMatter) {
  const std::string atomic_tail = StockTail("MAXPLAYERATOMICHEALTH");
  const std::string pistol_tail = StockTail("PISTOL_WEAPON_STRENGTH");
  // The stock tails open with five and with two blanks before "//"; the expected lines below are
  // built on that shape, so a different shape stops the test here.
  ASSERT_TRUE(atomic_tail.starts_with(std::string(5, ' ') + "//")) << atomic_tail;
  ASSERT_TRUE(pistol_tail.starts_with(std::string(2, ' ') + "//")) << pistol_tail;

  struct Case {
    const char* what;
    // A null change means the factory table is written as it is.
    std::function<void(ValueTable&)> change;
    std::string identifier;
    std::string expected;
  };
  // Widths 26 and 32 put values at columns 34 and 40. The cases cover a zero length, a length
  // beyond the field's width, full-width values with and without a tail, and defines fed by
  // another field's value, such as FIRSTAID_AMOUNT taking medkitAmount and SHIELD_AMOUNT taking
  // maxArmor.
  const Case cases[] = {
      {"empty value: the line ends after the padded identifier",
       [](ValueTable& t) { t.player.regularHealth.length = 0; }, "MAXPLAYERHEALTH",
       Prefix("MAXPLAYERHEALTH", 26)},
      {"empty value with a tail: the tail follows the padded identifier",
       [](ValueTable& t) { t.player.atomicHealth.length = 0; }, "MAXPLAYERATOMICHEALTH",
       Prefix("MAXPLAYERATOMICHEALTH", 26) + atomic_tail},
      {"empty value after the gamestartup statement",
       [](ValueTable& t) { t.weaponPower.pistol.length = 0; }, "PISTOL_WEAPON_STRENGTH",
       Prefix("PISTOL_WEAPON_STRENGTH", 32) + pistol_tail},
      {"full width: no blank after the value",
       [](ValueTable& t) { t.player.scubaGearTank.Assign("1000"); }, "SCUBA_AMOUNT",
       Prefix("SCUBA_AMOUNT", 32) + "1000"},
      {"full width before a tail", [](ValueTable& t) { t.weaponPower.pistol.Assign("1000"); },
       "PISTOL_WEAPON_STRENGTH", Prefix("PISTOL_WEAPON_STRENGTH", 32) + "1000" + pistol_tail},
      {"factory atomic health and its tail", nullptr, "MAXPLAYERATOMICHEALTH",
       Prefix("MAXPLAYERATOMICHEALTH", 26) + "200" + atomic_tail},
      {"factory pistol strength: its own blanks, then the tail's", nullptr,
       "PISTOL_WEAPON_STRENGTH", Prefix("PISTOL_WEAPON_STRENGTH", 32) + "6   " + pistol_tail},
      {"starting armor ends in two blanks", nullptr, "STARTARMORHEALTH",
       Prefix("STARTARMORHEALTH", 26) + "0  "},
      {"first aid takes the medkit amount", nullptr, "FIRSTAID_AMOUNT",
       Prefix("FIRSTAID_AMOUNT", 32) + "100"},
      {"tripbomb blast radius from the table", nullptr, "TRIPBOMBBLASTRADIUS",
       Prefix("TRIPBOMBBLASTRADIUS", 26) + "3800 "},
      {"first aid follows the medkit, not the health",
       [](ValueTable& t) { t.player.medkitAmount.Assign("55 "); }, "FIRSTAID_AMOUNT",
       Prefix("FIRSTAID_AMOUNT", 32) + "55 "},
      {"shield takes the maximum armor",
       [](ValueTable& t) { t.player.maxArmor.Assign("77 "); }, "SHIELD_AMOUNT",
       Prefix("SHIELD_AMOUNT", 32) + "77 "},
      {"a shorter value leaves its slack unwritten",
       [](ValueTable& t) { t.player.regularHealth.Assign("7"); }, "MAXPLAYERHEALTH",
       Prefix("MAXPLAYERHEALTH", 26) + "7"},
      {"a length byte beyond the width is read as the width",
       [](ValueTable& t) { t.player.regularHealth.length = 200; }, "MAXPLAYERHEALTH",
       Prefix("MAXPLAYERHEALTH", 26) + "100"},
      {"any characters are written as stored",
       [](ValueTable& t) { t.blastRadius.rpg.Assign("ab c "); }, "RPGBLASTRADIUS",
       Prefix("RPGBLASTRADIUS", 26) + "ab c "},
      {"a box amount slotted last is written without its trailing blanks",
       [](ValueTable& t) { t.boxAmmo.shrinker.Assign("7  "); }, "CRYSTALAMMOAMOUNT",
       Prefix("CRYSTALAMMOAMOUNT", 32) + "7"},
      {"a boss strength above what the game holds, from a file written elsewhere, as it is",
       [](ValueTable& t) { t.enemy.episode2Boss.Assign("40000"); }, "BOSS2STRENGTH",
       Prefix("BOSS2STRENGTH", 32) + "40000"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh factory table, so no change carries into the next case.
    ValueTable table = FactoryTable();
    if (c.change) c.change(table);
    const std::string section =
        Written([&](OutputFile& f) { WriteSettingsSection(f, table); });
    EXPECT_EQ(SettingsLine(section, c.identifier), c.expected) << c.what;
  }
}

TEST(SettingsSectionTest, StockFormKeepsTheStockValues) {
  // The stock form writes FIRSTAID_AMOUNT as MAXPLAYERHEALTH and the tripbomb radius as 3880; the
  // editor form writes 100 and 3800 in their place.
  const std::string stock = Written(WriteStockSettingsSection);
  EXPECT_EQ(Words(SettingsLine(stock, "FIRSTAID_AMOUNT"))[2], "MAXPLAYERHEALTH");
  EXPECT_EQ(Words(SettingsLine(stock, "TRIPBOMBBLASTRADIUS"))[2], "3880");
}

// With the factory table the editor's section differs from the stock only in the columns,
// the filler blanks of the values, the tripbomb blast radius and the first aid amount.
TEST(SettingsSectionTest, FactoryFormDiffersFromStockOnlyWhereExpected) {
  const std::vector<std::string> editor_lines =
      SplitLines(Written([](OutputFile& f) { WriteSettingsSection(f, FactoryTable()); }));
  const std::vector<std::string> stock_lines = SplitLines(Written(WriteStockSettingsSection));
  // Both forms have the same number of lines, so lines are compared index by index.
  ASSERT_EQ(editor_lines.size(), 166u);
  ASSERT_EQ(stock_lines.size(), 166u);
  int define_lines = 0;
  for (size_t i = 0; i < editor_lines.size(); ++i) {
    const std::string& line = editor_lines[i];
    const int number = static_cast<int>(i) + 1;
    // Lines that are not defines must match the stock lines exactly.
    if (!line.starts_with("define ")) {
      EXPECT_EQ(line, stock_lines[i]) << "line " << number;
      continue;
    }
    ++define_lines;
    // Values begin at column 34 before the gamestartup statement (lines 67 to 74), 40 after.
    const size_t column = number < 67 ? 34 : 40;
    // This bounds check keeps the index into column - 1 within the line.
    ASSERT_GT(line.size(), column - 1) << "line " << number;
    EXPECT_EQ(line[column - 2], ' ') << "line " << number;
    EXPECT_NE(line[column - 1], ' ') << "line " << number;
    // Nothing but blanks between the identifier and the value.
    EXPECT_EQ(line.find_last_not_of(' ', column - 2), line.find(' ', 7) - 1) << "line " << number;
    std::vector<std::string> editor_words = Words(line);
    const std::vector<std::string> stock_words = Words(stock_lines[i]);
    // The two values the editor sets from the table are checked and then replaced by the stock
    // words. After that, the words must agree everywhere, so the forms differ only in blanks.
    if (editor_words[1] == "TRIPBOMBBLASTRADIUS") {
      EXPECT_EQ(editor_words[2], "3800");
      EXPECT_EQ(stock_words[2], "3880");
      editor_words[2] = stock_words[2];
    } else if (editor_words[1] == "FIRSTAID_AMOUNT") {
      EXPECT_EQ(editor_words[2], "100");
      editor_words[2] = stock_words[2];
    }
    EXPECT_EQ(editor_words, stock_words) << "line " << number;
  }
  // The section holds 103 define lines in all.
  EXPECT_EQ(define_lines, 41 + 62);
}

// The eight defines the editor came to feed last: with a field set, its define carries the
// value (no trailing blanks, no tail, as the stock line it replaces) and no other line of
// the file changes.
TEST(SettingsSectionTest, TheLastEightFieldsReachTheirDefinesAndNothingElse) {
  struct Case {
    const char* identifier;
    // A plain function pointer is used here; the captureless lambdas below convert to it.
    void (*set)(ValueTable& table);
    const char* value;
  };
  // Values with trailing blanks expect the value trimmed, and a shorter text expects just that
  // text.
  const Case cases[] = {
      {"CRYSTALAMMOAMOUNT", [](ValueTable& t) { t.boxAmmo.shrinker.Assign("60 "); }, "60"},
      {"DEVISTATORAMMOAMOUNT", [](ValueTable& t) { t.boxAmmo.devastator.Assign("999"); },
       "999"},
      {"FREEZEAMMOAMOUNT", [](ValueTable& t) { t.boxAmmo.freezer.Assign("0  "); }, "0"},
      {"COMMANDERSTRENGTH", [](ValueTable& t) { t.enemy.fatCommander.Assign("3500"); },
       "3500"},
      {"SHARKSTRENGTH", [](ValueTable& t) { t.enemy.shark.Assign("77  "); }, "77"},
      // The percentage lists store a shorter text: its slack is not written.
      {"SHARKSTRENGTH", [](ValueTable& t) { t.enemy.shark.Assign("8"); }, "8"},
      {"BOSS1PALSTRENGTH", [](ValueTable& t) { t.enemy.miniBoss.Assign("2500 "); }, "2500"},
      {"BOSS2STRENGTH", [](ValueTable& t) { t.enemy.episode2Boss.Assign("32767"); }, "32767"},
      {"BOSS3STRENGTH", [](ValueTable& t) { t.enemy.episode3Boss.Assign("1    "); }, "1"},
  };
  // The factory lines are computed once, as the baseline each case is compared against.
  const std::vector<std::string> factory =
      SplitLines(Written([](OutputFile& f) { WriteUserCon(f, FactoryTable()); }));
  for (const Case& c : cases) {
    ValueTable table = FactoryTable();
    c.set(table);
    const std::vector<std::string> lines =
        SplitLines(Written([&](OutputFile& f) { WriteUserCon(f, table); }));
    // An equal line count lets lines be compared by index, so exactly one line may differ. It must
    // be the padded identifier and the value, with no blank and no tail after it.
    ASSERT_EQ(lines.size(), factory.size()) << c.identifier;
    int changed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == factory[i]) continue;
      ++changed;
      EXPECT_EQ(lines[i], Prefix(c.identifier, 32) + c.value) << c.identifier;
    }
    EXPECT_EQ(changed, 1) << c.identifier;
  }
}

TEST(SettingsSlotsTest, EveryIdentifierStandsInTheSettingsSectionOnce) {
  // Identifiers are matched by words, so a define for each slot must appear exactly once in the
  // stock settings section.
  for (const SettingsSlot& slot : SettingsSlots) {
    int found = 0;
    for (const std::string_view line : StockUserCon(UserConSection::Settings)) {
      const std::vector<std::string> words = Words(std::string(line));
      if (words.size() >= 2 && words[0] == "define" && words[1] == slot.identifier) ++found;
    }
    EXPECT_EQ(found, 1) << slot.identifier;
  }
}

// The slot table as published: the line within the section, the define, the column its
// value begins at, and the field it takes. Every field gets a text of its own, so a slot
// that takes a wrong field, a wrong line or a wrong column shows.
TEST(SettingsSlotsTest, EachDefineTakesItsOwnFieldOnItsLineAtItsColumn) {
  struct Slot {
    int line;
    const char* identifier;
    size_t column;
    void (*assign)(ValueTable& table, std::string_view text);
  };
// SLOT builds a Slot whose assign function writes the text into table.group.field.
#define SLOT(line, identifier, column, group, field) \
  Slot { line, identifier, column, [](ValueTable& t, std::string_view s) { t.group.field.Assign(s); } }
  const Slot slots[] = {
      SLOT(9, "MAXPLAYERHEALTH", 34, player, regularHealth),
      SLOT(15, "MAXPLAYERATOMICHEALTH", 34, player, atomicHealth),
      SLOT(17, "STARTARMORHEALTH", 34, player, startingArmor),
      SLOT(26, "MAXPISTOLAMMO", 34, maxAmmo, pistol),
      SLOT(27, "MAXSHOTGUNAMMO", 34, maxAmmo, shotgun),
      SLOT(28, "MAXCHAINGUNAMMO", 34, maxAmmo, chaingun),
      SLOT(29, "MAXRPGAMMO", 34, maxAmmo, rpg),
      SLOT(30, "MAXHANDBOMBAMMO", 34, maxAmmo, pipebomb),
      SLOT(31, "MAXSHRINKERAMMO", 34, maxAmmo, shrinker),
      SLOT(32, "MAXDEVISTATORAMMO", 34, maxAmmo, devastator),
      SLOT(33, "MAXFREEZEAMMO", 34, maxAmmo, freezer),
      SLOT(34, "MAXTRIPBOMBAMMO", 34, maxAmmo, tripbomb),
      SLOT(59, "RPGBLASTRADIUS", 34, blastRadius, rpg),
      SLOT(60, "PIPEBOMBRADIUS", 34, blastRadius, pipebomb),
      SLOT(61, "SHRINKERBLASTRADIUS", 34, blastRadius, shrinker),
      SLOT(62, "TRIPBOMBBLASTRADIUS", 34, blastRadius, tripbomb),
      SLOT(78, "KNEE_WEAPON_STRENGTH", 40, weaponPower, kicking),
      SLOT(79, "PISTOL_WEAPON_STRENGTH", 40, weaponPower, pistol),
      SLOT(80, "HANDBOMB_WEAPON_STRENGTH", 40, weaponPower, pipebomb),
      SLOT(89, "RPG_WEAPON_STRENGTH", 40, weaponPower, rpg),
      SLOT(92, "SHRINKER_WEAPON_STRENGTH", 40, weaponPower, shrinker),
      SLOT(93, "SHOTGUN_WEAPON_STRENGTH", 40, weaponPower, shotgun),
      SLOT(94, "CHAINGUN_WEAPON_STRENGTH", 40, weaponPower, chaingun),
      SLOT(95, "FREEZETHROWER_WEAPON_STRENGTH", 40, weaponPower, freezer),
      SLOT(97, "TRIPBOMB_STRENGTH", 40, weaponPower, tripbomb),
      SLOT(106, "TROOPSTRENGTH", 40, enemy, trooper),
      SLOT(107, "PIGCOPSTRENGTH", 40, enemy, pigCop),
      SLOT(108, "PIG_SHIELD_AMOUNT1", 40, enemy, pigCopArmor1),
      SLOT(109, "PIG_SHIELD_AMOUNT2", 40, enemy, pigCopArmor2),
      SLOT(110, "LIZSTRENGTH", 40, enemy, lizardEnforcer),
      SLOT(113, "OCTASTRENGTH", 40, enemy, octabrain),
      SLOT(115, "RECONSTRENGTH", 40, enemy, reconCar),
      SLOT(116, "TURRETSTRENGTH", 40, enemy, regularTurret),
      SLOT(117, "ROTTURRETSTRENGTH", 40, enemy, rotatingTurret),
      SLOT(118, "DRONESTRENGTH", 40, enemy, sentryDrone),
      SLOT(121, "COMMANDERSTRENGTH", 40, enemy, fatCommander),
      SLOT(122, "SHARKSTRENGTH", 40, enemy, shark),
      SLOT(125, "PISTOLAMMOAMOUNT", 40, boxAmmo, pistol),
      SLOT(126, "SHOTGUNAMMOAMOUNT", 40, boxAmmo, shotgun),
      SLOT(127, "CHAINGUNAMMOAMOUNT", 40, boxAmmo, chaingun),
      SLOT(128, "RPGAMMOBOX", 40, boxAmmo, rpg),
      SLOT(129, "CRYSTALAMMOAMOUNT", 40, boxAmmo, shrinker),
      SLOT(130, "DEVISTATORAMMOAMOUNT", 40, boxAmmo, devastator),
      SLOT(131, "FREEZEAMMOAMOUNT", 40, boxAmmo, freezer),
      SLOT(132, "HANDBOMBBOX", 40, boxAmmo, pipebomb),
      SLOT(135, "BOSS1STRENGTH", 40, enemy, episode1Boss),
      SLOT(136, "BOSS1PALSTRENGTH", 40, enemy, miniBoss),
      SLOT(137, "BOSS2STRENGTH", 40, enemy, episode2Boss),
      SLOT(138, "BOSS3STRENGTH", 40, enemy, episode3Boss),
      SLOT(155, "STEROID_AMOUNT", 40, player, steroidBottle),
      SLOT(156, "SHIELD_AMOUNT", 40, player, maxArmor),
      SLOT(157, "SCUBA_AMOUNT", 40, player, scubaGearTank),
      SLOT(158, "HOLODUKE_AMOUNT", 40, player, holodukeAmount),
      SLOT(159, "JETPACK_AMOUNT", 40, player, jetpackFuel),
      SLOT(160, "HEAT_AMOUNT", 40, player, nightVision),
      SLOT(161, "FIRSTAID_AMOUNT", 40, player, medkitAmount),
      SLOT(162, "BOOT_AMOUNT", 40, player, bootTimeLimit),
  };
#undef SLOT
  // Every one of the 57 fields feeds a define.
  ASSERT_EQ(std::size(slots), SettingsSlots.size());

  ValueTable table = FactoryTable();
  auto text_of = [](size_t k) { return std::string("#").append(std::to_string(10 + k)); };
  // text_of(k) is "#" followed by 10 + k, from "#10" to "#66". Each is three characters and
  // distinct, so a value in the wrong slot or column shows.
  for (size_t k = 0; k < std::size(slots); ++k) slots[k].assign(table, text_of(k));
  const std::string section = Written([&](OutputFile& f) { WriteSettingsSection(f, table); });
  const std::vector<std::string> lines = SplitLines(section);
  // The section keeps its 166 lines, so slot.line - 1 indexes the line directly.
  ASSERT_EQ(lines.size(), 166u);
  for (size_t k = 0; k < std::size(slots); ++k) {
    const Slot& slot = slots[k];
    const std::string identifier = slot.identifier;
    // The width is column - 1 - 7 because "define " takes seven characters. For example, column 40
    // gives width 32 and column 34 gives 26, and the stock tail follows the value.
    EXPECT_EQ(lines[static_cast<size_t>(slot.line - 1)],
              Prefix(identifier, slot.column - 1 - 7) + text_of(k) + StockTail(identifier))
        << "line " << slot.line;
  }
}

TEST(StockPiecesTest, GameConAndDefsConMeetTheirFigures) {
  std::string game;
  // Pieces are numbered from 1. Each piece is measured alone, and their concatenation is then
  // measured as the whole file.
  for (int k = 1; k <= kGameConPieces; ++k) {
    const std::string piece = Written([k](OutputFile& f) { WritePiece(f, StockGameCon(k)); });
    ExpectFigures("GAME.CON piece " + std::to_string(k), piece,
                  figures::kGameConPieces[static_cast<size_t>(k - 1)]);
    game += piece;
  }
  ExpectFigures("GAME.CON", game, figures::kGameCon);
  // GAME.CON opens with an empty line before the credit line and ends with "enda" and two empty
  // lines.
  EXPECT_TRUE(game.starts_with("\r\n" + std::string(kCreditLine) + "\r\n"));
  EXPECT_TRUE(game.ends_with("enda\r\n\r\n\r\n"));

  std::string defs;
  for (int k = 1; k <= kDefsConPieces; ++k) {
    const std::string piece = Written([k](OutputFile& f) { WritePiece(f, StockDefsCon(k)); });
    ExpectFigures("DEFS.CON piece " + std::to_string(k), piece,
                  figures::kDefsConPieces[static_cast<size_t>(k - 1)]);
    defs += piece;
  }
  ExpectFigures("DEFS.CON", defs, figures::kDefsCon);
  // Unlike GAME.CON, DEFS.CON opens directly with the credit line.
  EXPECT_TRUE(defs.starts_with(std::string(kCreditLine) + "\r\n"));
  EXPECT_TRUE(defs.ends_with("\r\n\r\n"));

  for (const std::string* file : {&game, &defs}) {
    for (size_t i = 0; i < file->size(); ++i) {
      const auto byte = static_cast<unsigned char>((*file)[i]);
      // At the last byte, [i + 1] reads the string's terminating null, so a final lone CR is not
      // taken for a line end.
      const bool line_end = (byte == '\r' && (*file)[i + 1] == '\n') ||
                            (byte == '\n' && i > 0 && (*file)[i - 1] == '\r');
      // Any byte other than printable ASCII or part of a CR LF pair fails here, with its offset.
      ASSERT_TRUE(line_end || (byte >= 32 && byte <= 126)) << "byte " << i;
    }
  }
  // Numbers outside 1 to the piece count give an empty piece.
  EXPECT_TRUE(StockGameCon(0).empty());
  EXPECT_TRUE(StockGameCon(kGameConPieces + 1).empty());
  EXPECT_TRUE(StockDefsCon(kDefsConPieces + 1).empty());
}

TEST(StockTextsTest, TheByte254AndTrailingBlanksAreKept) {
  const std::string actor_sounds = Written(WriteActorSoundsSection);
  // Stock texts are written as stored: the byte 254 at a line start, a blank before CR LF, and a
  // line of 88 blanks.
  EXPECT_NE(actor_sounds.find("\r\n\xFE "), std::string::npos);
  const std::string header = Written(WriteHeaderSection);
  EXPECT_NE(header.find(" \r\n"), std::string::npos);
  EXPECT_NE(Written(WriteEquipmentSoundsSection).find("\r\n" + std::string(88, ' ') + "\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace scripts
