// The main screen, the main menu and the start and end of a run of the editor.

#include "editor/main_screen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/kit.h"
#include "editor/info_editors.h"
#include "editor/info_screens.h"
#include "editor/screen_colors.h"
#include "editor/setup_viewer.h"
#include "editor/values_file.h"
#include "term/colors.h"
#include "term/cp437.h"
#include "values/value_table.h"

namespace editor {

using values::ValueTable;
namespace {

using console::kEnter;
using console::kEsc;

// The main menu's entries, item 1 first. Each label is painted by DrawMainScreen; the
// menu draws the item text, the label with a blank either side, one column to its left,
// so that the highlight bar is one blank wider than the word on each side.
enum class MainMenuItem : uint8_t {
  PlayerInfo = 1,
  WeaponInfo,
  EnemyInfo,
  CurrentSetup,
  CurrentFiles,
  ResetDefault,
  UdcChart,
  About,
  Exit,
};

constexpr int kMenuCount = 9;
constexpr std::array<std::string_view, kMenuCount> kLabels = {
    "Player Info",   "Weapon Info", "Enemy Info",    "Current Setup", "Current Files",
    "Reset Default", "UDC Chart",   "About Pelmora", "Exit Pelmora",
};

// The letter P in block graphics, cyan on magenta: '#' a full block, '_' a lower half
// block, '^' an upper half block. Each row is 13 characters and starts and ends with a
// blank.
constexpr std::array<std::string_view, 4> kLogo = {
    "   ##^^^^#_  ",
    "   ##____#^  ",
    "   ##        ",
    "  _##_       ",
};
constexpr int kLogoFg = term::kCyan, kLogoBg = term::kMagenta;

// The glyph a character of kLogo stands for.
uint8_t LogoGlyph(char picture) {
  switch (picture) {
    case '#': return term::glyphs::kFullBlock;
    case '_': return term::glyphs::kLowerHalfBlock;
    case '^': return term::glyphs::kUpperHalfBlock;
    default: return static_cast<uint8_t>(picture);
  }
}

constexpr std::string_view kVersionTag = " Pelmora 2.0 ";
constexpr int kVersionFg = term::kLightGreen, kVersionBg = term::kBlack;
// Where a later version's folder says which scripts are edited: a line of its own under
// the boxes, right of the panel.
constexpr int kGameLabelColumn = 20;
constexpr int kGameLabelRow = 24;

// Every question box of the main program stands at screen column 21, row 2.
bool Ask(platform::Console& con, std::string_view question) {
  return console::AskYesNo(con, kBoxFg, kBoxBg, 21, 2, question);
}

console::MenuItemList MainMenuItems() {
  console::MenuItemList items;
  for (int i = 0; i < kMenuCount; ++i) {
    // Appended to a string of its own: `" " + std::string(label)` trips GCC 12's
    // -Wrestrict at -O3, a known false positive of its optimiser.
    items[static_cast<size_t>(i)] =
        std::string(" ").append(kLabels[static_cast<size_t>(i)]).append(" ");
  }
  return items;
}

// Runs the screen of one menu entry (1 to 8); it returns when the user leaves it.
// `later` and `choices` are those of a later version's folder, or none.
void RunAction(platform::Console& con, const platform::Folder& folder, ValueTable& table,
               MainMenuItem item, const LaterGame* later, const ItemChoices& choices) {
  const values::LaterValues* later_values = later != nullptr ? &table.later : nullptr;
  switch (item) {
    case MainMenuItem::PlayerInfo:
      PlayerInfoEditor(con, table.player, choices);
      break;
    case MainMenuItem::WeaponInfo:
      WeaponInfoEditor(con, table.maxAmmo, table.boxAmmo, table.weaponPower,
                       table.blastRadius, choices);
      break;
    case MainMenuItem::EnemyInfo:
      EnemyInfoEditor(con, table.enemy, choices);
      break;
    case MainMenuItem::CurrentSetup:
      SetupViewer(con, table.player, table.maxAmmo, table.boxAmmo, table.weaponPower,
                  table.blastRadius, table.enemy, later_values);
      break;
    case MainMenuItem::CurrentFiles:
      ShowCurrentFiles(con, folder, later);
      break;
    case MainMenuItem::ResetDefault:
      // The reset reaches the disk at once, whatever is answered on leaving.
      if (Ask(con, "Reset Default Values? <Y/N>")) ResetDefaults(table, folder, later);
      break;
    case MainMenuItem::UdcChart:
      ShowUdcChart(con);
      break;
    case MainMenuItem::About:
      ShowAbout(con);
      break;
    case MainMenuItem::Exit:
      break;
  }
}

}  // namespace

void DrawMainScreen(platform::Console& con, std::string_view game_label) {
  console::ClearWindow(con, kScreenFg, kScreenBg, 1, 1, 80, 25);
  if (!game_label.empty()) {
    // Below every box the menus open, in the screen's own colours; never as far as the
    // last column, so that the line never wraps.
    console::ClearWindow(con, kScreenFg, kScreenBg, kGameLabelColumn, kGameLabelRow, 80,
                         kGameLabelRow);
    con.Write(game_label.substr(0, 80 - kGameLabelColumn));
  }
  console::DrawBox(con, kBoxFg, kBoxBg, 1, 1, 17, 25, /*frame=*/false, /*shadow=*/false);
  for (int i = 0; i < kMenuCount; ++i) {
    console::WriteAt(con, 2, 2 + i, kLabels[static_cast<size_t>(i)]);
  }
  console::SetColors(con, kLogoFg, kLogoBg);
  for (int i = 0; i < static_cast<int>(kLogo.size()); ++i) {
    con.GotoXY(2, 15 + i);
    for (const char picture : kLogo[static_cast<size_t>(i)]) con.Write(LogoGlyph(picture));
  }
  console::SetColors(con, kVersionFg, kVersionBg);
  console::WriteAt(con, 2, 19, kVersionTag);
}

int RunEditor(platform::Console& con, const platform::Folder& start, const LaterGame* later) {
  ValueTable table;
  LoadValues(table, start, later);
  // The saves find the folder's names as they are when each is made, not as at the start.
  const platform::Folder folder(start.path(), start.fs());
  // A later version's folder offers its own values and the lists of its stock.
  std::optional<StockItemTexts> texts;
  ItemChoices choices;
  if (later != nullptr) {
    texts.emplace(later->stock);
    choices = ItemChoices{&*texts, &table.later};
  }
  const std::string_view game_label = later != nullptr ? later->label : std::string_view();

  const console::MenuItemList items = MainMenuItems();
  uint8_t selection = static_cast<uint8_t>(MainMenuItem::PlayerInfo);
  uint8_t key = 0;
  bool leaving = false;
  while (!leaving) {
    DrawMainScreen(con, game_label);
    console::MenuChoose(con, kBoxFg, kBoxBg, kHighlightFg, kHighlightBg, 1, 2, kMenuCount,
                        selection, key, items);
    const auto item = static_cast<MainMenuItem>(selection);
    if (key == kEsc || (key == kEnter && item == MainMenuItem::Exit)) {
      // After Esc the menu has already moved the selection to Exit, so a no brings the
      // menu back with Exit highlighted.
      leaving = Ask(con, "Are You Sure? <Y/N>");
    } else if (key == kEnter) {
      RunAction(con, folder, table, item, later, choices);
    }
  }

  // Four columns wider than the exit question, this box covers it and its shadow.
  if (Ask(con, "Save all changes? <Y/N>")) SaveAll(table, folder, later);
  // The screen as DOS leaves it to the shell: light grey on black.
  console::ClearWindow(con, term::kLightGray, term::kBlack, 1, 1, 80, 25);
  con.Write(kFarewell);
  con.NewLine();
  con.Flush();
  return 0;
}

}  // namespace editor
