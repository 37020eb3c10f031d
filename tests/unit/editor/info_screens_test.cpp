// The UDC chart, its notes and the About box on the scripted console: each box cell by
// cell with its colours, F1 opening the notes and the chart drawn again after them, and
// every other key changing nothing.

#include "editor/info_screens.h"

#include <map>
#include <string>
#include <vector>

#include "console/kit.h"
#include "gtest/gtest.h"
#include "platform/console.h"
#include "term/text_screen.h"
#include "tests/support/scripted_console.h"

namespace editor {
namespace {

namespace ts = testing_support;
using term::TextScreen;

// A console over scripted keys on the main screen's blue, keeping the screen shown before
// each key read by the number of key codes read until then.
struct Rig {
  explicit Rig(const ts::KeyCodes& keys) : device(keys), con(device) {
    device.OnPresent([this](const TextScreen& screen) { shown[device.keys_read()] = screen; });
    console::ClearWindow(con, 14, 1, 1, 1, 80, 25);
  }
  ts::ScriptedConsole device;
  platform::Console con;
  std::map<size_t, TextScreen> shown;
};

// A framed box as glyph rows: `top` and `bottom` are the frame rows, `lines` the inside,
// each padded with blanks to `inner` columns.
std::string Framed(const std::string& top, const std::vector<std::string>& lines,
                   size_t rows, size_t inner, const std::string& bottom) {
  std::string text = top + "\n";
  for (size_t i = 0; i < rows; ++i) {
    std::string line = i < lines.size() ? lines[i] : "";
    line.resize(inner, ' ');
    text += "║" + line + "║\n";
  }
  return text + bottom + "\n";
}
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

const std::string kChart = Framed(
    "╔" + Repeat("═", 15) + " UDC Value Chart " + Repeat("═", 15) + "╗",
    {
        "  Steroid Bottle: 200            Trooper: 30",
        "      Scuba Tank: 3200           Pig Cop: 100",
        "   Holoduke Pack: 1600        PC Armor 1: 75",
        "    Jetpack Fuel: 600         PC Armor 2: 50",
        "     Boot Amount: 100          Recon Car: 250",
        "    Night Vision: 1200         Octabrain: 175",
        "      Kick Power: 10              Turret: 30",
        "    Pistol Power: 6        Rotate Turret: 40",
        "   Shotgun Power: 10              Lizard: 100",
        "  Chaingun Power: 9                Drone: 150",
        "       RPG Power: 140              Shark: 35",
        "  Pipebomb Power: 140          Commander: 350",
        "  Tripbomb Power: 100          Mini Boss: 1000",
        "   Freezer Power: 16      Episode 1 Boss: 4500",
        "      RPG Radius: 1780    Episode 2 Boss: 4500",
        " PipeBomb Radius: 2500    Episode 3 Boss: 4500",
        " Shrinker Radius: 650",
        " Tripbomb Radius: 3800",
    },
    18, 47, "╚" + Repeat("═", 11) + " Press <F1> for UDC Notes " + Repeat("═", 10) + "╝");

const std::string kNotes = Framed("╔" + Repeat("═", 39) + "╗",
                                  {
                                      "  This  chart  shows the  UDC  values",
                                      "  (User Defined Change) for all items",
                                      "  which are modified  by precentages.",
                                      "  Here the items are shown at 100% so",
                                      "  you can  judge UDC  changes better.",
                                      "  These are the  actual values in the",
                                      "  original factory set .CON files.",
                                  },
                                  7, 39, "╚" + Repeat("═", 39) + "╝");

std::string Chart(const TextScreen& s) { return ts::ScreenGlyphs(s, 23, 3, 71, 22); }
std::string Notes(const TextScreen& s) { return ts::ScreenGlyphs(s, 26, 7, 66, 15); }

TEST(ShowUdcChartTest, ChartNotesAndTheChartDrawnAgain) {
  // Codes before each screen: 0 the chart, 1 after x, 2 after F1's zero code, 3 the
  // notes, 4 to 6 after F1 and q in the notes, 7 the chart again after Esc.
  Rig rig(ts::Keys({ts::Key('x'), ts::kF1, ts::kF1, ts::Key('q'), ts::kEsc, ts::kEnter}));
  ShowUdcChart(rig.con);
  EXPECT_EQ(rig.device.keys_left(), 0u);

  const TextScreen& chart = rig.shown.at(0);
  EXPECT_EQ(Chart(chart), kChart);
  // The title white on light grey but for its first blank, where the cursor is parked;
  // the hint and the lines black on light grey.
  EXPECT_EQ(ts::ColorGrid(chart, 38, 3, 56, 3), "70" "77" + Repeat("7F", 16) + "70\n");
  EXPECT_EQ(ts::ColorGrid(chart, 34, 22, 61, 22), Repeat("70", 28) + "\n");
  EXPECT_EQ(ts::ColorGrid(chart, 24, 4, 28, 4), Repeat("70", 5) + "\n");
  EXPECT_EQ(chart.cursor_column(), 39);
  EXPECT_EQ(chart.cursor_row(), 3);
  // The shadow: columns 72 and 73 from row 4, row 23 from column 25.
  EXPECT_EQ(ts::BackgroundGrid(chart, 71, 3, 74, 4), "7111\n7001\n");
  EXPECT_EQ(ts::BackgroundGrid(chart, 23, 23, 26, 24), "1100\n1111\n");

  for (size_t codes : {1u, 2u}) {
    EXPECT_EQ(ts::ScreenText(rig.shown.at(codes)), ts::ScreenText(chart)) << codes;
    EXPECT_EQ(ts::ColorGrid(rig.shown.at(codes)), ts::ColorGrid(chart)) << codes;
  }

  const TextScreen& notes = rig.shown.at(3);
  EXPECT_EQ(Notes(notes), kNotes);
  EXPECT_EQ(ts::ColorGrid(notes, 27, 8, 30, 9), "33303030\n30303030\n");
  // Its shadow falls on the chart: columns 67 and 68 from row 8, row 16 from column 28.
  EXPECT_EQ(ts::BackgroundGrid(notes, 66, 7, 68, 16), "377\n" + Repeat("300\n", 8) + "000\n");
  for (size_t codes : {4u, 5u, 6u}) {
    EXPECT_EQ(ts::ScreenText(rig.shown.at(codes)), ts::ScreenText(notes)) << codes;
  }

  // Closing the notes draws the whole chart again over them.
  const TextScreen& again = rig.shown.at(7);
  EXPECT_EQ(ts::ScreenText(again), ts::ScreenText(chart));
  EXPECT_EQ(ts::ColorGrid(again), ts::ColorGrid(chart));
}

TEST(ShowUdcChartTest, EveryCodeJudgedOnItsOwn) {
  // The plain code 59 (';') opens the notes as F1 does; Enter closes them; Esc and Enter
  // leave the chart.
  for (const ts::KeyCodes& leave : {ts::kEsc, ts::kEnter}) {
    Rig rig(ts::Keys({ts::Key(';'), ts::kEnter, leave}));
    ShowUdcChart(rig.con);
    EXPECT_EQ(rig.device.keys_left(), 0u);
    EXPECT_EQ(Notes(rig.shown.at(1)), kNotes);
    EXPECT_EQ(Chart(rig.shown.at(2)), kChart);
  }
}

// With the mouse: a click on the hint opens the notes; inside a box a click does nothing;
// a click outside the innermost box, or a right click, leaves it as Esc does.
TEST(ShowUdcChartTest, TheMouseOpensTheNotesAndLeaves) {
  Rig rig(ts::Keys({ts::Click(30, 10), ts::Click(40, 22), ts::Click(40, 10),
                    ts::Click(10, 10), ts::RightClick(40, 10)}));
  ShowUdcChart(rig.con);
  EXPECT_EQ(rig.device.keys_left(), 0u);
  EXPECT_EQ(Chart(rig.shown.at(6)), kChart);   // the click inside the chart changed nothing
  EXPECT_EQ(Notes(rig.shown.at(12)), kNotes);  // the hint opened the notes
  EXPECT_EQ(Notes(rig.shown.at(18)), kNotes);  // a click inside them changed nothing
  EXPECT_EQ(Chart(rig.shown.at(24)), kChart);  // a click outside closed them
}

TEST(ShowAboutTest, AClickOutsideTheBoxOrARightClickLeaves) {
  for (const ts::KeyCodes& leave :
       {ts::Click(5, 20), ts::Click(75, 8), ts::RightClick(40, 8)}) {
    Rig rig(ts::Keys({ts::Click(40, 8), ts::WheelDown(40, 8), leave}));
    ShowAbout(rig.con);
    EXPECT_EQ(rig.device.keys_left(), 0u) << ts::DescribeKeys(leave);
  }
}

TEST(ShowAboutTest, BoxCellByCell) {
  for (const ts::KeyCodes& leave : {ts::kEsc, ts::kEnter}) {
    Rig rig(ts::Keys({ts::Key('x'), ts::kF1, ts::kUp, leave}));
    ShowAbout(rig.con);
    EXPECT_EQ(rig.device.keys_left(), 0u);
    const TextScreen& about = rig.shown.at(0);
    EXPECT_EQ(ts::ScreenGlyphs(about, 25, 2, 74, 14),
              Framed("╔" + Repeat("═", 48) + "╗",
                     {
                         "         Pelmora Version 2.0 by Tobrenik",
                         "",
                         "           For use with Duke Nukem 3D",
                         "             Version 1.3d Shareware",
                         "",
                         "           Copyright (c) 1996 Tobrenik",
                         "                 Date - May, 1996",
                         "         E-Mail - tobrenik@example.org",
                         "   Web Page - http://www.example.org/pelmora/",
                         "",
                         "            This program is Freeware! ",
                     },
                     11, 48, "╚" + Repeat("═", 48) + "╝"));
    // Row 1 blue, rows 3 and 4 red, the rest black, on light grey; the freeware line
    // white on black from column 12; the cursor parked on the first inner cell.
    EXPECT_EQ(ts::ColorGrid(about, 26, 3, 29, 3), "77717171\n");
    EXPECT_EQ(ts::ColorGrid(about, 26, 5, 29, 6), "70747474\n70747474\n");
    EXPECT_EQ(ts::ColorGrid(about, 26, 9, 29, 12),
              "70707070\n70707070\n70707070\n70707070\n");
    EXPECT_EQ(ts::ColorGrid(about, 36, 13, 65, 13),
              "70" + Repeat("0F", 27) + "7070\n");
    EXPECT_EQ(about.cursor_column(), 26);
    EXPECT_EQ(about.cursor_row(), 3);
    for (size_t codes = 1; codes <= 5; ++codes) {
      EXPECT_EQ(ts::ScreenText(rig.shown.at(codes)), ts::ScreenText(about)) << codes;
      EXPECT_EQ(ts::ColorGrid(rig.shown.at(codes)), ts::ColorGrid(about)) << codes;
    }
  }
}

}  // namespace
}  // namespace editor
