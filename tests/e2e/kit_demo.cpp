// A small program drawn with the console kit on the real terminal, for the end-to-end tests
// of the terminal: a main screen, a framed and shadowed box holding a menu, a row of bytes
// from the control range, and a yes/no question. Enter on an item shows it on the main
// screen; " Load " first opens the file demo.dat in the current folder, so that without one
// it ends with the run-time error report and exit code 2; Esc or "Leave demo" asks "Leave
// the demo? <Y/N>"; a yes clears the screen, writes "Demo ended." and ends with exit code 0.
// With --default-colors, light grey on black is shown in the terminal's own colours (as
// the reset tool shows it).

#include <cstdint>
#include <string>
#include <string_view>

#include "console/kit.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"

namespace {

constexpr int kItems = 4;
const console::MenuItemList kMenu = {" Load ", " Save ", " Options ", " Leave demo "};

// The main screen: yellow on blue, a title, and the control-range bytes in light grey on
// black on row 24, each a glyph and none acting on the terminal.
void DrawMainScreen(platform::Console& con) {
  console::ClearWindow(con, 14, 1, 1, 1, 80, 25);
  console::WriteAt(con, 3, 2, "Terminal demo: arrows move, Enter chooses, Esc leaves");
  console::SetColors(con, 7, 0);
  console::WriteAt(con, 1, 24, "Bytes:");
  for (const int byte : {0, 1, 7, 8, 9, 10, 13, 27, 127, 176, 219, 254}) {
    con.Write(' ');
    con.Write(static_cast<uint8_t>(byte));
  }
}

// The box with its items in the normal colours; its inside is the current window after.
void DrawMenuBox(platform::Console& con) {
  console::DrawBox(con, 0, 7, 28, 6, 24, 8, true, true);
  for (int item = 1; item <= kItems; ++item) console::WriteAt(con, 2, item + 1, kMenu[item - 1]);
}

}  // namespace

int main(int argc, char** argv) {
  platform::TerminalOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--default-colors") options.default_colors = true;
  }
  auto terminal = platform::OpenTerminal(options);
  platform::Console con(*terminal);

  DrawMainScreen(con);
  uint8_t selection = 1;
  uint8_t key = 0;
  for (;;) {
    DrawMenuBox(con);
    console::MenuChoose(con, 0, 7, 14, 0, 2, 2, kItems, selection, key, kMenu);
    if (key == console::kEnter && selection < kItems) {
      if (selection == 1) platform::InputFile::Open(platform::Folder(), "demo.dat").Close();
      console::ClearWindow(con, 14, 1, 3, 20, 78, 20);
      console::WriteAt(con, 1, 1, "You chose:" + kMenu[selection - 1]);
      continue;
    }
    if (console::AskYesNo(con, 0, 7, 28, 16, "Leave the demo? <Y/N>")) break;
    DrawMainScreen(con);
  }
  console::ClearWindow(con, 7, 0, 1, 1, 80, 25);
  con.Write("Demo ended.");
  con.Flush();
  return 0;
}
