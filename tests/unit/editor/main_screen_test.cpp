// The editor's main screen and run on the scripted console: the screen cell by cell with
// its colours, the menu's wrap, Esc and the exit question, the selection kept after an
// action, Reset Default reaching the disk at once, the two closing questions, the
// farewell, and the start-up failures that come before anything is drawn.

#include "editor/main_screen.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <variant>

#include "editor/values_file.h"
#include "gtest/gtest.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/program_end_capture.h"
#include "scripts/game_version.h"
#include "term/text_screen.h"
#include "tests/support/grp_image.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_folder.h"
#include "values/value_table.h"
#include "values/values_record.h"

namespace editor {

using values::EncodeRecord;
using values::FactoryTable;
using values::Record;
using values::ValueTable;
namespace {

namespace ts = testing_support;
using term::MakeAttribute;
using term::TextScreen;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::WriteAll;

std::string RecordBytes(const ValueTable& table) {
  const Record record = EncodeRecord(table);
  return std::string(record.begin(), record.end());
}

// A run of the editor in a temp folder holding `values`, with the screen shown before
// each key read kept by the number of key codes read until then.
struct EditorRun {
  EditorRun(const std::string& values, const ts::KeyCodes& keys) : device(keys), con(device) {
    WriteAll(folder / "pelmora.val", values);
    device.OnPresent([this](const TextScreen& screen) {
      shown[device.keys_read()] = screen;
      if (on_present) on_present(device.keys_read());
    });
  }
  int Go() { return RunEditor(con, platform::Folder(folder.path())); }

  TempFolder folder;
  ts::ScriptedConsole device;
  platform::Console con;
  std::map<size_t, TextScreen> shown;
  std::function<void(size_t)> on_present;
};

// The main menu entry shown in yellow on black, 0 when none or several are.
int Highlighted(const TextScreen& screen) {
  int found = 0;
  for (int entry = 1; entry <= 9; ++entry) {
    if (screen.At(3, entry + 2).attr == MakeAttribute(14, 0)) {
      if (found != 0) return 0;
      found = entry;
    }
  }
  return found;
}

TEST(DrawMainScreenTest, PanelLabelsLogoAndVersionTagCellByCell) {
  ts::ScriptedConsole device;
  platform::Console con(device);
  DrawMainScreen(con);
  const TextScreen& s = con.screen();

  EXPECT_EQ(ts::ScreenGlyphs(s, 1, 1, 18, 25),
            "                  \n"
            "                  \n"
            "  Player Info     \n"
            "  Weapon Info     \n"
            "  Enemy Info      \n"
            "  Current Setup   \n"
            "  Current Files   \n"
            "  Reset Default   \n"
            "  UDC Chart       \n"
            "  About Pelmora   \n"
            "  Exit Pelmora    \n"
            "                  \n"
            "                  \n"
            "                  \n"
            "                  \n"
            "     ██▀▀▀▀█▄     \n"
            "     ██▄▄▄▄█▀     \n"
            "     ██           \n"
            "    ▄██▄          \n"
            "   Pelmora 2.0    \n"
            "                  \n"
            "                  \n"
            "                  \n"
            "                  \n"
            "                  \n");
  std::string expected_colors;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 18; ++column) {
      std::string cell = column == 18 ? "1E" : "70";
      if (column >= 3 && column <= 15 && row >= 16 && row <= 19) cell = "53";
      if (column >= 3 && column <= 15 && row == 20) cell = "0A";
      expected_colors += cell;
    }
    expected_colors += "\n";
  }
  EXPECT_EQ(ts::ColorGrid(s, 1, 1, 18, 25), expected_colors);
  // The rest of the screen is blank yellow on blue.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 18; column <= 80; ++column) {
      ASSERT_EQ(s.At(column, row), (term::Cell{' ', MakeAttribute(14, 1)}))
          << "column " << column << ", row " << row;
    }
  }
  // The menu's coordinates refer to the panel's inside.
  EXPECT_EQ(s.window_left(), 2);
  EXPECT_EQ(s.window_top(), 2);
  EXPECT_EQ(s.window_right(), 16);
  EXPECT_EQ(s.window_bottom(), 24);
}

// In a later version's folder one line says which scripts are edited: from column 20 of
// row 24, in the screen's own colours, cut short of the last column so that it never
// wraps; every other cell, the colours and the window are those of the 1.3d screen above.
TEST(DrawMainScreenTest, TheGameLabelStandsOnRow24FromColumn20) {
  ts::ScriptedConsole plain_device;
  platform::Console plain(plain_device);
  DrawMainScreen(plain);
  const std::string atomic = "Atomic Edition scripts (DUKE3D.GRP)";
  const std::string too_long = "Atomic Edition scripts (" + std::string(50, 'L') + ")";
  for (const std::string& label : {atomic, too_long}) {
    SCOPED_TRACE(label);
    ts::ScriptedConsole device;
    platform::Console con(device);
    DrawMainScreen(con, label);
    const std::string shown = label.substr(0, 60);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        term::Cell expected = plain.screen().At(column, row);
        const size_t at = static_cast<size_t>(column - 20);
        if (row == 24 && column >= 20 && at < shown.size()) {
          expected = {static_cast<uint8_t>(shown[at]), MakeAttribute(14, 1)};
        }
        ASSERT_EQ(con.screen().At(column, row), expected) << "column " << column << ", row "
                                                           << row;
      }
    }
    EXPECT_EQ(con.screen().window_left(), 2);
    EXPECT_EQ(con.screen().window_top(), 2);
    EXPECT_EQ(con.screen().window_right(), 16);
    EXPECT_EQ(con.screen().window_bottom(), 24);
  }
}

// The screen with nothing but the main screen's blue right of the panel in columns 19 to
// 50 of rows 1 to 6, where the question boxes stand.
bool QuestionAreaClear(const TextScreen& screen) {
  for (int row = 1; row <= 6; ++row) {
    for (int column = 19; column <= 50; ++column) {
      if (screen.At(column, row) != term::Cell{' ', MakeAttribute(14, 1)}) return false;
    }
  }
  return true;
}

TEST(RunEditorTest, MenuWrapsAndEscAsksBeforeLeaving) {
  // Codes read before each screen: 0 start, 2 after Up, 4 after Down, 5 the question after
  // Esc, 6 the menu after N, 7/8 Esc and n, 9/10 Esc and Esc, 11/12 the two closing
  // questions.
  EditorRun run(RecordBytes(FactoryTable()),
          ts::Keys({ts::kUp, ts::kDown, ts::kEsc, ts::Key('N'), ts::kEsc, ts::Key('n'),
                    ts::kEsc, ts::kEsc, ts::kEsc, ts::Key('y'), ts::Key('n')}));
  EXPECT_EQ(run.Go(), 0);
  const auto& shown = run.shown;

  EXPECT_EQ(Highlighted(shown.at(0)), 1);
  // The " Player Info " bar covers its label with a blank either side; the cursor is
  // parked on its first blank, black on black.
  EXPECT_EQ(ts::ColorGrid(shown.at(0), 1, 3, 17, 3),
            "7000" "0E0E0E0E0E0E0E0E0E0E0E0E" "707070\n");
  EXPECT_EQ(shown.at(0).cursor_column(), 2);
  EXPECT_EQ(shown.at(0).cursor_row(), 3);
  EXPECT_TRUE(QuestionAreaClear(shown.at(0)));

  EXPECT_EQ(Highlighted(shown.at(2)), 9);  // Up on the first entry
  EXPECT_EQ(Highlighted(shown.at(4)), 1);  // Down on the last

  for (size_t asked : {5u, 7u, 9u}) {
    SCOPED_TRACE("question shown after " + std::to_string(asked) + " codes");
    EXPECT_EQ(Highlighted(shown.at(asked)), 9);
    EXPECT_EQ(ts::ScreenGlyphs(shown.at(asked), 21, 2, 45, 5),
              "╔═════════════════════╗  \n"
              "║ Are You Sure? <Y/N> ║  \n"
              "╚═════════════════════╝  \n"
              "                         \n");
    // N, n and Esc: the whole screen painted afresh, Exit still highlighted.
    EXPECT_EQ(Highlighted(shown.at(asked + 1)), 9);
    EXPECT_TRUE(QuestionAreaClear(shown.at(asked + 1)));
  }

  // The save question, four columns wider, covers the exit question and its shadow.
  const TextScreen& save = shown.at(12);
  EXPECT_EQ(ts::ScreenGlyphs(save, 19, 1, 50, 6),
            "                                \n"
            "  ╔═════════════════════════╗   \n"
            "  ║ Save all changes? <Y/N> ║   \n"
            "  ╚═════════════════════════╝   \n"
            "                                \n"
            "                                \n");
  EXPECT_EQ(ts::BackgroundGrid(save, 19, 1, 50, 6),
            "11111111111111111111111111111111\n"
            "11777777777777777777777777777111\n"
            "11777777777777777777777777777001\n"
            "11777777777777777777777777777001\n"
            "11110000000000000000000000000001\n"
            "11111111111111111111111111111111\n");

  // No to saving: nothing written, the farewell on a cleared screen.
  EXPECT_EQ(run.folder.Names(), std::set<std::string>{"pelmora.val"});
  EXPECT_EQ(ReadAll(run.folder / "pelmora.val"), RecordBytes(FactoryTable()));
  EXPECT_EQ(run.con.screen().RowText(1).substr(0, kFarewell.size()), kFarewell);
}

TEST(RunEditorTest, SelectionKeptAfterAnAction) {
  ts::KeyCodes keys;
  for (int i = 0; i < 7; ++i) keys.insert(keys.end(), ts::kDown.begin(), ts::kDown.end());
  // About (codes 15 and 16), then leaving without saving.
  keys = ts::Keys({keys, ts::kEnter, ts::kEsc, ts::kEsc, ts::Key('y'), ts::Key('n')});
  EditorRun run(RecordBytes(FactoryTable()), keys);
  EXPECT_EQ(run.Go(), 0);

  const TextScreen& before = run.shown.at(14);
  EXPECT_EQ(Highlighted(before), 8);
  EXPECT_NE(ts::ScreenText(run.shown.at(15)).find("Version 1.3d Shareware"), std::string::npos);
  // Back from the About box: the screen painted afresh, the box gone, About still chosen.
  const TextScreen& after = run.shown.at(16);
  EXPECT_EQ(ts::ScreenText(after), ts::ScreenText(before));
  EXPECT_EQ(ts::ColorGrid(after), ts::ColorGrid(before));
  EXPECT_EQ(after.cursor_row(), 10);
}

TEST(RunEditorTest, WeaponInfoStillChosenAfterItsEditor) {
  // 2: Weapon Info highlighted, 3: its item menu, 4: the main menu after Esc there.
  EditorRun run(RecordBytes(FactoryTable()),
                ts::Keys({ts::kDown, ts::kEnter, ts::kEsc, ts::kEsc, ts::Key('y'), ts::Key('n')}));
  EXPECT_EQ(run.Go(), 0);
  EXPECT_EQ(Highlighted(run.shown.at(2)), 2);
  EXPECT_NE(ts::ScreenText(run.shown.at(3)), ts::ScreenText(run.shown.at(2)));
  EXPECT_EQ(ts::ScreenText(run.shown.at(4)), ts::ScreenText(run.shown.at(2)));
  EXPECT_EQ(ts::ColorGrid(run.shown.at(4)), ts::ColorGrid(run.shown.at(2)));
}

TEST(RunEditorTest, EnterOnBothClosingQuestionsSavesThenSaysFarewell) {
  ValueTable table = FactoryTable();
  table.player.regularHealth.Assign("7");  // length 1, slack "00" kept
  const std::string values = RecordBytes(table);
  EditorRun run(values, ts::Keys({ts::kUp, ts::kEnter, ts::kEnter, ts::kEnter}));
  EXPECT_EQ(run.Go(), 0);

  EXPECT_EQ(run.folder.Names(), (std::set<std::string>{"pelmora.val", "user.con"}));
  EXPECT_EQ(ReadAll(run.folder / "pelmora.val"), values);
  EXPECT_NE(ReadAll(run.folder / "user.con").find("define MAXPLAYERHEALTH"),
            std::string::npos);

  // The whole screen light grey on black, the farewell on row 1, the cursor below it, and
  // all of it shown.
  const TextScreen& end = run.con.screen();
  for (int row = 1; row <= 25; ++row) {
    std::string expected(80, ' ');
    if (row == 1) expected.replace(0, kFarewell.size(), kFarewell);
    EXPECT_EQ(end.RowText(row), expected) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(end.At(column, row).attr, MakeAttribute(7, 0)) << column << "," << row;
    }
  }
  EXPECT_EQ(end.cursor_column(), 1);
  EXPECT_EQ(end.cursor_row(), 2);
  EXPECT_EQ(ts::ScreenText(run.device.last_presented()), ts::ScreenText(end));
}

// Given the start's look, the editor loads through it but saves into the folder as it
// stands: a USER.CON that came after the look is the file a save replaces.
TEST(RunEditorTest, SavesMeetTheFolderAsItStandsNotAsTheStartsLookSawIt) {
  const std::string values = RecordBytes(FactoryTable());
  EditorRun run(values, ts::Keys({ts::kUp, ts::kEnter, ts::kEnter, ts::kEnter}));
  const platform::Folder look = platform::Folder(run.folder.path()).ListedOnce();
  ASSERT_EQ(look.FindName("USER.CON"), std::nullopt);  // listed now
  WriteAll(run.folder / "USER.CON", "the game's own");
  EXPECT_EQ(RunEditor(run.con, look), 0);
  EXPECT_EQ(run.folder.Names(), (std::set<std::string>{"pelmora.val", "USER.CON"}));
  EXPECT_NE(ReadAll(run.folder / "USER.CON").find("define MAXPLAYERHEALTH"), std::string::npos);
}

TEST(RunEditorTest, ResetDefaultWritesTheValuesFileAtOnce) {
  ValueTable changed = FactoryTable();
  changed.player.regularHealth.Assign("555");
  changed.enemy.shark.Assign("1");
  ts::KeyCodes keys;
  for (int i = 0; i < 5; ++i) keys.insert(keys.end(), ts::kDown.begin(), ts::kDown.end());
  // 11: the reset question, 12: back after N, 13: the question again, 14: back after Y.
  keys = ts::Keys({keys, ts::kEnter, ts::Key('N'), ts::kEnter, ts::Key('Y'), ts::kEsc,
                   ts::Key('y'), ts::Key('n')});
  EditorRun run(RecordBytes(changed), keys);
  std::map<size_t, std::string> on_disk;
  run.on_present = [&](size_t codes) { on_disk[codes] = ReadAll(run.folder / "pelmora.val"); };
  EXPECT_EQ(run.Go(), 0);

  EXPECT_EQ(ts::ScreenGlyphs(run.shown.at(11), 21, 2, 51, 4),
            "╔═════════════════════════════╗\n"
            "║ Reset Default Values? <Y/N> ║\n"
            "╚═════════════════════════════╝\n");
  EXPECT_EQ(on_disk.at(12), RecordBytes(changed));
  EXPECT_EQ(Highlighted(run.shown.at(12)), 6);
  EXPECT_EQ(on_disk.at(14), RecordBytes(FactoryTable()));
  // Leaving without saving keeps the reset and writes nothing else.
  EXPECT_EQ(ReadAll(run.folder / "pelmora.val"), RecordBytes(FactoryTable()));
  EXPECT_EQ(run.folder.Names(), std::set<std::string>{"pelmora.val"});
}

// In a later version's folder without a values file the editor starts from the game's
// own values, shows which scripts it edits, and a save without changes writes the GRP's
// USER.CON unchanged and the values file with the later values after the record.
TEST(RunEditorTest, ALaterVersionsFolderStartsWithoutAValuesFile) {
  TempFolder folder;
  const std::string user_con = ReadAll(std::string(ATOMIC_CON_DIR) + "/USER.CON");
  ASSERT_FALSE(user_con.empty());
  WriteAll(folder / "DUKE3D.GRP",
           ts::GrpImage({{"USER.CON", user_con},
                         {"GAME.CON", ReadAll(std::string(ATOMIC_CON_DIR) + "/GAME.CON")}}));
  const std::optional<scripts::LaterGameFolder> game =
      scripts::LookAtGameFolder(platform::Folder(folder.path()));
  ASSERT_TRUE(game.has_value());
  auto served = scripts::ServeLaterUserCon(*game);
  ASSERT_TRUE(std::holds_alternative<scripts::LaterUserCon>(served));
  const LaterGame& later = std::get<scripts::LaterUserCon>(served);

  ts::ScriptedConsole device(ts::Keys({ts::kEsc, ts::Key('y'), ts::Key('y')}));
  std::map<size_t, TextScreen> shown;
  device.OnPresent([&](const TextScreen& screen) { shown[device.keys_read()] = screen; });
  platform::Console con(device);
  EXPECT_EQ(RunEditor(con, platform::Folder(folder.path()), &later), 0);

  EXPECT_EQ(shown.at(0).RowText(24).substr(17), "  Atomic Edition scripts (DUKE3D.GRP)" +
                                                    std::string(80 - 17 - 37, ' '));
  EXPECT_EQ(Highlighted(shown.at(0)), 1);
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"DUKE3D.GRP", "pelmora.val", "user.con"}));
  EXPECT_TRUE(ReadAll(folder / "user.con") == user_con);
  EXPECT_EQ(ReadAll(folder / "pelmora.val").size(),
            static_cast<size_t>(values::kExtendedRecordSize));
}

struct StartFailure {
  const char* name;
  bool present;
  size_t size;
  int exit_code;
};
std::ostream& operator<<(std::ostream& out, const StartFailure& c) { return out << c.name; }

class RunEditorStartTest : public ::testing::TestWithParam<StartFailure> {};

TEST_P(RunEditorStartTest, EndsBeforeAnythingIsDrawn) {
  const StartFailure& c = GetParam();
  TempFolder folder;
  if (c.present) {
    WriteAll(folder / "pelmora.val", RecordBytes(FactoryTable()).substr(0, c.size));
  }
  ts::ScriptedConsole device;
  platform::Console con(device);
  platform::ScopedEndCapture capture;
  try {
    RunEditor(con, platform::Folder(folder.path()));
    FAIL() << "the editor started";
  } catch (const platform::ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, c.exit_code);
    EXPECT_EQ(ended.report.substr(0, 18),
              "Runtime error " + std::string(c.exit_code < 10 ? "00" : "") +
                  std::to_string(c.exit_code) + " ");
  }
  EXPECT_EQ(device.present_count(), 0);
  EXPECT_EQ(ts::ScreenText(con.screen()), ts::ScreenText(TextScreen()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunEditorStartTest,
    ::testing::Values(StartFailure{"Missing", false, 0, 2}, StartFailure{"Empty", true, 0, 100},
                      StartFailure{"OneByteShort", true, 270, 100}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace editor
