// The UI kit every screen of the editor is drawn and driven with: colours, positioned
// text, cleared windows, framed and shadowed boxes, the vertical menu chooser, the boxed
// yes/no question and a short tone. It keeps no state; it works on the console's current
// window, colours and cursor, and documents what each routine leaves behind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace console {

using platform::Console;

// Item texts of a menu, item 1 first (index 0). A menu shows items 1 to its count: up to
// 18, as many as Enemy Info holds in a later game version's folder.
using MenuItemList = std::array<std::string, 18>;

// The plain key codes the kit and the screens act on; the extended keys' scan codes are
// term/scan_codes.h's.
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kBackspace = 8;

// A box on the screen, frame included, in screen coordinates.
struct BoxArea {
  int left, top, right, bottom;
};
// The box whose inside is the current window: the window and the one-cell frame around it.
BoxArea OpenBox(const Console& con);

// What the mouse event that the last key read stood for (none: a key) means to a screen
// whose innermost open box is `box`.
enum class MouseMeaning {
  kNone,       // a key, or an event that means nothing here (a release, a drag)
  kLeave,      // as Esc: a right click anywhere, or a left click outside the box
  kClick,      // a left click inside the box, at `column`, `row` of the current window
  kWheelUp,
  kWheelDown,
};
struct MouseAction {
  MouseMeaning meaning = MouseMeaning::kNone;
  int column = 0;  // of the current window, for kClick
  int row = 0;
};
MouseAction ReadMouse(const Console& con, const BoxArea& box);

void PlayTone(Console& con, int hz, int ms);
void SetColors(Console& con, int fg, int bg);
// Window coordinates. The cursor ends one place to the right.
void PutCharAt(Console& con, int x, int y, uint8_t ch);
void WriteAt(Console& con, int x, int y, std::string_view text);
// Screen coordinates; the rectangle stays the current window.
void ClearWindow(Console& con, int fg, int bg, int left, int top, int right, int bottom);
// Hides the cursor on (x, y): a blank in (colour, colour), the cursor back on it. The
// current colours stay (colour, colour).
void ParkCursor(Console& con, int x, int y, int colour);
// Screen coordinates. Leaves the inside as the current window in (fg, bg).
void DrawBox(Console& con, int fg, int bg, int left, int top, int width, int height,
             bool frame, bool shadow);
// Runs a vertical menu until Enter or Esc. `selection` in and out (1-based); `key` out
// (13 or 27). Item i stands at (x, y + i - 1) of the current window, already drawn by the
// caller in (fg, bg). Up (72) and Down (80) move the highlight, wrapping at both ends;
// every other code only redraws the current item. Enter leaves the chosen item
// highlighted with the cursor parked on its first cell; Esc redraws it normally and
// highlights and returns the last item, the cursor not parked again. With the mouse (the
// menu's box is the current window and its frame): a left click on an item's row moves
// the highlight there and chooses it as Enter; the wheel moves as Up and Down; a right
// click, or a left click outside the box, is Esc.
void MenuChoose(Console& con, int fg, int bg, int hi_fg, int hi_bg, int x, int y, int count,
                uint8_t& selection, uint8_t& key, const MenuItemList& items);
// The question in a framed, shadowed box at (left, top), four columns wider than the
// question; true for Enter, Y or y, false for Esc, N or n, every other code ignored. The
// box stays, its inside the current window, the colours (bg, bg). A click on the Y or the
// N of "<Y/N>" in the question answers it; a right click, or a click outside the box, is
// Esc.
bool AskYesNo(Console& con, int fg, int bg, int left, int top, std::string_view question);

}  // namespace console
