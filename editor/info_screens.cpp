// The UDC chart, its notes and the About box: fixed texts in fixed boxes.

#include "editor/info_screens.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "console/kit.h"
#include "editor/screen_colors.h"
#include "term/colors.h"
#include "term/scan_codes.h"

namespace editor {
namespace {

// Reference numbers for every item changed by percentages. Left column: colon in column
// 17, number from 19; right column: colon in 41, number from 43. Six of them differ from
// the factory values on purpose; they are shown as they stand.
constexpr std::array<std::string_view, 18> kChart = {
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
};

constexpr std::array<std::string_view, 7> kNotes = {
    "  This  chart  shows the  UDC  values",
    "  (User Defined Change) for all items",
    "  which are modified  by precentages.",
    "  Here the items are shown at 100% so",
    "  you can  judge UDC  changes better.",
    "  These are the  actual values in the",
    "  original factory set .CON files.",
};

// One text of the About box, at (column, row) of its inner window, in (fg, bg).
struct AboutLine {
  int column, row, fg, bg;
  std::string_view text;
};

// Top to bottom; rows 2, 5 and 10 stay empty. Titles are centred in the 48 columns of the
// inner window; the addresses are at the reserved domain example.org.
using term::kBlack;
using term::kBlue;
using term::kLightGray;
using term::kRed;
using term::kWhite;
constexpr std::array<AboutLine, 8> kAbout = {{
    {2, 1, kBlue, kLightGray, "        Pelmora Version 2.0 by Tobrenik"},
    {2, 3, kRed, kLightGray, "          For use with Duke Nukem 3D"},
    {2, 4, kRed, kLightGray, "            Version 1.3d Shareware"},
    {2, 6, kBlack, kLightGray, "          Copyright (c) 1996 Tobrenik"},
    {2, 7, kBlack, kLightGray, "                Date - May, 1996"},
    {2, 8, kBlack, kLightGray, "        E-Mail - tobrenik@example.org"},
    {2, 9, kBlack, kLightGray, "  Web Page - http://www.example.org/pelmora/"},
    {12, 11, kWhite, kBlack, " This program is Freeware! "},
}};

// The notes: black on cyan.
constexpr int kNotesFg = term::kBlack, kNotesBg = term::kCyan;

// Reads key codes until Enter or Esc (a right click, or a click outside `box`); every
// other code is ignored.
void WaitForEnterOrEsc(platform::Console& con, const console::BoxArea& box) {
  while (true) {
    const uint8_t key = con.ReadKey();
    if (key == console::kEnter || key == console::kEsc) return;
    if (console::ReadMouse(con, box).meaning == console::MouseMeaning::kLeave) return;
  }
}

using term::scan_codes::kF1;

constexpr console::BoxArea kChartBox = {23, 3, 71, 22};
constexpr console::BoxArea kNotesBox = {26, 7, 66, 15};
constexpr console::BoxArea kAboutBox = {25, 2, 74, 14};
// The hint " Press <F1> for UDC Notes " on the chart's bottom frame row: a click on it is F1.
constexpr console::BoxArea kChartHint = {35, 22, 60, 22};

// Writes `lines` one per row from the top left of the current window, without a line end
// after the last.
template <size_t N>
void WriteLines(platform::Console& con, const std::array<std::string_view, N>& lines) {
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) con.NewLine();
    con.Write(lines[i]);
  }
}

void DrawChart(platform::Console& con) {
  console::DrawBox(con, kBoxFg, kBoxBg, 23, 3, 49, 20, /*frame=*/true, /*shadow=*/true);
  WriteLines(con, kChart);
  // The hint on the bottom frame row, in the box's colours.
  con.SetWindow(35, 22, 80, 22);
  console::WriteAt(con, 1, 1, " Press <F1> for UDC Notes ");
  // The title on the top frame row.
  con.SetWindow(39, 3, 80, 3);
  console::SetColors(con, kFrameTextFg, kFrameTextBg);
  console::WriteAt(con, 1, 1, " UDC Value Chart ");
  console::ParkCursor(con, 1, 1, kBoxBg);
}

}  // namespace

void ShowUdcChart(platform::Console& con) {
  uint8_t key = kF1;  // so that the first pass draws
  while (true) {
    if (key == kF1) DrawChart(con);
    // F1 arrives as 0, then 59; each code is judged on its own and the 0 does nothing.
    key = con.ReadKey();
    const console::MouseAction mouse = console::ReadMouse(con, kChartBox);
    if (mouse.meaning == console::MouseMeaning::kLeave) key = console::kEsc;
    if (mouse.meaning == console::MouseMeaning::kClick) {
      const term::MouseEvent& event = *con.Mouse();
      if (event.row == kChartHint.top && event.column >= kChartHint.left &&
          event.column <= kChartHint.right) {
        key = kF1;
      }
    }
    if (key == kF1) ShowUdcNotes(con);
    if (key == console::kEnter || key == console::kEsc) return;
  }
}

void ShowUdcNotes(platform::Console& con) {
  console::DrawBox(con, kNotesFg, kNotesBg, 26, 7, 41, 9, /*frame=*/true, /*shadow=*/true);
  WriteLines(con, kNotes);
  console::ParkCursor(con, 1, 1, kNotesBg);
  WaitForEnterOrEsc(con, kNotesBox);
}

void ShowAbout(platform::Console& con) {
  console::DrawBox(con, kBoxFg, kBoxBg, 25, 2, 50, 13, /*frame=*/true, /*shadow=*/true);
  for (const AboutLine& line : kAbout) {
    console::SetColors(con, line.fg, line.bg);
    console::WriteAt(con, line.column, line.row, line.text);
  }
  console::ParkCursor(con, 1, 1, kBoxBg);
  WaitForEnterOrEsc(con, kAboutBox);
}

}  // namespace editor
