// The setup viewer on the scripted console: the four pages cell by cell from a table whose
// every field holds a value of its own, the indicators in the frame, which keys redraw,
// values shown exactly as stored, and Current Files reading the values file afresh.

#include "editor/setup_viewer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/kit.h"
#include "editor/values_file.h"
#include "gtest/gtest.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/program_end_capture.h"
#include "term/text_screen.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_folder.h"
#include "values/value_table.h"

namespace editor {

using values::DecodeRecord;
using values::EncodeRecord;
using values::FactoryTable;
using values::Record;
using values::ValueTable;
namespace {

namespace ts = testing_support;
using term::MakeAttribute;
using term::TextScreen;
using testing_support::TempFolder;
using testing_support::WriteAll;

// The field widths in record order.
constexpr int kWidths[] = {3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4,     // player
                           3, 3, 3, 3, 3, 3, 3, 3, 3,           // max ammo
                           3, 3, 3, 3, 3, 3, 3, 3,              // box ammo
                           4, 4, 4, 4, 4, 4, 4, 4, 4,           // weapon power
                           5, 5, 5, 5,                          // blast radius
                           4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // enemies
                           5, 5, 5, 5};

// A record whose k-th field (from 0, in record order) holds the three digits 100 + k,
// with '#' in every slack byte: a field shown in the wrong place, or slack shown, is seen.
Record DistinctRecord() {
  Record record{};
  size_t at = 0;
  int k = 0;
  for (const int width : kWidths) {
    record[at] = 3;
    const std::string digits = std::to_string(100 + k++);
    for (int i = 0; i < width; ++i) {
      record[at + 1 + i] = static_cast<uint8_t>(i < 3 ? digits[i] : '#');
    }
    at += 1 + width;
  }
  EXPECT_EQ(at, record.size());
  return record;
}

// The 29 x 20 inner window as text: `lines` from row 1, each padded with blanks.
std::string Inner(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t row = 0; row < 20; ++row) {
    std::string line = row < lines.size() ? lines[row] : "";
    line.resize(29, ' ');
    text += line + "\n";
  }
  return text;
}

const std::string kPage1 = Inner({
    "       General Settings",
    "",
    "   Regular Health ==> 100",
    "    Atomic Health ==> 101",
    "   Starting Armor ==> 102",
    "        Max Armor ==> 103",
    "",
    "   Steroid Bottle ==> 105",
    "  Scuba Gear Tank ==> 106",
    "  Holoduke Amount ==> 107",
    "     Jetpack Fuel ==> 108",
    "  Boot Time Limit ==> 109",
    "     Night Vision ==> 110",
    "    Medkit Amount ==> 104",
});
const std::string kPage2 = Inner({
    "       Enemy Settings",
    "",
    "          Trooper ==> 141",
    "          Pig Cop ==> 142",
    "  Pig Cop Armor 1 ==> 143",
    "  Pig Cop Armor 2 ==> 144",
    "        Recon Car ==> 145",
    "        Octabrain ==> 146",
    "   Regular Turret ==> 147",
    "  Rotating Turret ==> 148",
    "     Sentry Drone ==> 150",
    "  Lizard Enforcer ==> 149",
    "            Shark ==> 152",
    "    Fat Commander ==> 151",
    "      Mini Boss 1 ==> 154",
    "",
    "   Episode 1 Boss ==> 153",
    "   Episode 2 Boss ==> 155",
    "   Episode 3 Boss ==> 156",
});
const std::string kPage3 = Inner({
    "      Weapon Settings 1",
    "",
    "      Pistol Ammo ==> 111",
    "     Shotgun Ammo ==> 112",
    "    Chaingun Ammo ==> 113",
    "         RPG Ammo ==> 114",
    "    Pipebomb Ammo ==> 115",
    "    Shrinker Ammo ==> 116",
    "  Devastator Ammo ==> 117",
    "    Tripbomb Ammo ==> 119",
    "     Freezer Ammo ==> 118",
    "",
    "       RPG Radius ==> 137",
    "  Pipebomb Radius ==> 138",
    "  Shrinker Radius ==> 139",
    "  Tripbomb Radius ==> 140",
});
// The shrinker's strength (134) stands on no page.
const std::string kPage4 = Inner({
    "      Weapon Settings 2",
    "",
    "       Pistol Box ==> 120",
    "      Shotgun Box ==> 121",
    "     Chaingun Box ==> 122",
    "          RPG Box ==> 123",
    "     Pipebomb Box ==> 124",
    "     Shrinker Box ==> 125",
    "   Devastator Box ==> 126",
    "      Freezer Box ==> 127",
    "",
    "    Kicking Power ==> 128",
    "     Pistol Power ==> 129",
    "    Shotgun Power ==> 130",
    "   Chaingun Power ==> 131",
    "        RPG Power ==> 132",
    "   Pipebomb Power ==> 133",
    "   Tripbomb Power ==> 136",
    "    Freezer Power ==> 135",
});

// The viewer over `table` on a console whose screen is kept before each key read, by the
// number of key codes read until then. Ends with KeysExhausted if the keys do not leave.
struct Viewer {
  Viewer(const ValueTable& table, const ts::KeyCodes& keys) : device(keys), con(device) {
    device.OnPresent([this](const TextScreen& screen) {
      shown[device.keys_read()] = screen;
      if (on_present) on_present(device.keys_read());
    });
    console_table = table;
    // The main screen's blue behind the box.
    console::ClearWindow(con, 14, 1, 1, 1, 80, 25);
  }
  void Go(bool later = false) {
    const ValueTable& t = console_table;
    SetupViewer(con, t.player, t.maxAmmo, t.boxAmmo, t.weaponPower, t.blastRadius, t.enemy,
                later ? &t.later : nullptr);
  }
  std::string Page(size_t codes) const { return ts::ScreenText(shown.at(codes), 31, 3, 59, 22); }
  std::string Indicator(size_t codes) const {
    return ts::ScreenGlyphs(shown.at(codes), 49, 23, 60, 23);
  }

  ts::ScriptedConsole device;
  platform::Console con;
  ValueTable console_table;
  std::map<size_t, TextScreen> shown;
  std::function<void(size_t)> on_present;
};

// A later game version's values, each on the page of its kind; the enemy page and the
// second weapon page give up their empty row to hold them. The general page is as ever.
TEST(SetupViewerTest, ALaterVersionsValuesJoinThePagesOfTheirKind) {
  ValueTable table = DecodeRecord(DistinctRecord());
  table.later.expanderMaxAmmo.Assign("501");
  table.later.expanderBoxAmmo.Assign("502");
  table.later.expanderStrength.Assign("503");
  table.later.protectorDrone.Assign("504");
  table.later.episode4Boss.Assign("505");
  Viewer viewer(table, ts::Keys({ts::kPgDn, ts::kPgDn, ts::kPgDn, ts::kEsc}));
  viewer.Go(/*later=*/true);
  EXPECT_EQ(viewer.Page(0), kPage1);
  EXPECT_EQ(viewer.Page(2), Inner({
                                "       Enemy Settings",
                                "",
                                "          Trooper ==> 141",
                                "          Pig Cop ==> 142",
                                "  Pig Cop Armor 1 ==> 143",
                                "  Pig Cop Armor 2 ==> 144",
                                "        Recon Car ==> 145",
                                "        Octabrain ==> 146",
                                "   Regular Turret ==> 147",
                                "  Rotating Turret ==> 148",
                                "     Sentry Drone ==> 150",
                                "  Lizard Enforcer ==> 149",
                                "            Shark ==> 152",
                                "    Fat Commander ==> 151",
                                "  Protector Drone ==> 504",
                                "      Mini Boss 1 ==> 154",
                                "   Episode 1 Boss ==> 153",
                                "   Episode 2 Boss ==> 155",
                                "   Episode 3 Boss ==> 156",
                                "   Episode 4 Boss ==> 505",
                            }));
  EXPECT_EQ(viewer.Page(4), Inner({
                                "      Weapon Settings 1",
                                "",
                                "      Pistol Ammo ==> 111",
                                "     Shotgun Ammo ==> 112",
                                "    Chaingun Ammo ==> 113",
                                "         RPG Ammo ==> 114",
                                "    Pipebomb Ammo ==> 115",
                                "    Shrinker Ammo ==> 116",
                                "  Devastator Ammo ==> 117",
                                "    Tripbomb Ammo ==> 119",
                                "     Freezer Ammo ==> 118",
                                "    Expander Ammo ==> 501",
                                "",
                                "       RPG Radius ==> 137",
                                "  Pipebomb Radius ==> 138",
                                "  Shrinker Radius ==> 139",
                                "  Tripbomb Radius ==> 140",
                            }));
  EXPECT_EQ(viewer.Page(6), Inner({
                                "      Weapon Settings 2",
                                "",
                                "       Pistol Box ==> 120",
                                "      Shotgun Box ==> 121",
                                "     Chaingun Box ==> 122",
                                "          RPG Box ==> 123",
                                "     Pipebomb Box ==> 124",
                                "     Shrinker Box ==> 125",
                                "   Devastator Box ==> 126",
                                "      Freezer Box ==> 127",
                                "     Expander Box ==> 502",
                                "    Kicking Power ==> 128",
                                "     Pistol Power ==> 129",
                                "    Shotgun Power ==> 130",
                                "   Chaingun Power ==> 131",
                                "        RPG Power ==> 132",
                                "   Pipebomb Power ==> 133",
                                "   Tripbomb Power ==> 136",
                                "    Freezer Power ==> 135",
                                "   Expander Power ==> 503",
                            }));
}

TEST(SetupViewerTest, FourPagesWithTheirIndicators) {
  // Codes read before each screen: 0 page 1, 2 page 2, 4 page 3, 6 page 4, 8 page 4
  // again (PgDn on the last page), 10 page 3 (PgUp).
  Viewer viewer(DecodeRecord(DistinctRecord()),
                ts::Keys({ts::kPgDn, ts::kPgDn, ts::kPgDn, ts::kPgDn, ts::kPgUp, ts::kEsc}));
  viewer.Go();

  EXPECT_EQ(viewer.Page(0), kPage1);
  EXPECT_EQ(viewer.Indicator(0), "═════ PgDn ╝\n");
  EXPECT_EQ(viewer.Page(2), kPage2);
  EXPECT_EQ(viewer.Indicator(2), " PgUp|PgDn ╝\n");
  EXPECT_EQ(viewer.Page(4), kPage3);
  EXPECT_EQ(viewer.Indicator(4), " PgUp|PgDn ╝\n");
  EXPECT_EQ(viewer.Page(6), kPage4);
  // The five frame characters mend the frame where " PgUp|" stood.
  EXPECT_EQ(viewer.Indicator(6), "═════ PgUp ╝\n");
  EXPECT_EQ(viewer.Page(8), kPage4);
  EXPECT_EQ(viewer.Page(10), kPage3);
  EXPECT_EQ(viewer.device.keys_left(), 0u);
  for (const auto& [codes, screen] : viewer.shown) {
    EXPECT_EQ(ts::ScreenText(screen).find('#'), std::string::npos) << "slack shown";
  }
}

TEST(SetupViewerTest, BoxFrameShadowAndColours) {
  Viewer viewer(FactoryTable(), ts::Keys({ts::kPgDn, ts::kEnter}));
  viewer.Go();
  const TextScreen& first = viewer.shown.at(0);
  EXPECT_EQ(ts::ScreenGlyphs(first, 30, 2, 60, 2), "╔═════════════════════════════╗\n");
  EXPECT_EQ(ts::ScreenGlyphs(first, 30, 23, 60, 23), "╚═══════════════════════ PgDn ╝\n");
  // Shadow: two columns on the right from row 3, one row below from column 32.
  std::string shadow = "77111\n";
  for (int row = 3; row <= 23; ++row) shadow += "77001\n";
  shadow += "00001\n11111\n";
  EXPECT_EQ(ts::BackgroundGrid(first, 59, 2, 63, 25), shadow);
  EXPECT_EQ(ts::BackgroundGrid(first, 29, 24, 33, 24), "11100\n");

  // The title light cyan on black but for its first cell, where the cursor is parked in
  // light grey; labels and values black on light grey.
  EXPECT_EQ(ts::ColorGrid(first, 31, 3, 59, 3),
            "77" + [] {
              std::string s;
              for (int i = 0; i < 27; ++i) s += "0B";
              return s;
            }() + "70\n");
  EXPECT_EQ(ts::ColorGrid(first, 31, 5, 36, 5), "707070707070\n");
  EXPECT_EQ(first.cursor_column(), 31);
  EXPECT_EQ(first.cursor_row(), 3);
  // The indicator: frame characters black, the text white, on light grey.
  EXPECT_EQ(ts::ColorGrid(first, 49, 23, 60, 23), "70707070707F7F7F7F7F7F70\n");
  EXPECT_EQ(ts::ColorGrid(viewer.shown.at(2), 49, 23, 60, 23), "7F7F7F7F7F7F7F7F7F7F7F70\n");
  // The first page is cleared in the box's colours, later ones in the parked cursor's:
  // an empty row is black on light grey at first, light grey on light grey after a turn.
  EXPECT_EQ(ts::ColorGrid(first, 31, 4, 33, 4), "707070\n");
  EXPECT_EQ(ts::ColorGrid(viewer.shown.at(2), 31, 4, 33, 4), "777777\n");
}

// A key on a page: whether the page is drawn again, and the page shown afterwards.
struct KeyCase {
  const char* name;
  ts::KeyCodes before;  // keys that bring the viewer to its page
  ts::KeyCodes key;
  bool redraws;
  const std::string* page_after;
};
std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << c.name << " (" << ts::DescribeKeys(c.key) << ")";
}

class SetupViewerKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SetupViewerKeyTest, RedrawsOnlyForPgUpAndPgDn) {
  const KeyCase& c = GetParam();
  Viewer viewer(DecodeRecord(DistinctRecord()), ts::Keys({c.before, c.key, ts::kEsc}));
  // Just before the key is read, a mark is put into the bottom row of the page; a redraw
  // clears it.
  const size_t at = c.before.size();
  viewer.on_present = [&](size_t codes) {
    if (codes != at) return;
    viewer.con.GotoXY(28, 20);
    viewer.con.Write('X');
  };
  viewer.Go();
  const TextScreen& after = viewer.shown.at(at + c.key.size());
  EXPECT_EQ(after.At(58, 22).ch, c.redraws ? ' ' : 'X') << ts::DescribeKeys(c.key);
  std::string page = ts::ScreenText(after, 31, 3, 59, 22);
  if (!c.redraws) page[19 * 30 + 27] = ' ';
  EXPECT_EQ(page, *c.page_after);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SetupViewerKeyTest,
    ::testing::Values(
        KeyCase{"PgUpOnFirstPage", {}, ts::kPgUp, true, &kPage1},
        KeyCase{"PgDnOnLastPage", ts::Keys({ts::kPgDn, ts::kPgDn, ts::kPgDn}), ts::kPgDn, true,
                &kPage4},
        KeyCase{"PgDn", {}, ts::kPgDn, true, &kPage2},
        // After a zero code the next code counts, so the plain letters I and Q are the
        // codes of PgUp and PgDn.
        KeyCase{"PlainQ", {}, ts::Key('Q'), true, &kPage2},
        KeyCase{"PlainI", ts::kPgDn, ts::Key('I'), true, &kPage1},
        KeyCase{"Up", ts::kPgDn, ts::kUp, false, &kPage2},
        KeyCase{"F1", {}, ts::kF1, false, &kPage1},
        KeyCase{"Letter", {}, ts::Key('x'), false, &kPage1},
        // The wheel turns the pages as PgUp and PgDn; a click inside the box does nothing.
        KeyCase{"WheelDown", {}, ts::WheelDown(40, 10), true, &kPage2},
        KeyCase{"WheelUp", ts::kPgDn, ts::WheelUp(5, 5), true, &kPage1},
        KeyCase{"ClickInside", ts::kPgDn, ts::Click(40, 10), false, &kPage2}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SetupViewerTest, AClickOutsideTheBoxOrARightClickLeaves) {
  for (const ts::KeyCodes& leave :
       {ts::Click(29, 10), ts::Click(45, 24), ts::RightClick(40, 10)}) {
    Viewer viewer(DecodeRecord(DistinctRecord()), leave);
    viewer.Go();
    EXPECT_EQ(viewer.device.keys_left(), 0u) << ts::DescribeKeys(leave);
  }
}

// One field as its record bytes, and the cells the page shows after its label.
struct ShownCase {
  const char* name;
  std::string field;  // length byte and three characters of regularHealth
  std::string cells;  // columns 23 to 27 of its row
};
std::ostream& operator<<(std::ostream& out, const ShownCase& c) { return out << c.name; }

class SetupViewerShownTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(SetupViewerShownTest, ValuesShownExactlyAsStored) {
  const ShownCase& c = GetParam();
  Record record = EncodeRecord(FactoryTable());
  std::copy(c.field.begin(), c.field.end(), record.begin());
  ValueTable table = DecodeRecord(record);
  table.player.steroidBottle.Assign("0");  // a percentage choice of 0 in a width-4 field

  Viewer viewer(table, ts::kEsc);
  viewer.Go();
  const TextScreen& page = viewer.shown.at(0);
  EXPECT_EQ(ts::ScreenText(page, 31, 5, 59, 5), "   Regular Health ==> " + c.cells + "  \n");
  EXPECT_EQ(ts::ScreenText(page, 31, 10, 59, 10), "   Steroid Bottle ==> 0      \n");
  // Nothing else on the page moved.
  EXPECT_EQ(ts::ScreenText(page, 31, 6, 59, 6), "    Atomic Health ==> 200    \n");
  EXPECT_EQ(page.cursor_column(), 31);
  EXPECT_EQ(page.cursor_row(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SetupViewerShownTest,
    ::testing::Values(
        ShownCase{"Full", std::string("\x03" "100", 4), "100  "},
        ShownCase{"OneCharacter", std::string("\x01" "785", 4), "7    "},
        ShownCase{"Empty", std::string("\x00" "785", 4), "     "},
        ShownCase{"TrailingBlanks", std::string("\x03" "0  ", 4), "0    "},
        ShownCase{"LengthBeyondWidth", std::string("\x09" "123", 4), "123  "},
        // Terminal control codes are glyph bytes in the cells, nothing more.
        ShownCase{"ControlBytes", std::string("\x03\x1b\x07\x00", 4),
                  std::string("\x1b\x07\x00  ", 5)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ShowCurrentFilesTest, ShowsWhatTheValuesFileHoldsNow) {
  TempFolder folder;
  const Record record = DistinctRecord();
  WriteAll(folder / "pelmora.val",
           std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
  ts::ScriptedConsole device(ts::Keys({ts::kPgDn, ts::kEnter}));
  platform::Console con(device);
  std::map<size_t, TextScreen> shown;
  device.OnPresent([&](const TextScreen& screen) { shown[device.keys_read()] = screen; });

  ShowCurrentFiles(con, platform::Folder(folder.path()));
  EXPECT_EQ(ts::ScreenText(shown.at(0), 31, 3, 59, 22), kPage1);
  EXPECT_EQ(ts::ScreenText(shown.at(2), 31, 3, 59, 22), kPage2);
}

TEST(ShowCurrentFilesTest, MissingOrShortFileEndsBeforeTheViewerIsDrawn) {
  for (const int size : {-1, 270}) {
    SCOPED_TRACE(size);
    TempFolder folder;
    if (size >= 0) {
      WriteAll(folder / "pelmora.val", std::string(static_cast<size_t>(size), '\x03'));
    }
    ts::ScriptedConsole device;
    platform::Console con(device);
    platform::ScopedEndCapture capture;
    try {
      ShowCurrentFiles(con, platform::Folder(folder.path()));
      ADD_FAILURE() << "the viewer ran";
    } catch (const platform::ProgramEnded& ended) {
      EXPECT_EQ(ended.exit_code, size < 0 ? 2 : 100);
    }
    EXPECT_EQ(ts::ScreenText(con.screen()), ts::ScreenText(TextScreen()));
  }
}

}  // namespace
}  // namespace editor
