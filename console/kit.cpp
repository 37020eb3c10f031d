// The UI kit on the console: every routine works on the console's current window, colours
// and cursor and leaves them as its header comment says.

#include "console/kit.h"

#include <algorithm>
#include <optional>

#include "term/colors.h"
#include "term/cp437.h"
#include "term/scan_codes.h"

namespace console {

namespace {

using term::scan_codes::kDown;
using term::scan_codes::kUp;

// Item texts, questions and other texts are Pascal strings of at most 255 characters.
constexpr size_t kMaxText = 255;

void DrawItem(Console& con, int fg, int bg, int x, int y, uint8_t item,
              const MenuItemList& items) {
  SetColors(con, fg, bg);
  WriteAt(con, x, y + item - 1, items[static_cast<size_t>(item - 1)]);
}

// One step of MenuChoose: the current item back to normal, the selection moved for Up or
// Down (wrapping at both ends), the new item highlighted. Any other code only redraws the
// current item in place, so the 0 of an extended key changes nothing visible.
void MoveHighlight(Console& con, int fg, int bg, int hi_fg, int hi_bg, int x, int y,
                   int count, uint8_t& selection, uint8_t key, const MenuItemList& items) {
  DrawItem(con, fg, bg, x, y, selection, items);
  if (key == kUp) {
    selection = selection == 1 ? static_cast<uint8_t>(count)
                               : static_cast<uint8_t>(selection - 1);
  } else if (key == kDown) {
    selection = selection == count ? uint8_t{1} : static_cast<uint8_t>(selection + 1);
  }
  DrawItem(con, hi_fg, hi_bg, x, y, selection, items);
}

}  // namespace

BoxArea OpenBox(const Console& con) {
  const term::TextScreen& screen = con.screen();
  return {screen.window_left() - 1, screen.window_top() - 1, screen.window_right() + 1,
          screen.window_bottom() + 1};
}

MouseAction ReadMouse(const Console& con, const BoxArea& box) {
  using term::MouseEvent;
  const std::optional<MouseEvent>& event = con.Mouse();
  if (!event) return {};
  switch (event->action) {
    case MouseEvent::Action::kWheelUp:
      return {MouseMeaning::kWheelUp};
    case MouseEvent::Action::kWheelDown:
      return {MouseMeaning::kWheelDown};
    case MouseEvent::Action::kPress:
      break;
    default:
      return {};
  }
  if (event->button == MouseEvent::Button::kRight) return {MouseMeaning::kLeave};
  if (event->button != MouseEvent::Button::kLeft) return {};
  if (event->column < box.left || event->column > box.right || event->row < box.top ||
      event->row > box.bottom) {
    return {MouseMeaning::kLeave};
  }
  const term::TextScreen& screen = con.screen();
  return {MouseMeaning::kClick, event->column - screen.window_left() + 1,
          event->row - screen.window_top() + 1};
}

void PlayTone(Console& con, int hz, int ms) { con.Tone(hz, ms); }

void SetColors(Console& con, int fg, int bg) { con.SetColors(fg, bg); }

void PutCharAt(Console& con, int x, int y, uint8_t ch) {
  con.GotoXY(x, y);
  con.Write(ch);
}

void WriteAt(Console& con, int x, int y, std::string_view text) {
  con.GotoXY(x, y);
  con.Write(text.substr(0, kMaxText));
}

void ClearWindow(Console& con, int fg, int bg, int left, int top, int right, int bottom) {
  SetColors(con, fg, bg);
  con.SetWindow(left, top, right, bottom);
  con.ClearWindow();
}

void ParkCursor(Console& con, int x, int y, int colour) {
  SetColors(con, colour, colour);
  PutCharAt(con, x, y, ' ');
  con.GotoXY(x, y);
}

void DrawBox(Console& con, int fg, int bg, int left, int top, int width, int height,
             bool frame, bool shadow) {
  const int right = left + width - 1;
  const int bottom = top + height - 1;
  con.SetWindow(1, 1, term::kScreenWidth, term::kScreenHeight);
  if (shadow) {
    ClearWindow(con, term::kBlack, term::kBlack, left + 2, top + 1, right + 2, bottom + 1);
  }
  ClearWindow(con, fg, bg, left, top, right, bottom);
  con.SetWindow(1, 1, term::kScreenWidth, term::kScreenHeight);
  if (frame) {
    namespace glyphs = term::glyphs;
    for (int x = left + 1; x <= right - 1; ++x) {
      PutCharAt(con, x, top, glyphs::kDoubleHorizontal);
      PutCharAt(con, x, bottom, glyphs::kDoubleHorizontal);
    }
    for (int y = top + 1; y <= bottom - 1; ++y) {
      PutCharAt(con, left, y, glyphs::kDoubleVertical);
      PutCharAt(con, right, y, glyphs::kDoubleVertical);
    }
    PutCharAt(con, left, top, glyphs::kDoubleTopLeft);
    PutCharAt(con, right, top, glyphs::kDoubleTopRight);
    PutCharAt(con, left, bottom, glyphs::kDoubleBottomLeft);
    PutCharAt(con, right, bottom, glyphs::kDoubleBottomRight);
  }
  con.SetWindow(left + 1, top + 1, right - 1, bottom - 1);
  SetColors(con, fg, bg);
}

void MenuChoose(Console& con, int fg, int bg, int hi_fg, int hi_bg, int x, int y, int count,
                uint8_t& selection, uint8_t& key, const MenuItemList& items) {
  count = std::clamp(count, 1, static_cast<int>(items.size()));
  // A selection outside the menu (never passed by the screens) starts on the first item.
  if (selection < 1 || selection > count) selection = 1;
  DrawItem(con, hi_fg, hi_bg, x, y, selection, items);
  const BoxArea box = OpenBox(con);
  for (;;) {
    ParkCursor(con, x, y + selection - 1, hi_bg);
    key = con.ReadKey();
    const MouseAction mouse = ReadMouse(con, box);
    if (mouse.meaning == MouseMeaning::kLeave) key = kEsc;
    if (mouse.meaning == MouseMeaning::kWheelUp) key = kUp;
    if (mouse.meaning == MouseMeaning::kWheelDown) key = kDown;
    if (mouse.meaning == MouseMeaning::kClick && mouse.row >= y && mouse.row < y + count) {
      // As the arrow keys would move the highlight there, then Enter.
      DrawItem(con, fg, bg, x, y, selection, items);
      selection = static_cast<uint8_t>(mouse.row - y + 1);
      DrawItem(con, hi_fg, hi_bg, x, y, selection, items);
      ParkCursor(con, x, y + selection - 1, hi_bg);
      key = kEnter;
    }
    if (key == kEnter || key == kEsc) break;
    MoveHighlight(con, fg, bg, hi_fg, hi_bg, x, y, count, selection, key, items);
  }
  if (key == kEsc) {
    DrawItem(con, fg, bg, x, y, selection, items);
    selection = static_cast<uint8_t>(count);
    DrawItem(con, hi_fg, hi_bg, x, y, selection, items);
  }
}

bool AskYesNo(Console& con, int fg, int bg, int left, int top, std::string_view question) {
  question = question.substr(0, kMaxText);
  DrawBox(con, fg, bg, left, top, static_cast<int>(question.size()) + 4, 3, /*frame=*/true,
          /*shadow=*/true);
  WriteAt(con, 2, 1, question);
  ParkCursor(con, 1, 1, bg);
  const BoxArea box = OpenBox(con);
  // The Y of "<Y/N>" in the inside's first row (the question starts in its column 2).
  const size_t marks = question.find("<Y/N>");
  const int yes_column = marks == std::string_view::npos ? -1 : static_cast<int>(marks) + 3;
  for (;;) {
    uint8_t key = con.ReadKey();
    const MouseAction mouse = ReadMouse(con, box);
    if (mouse.meaning == MouseMeaning::kLeave) key = kEsc;
    if (mouse.meaning == MouseMeaning::kClick && mouse.row == 1 && yes_column > 0) {
      if (mouse.column == yes_column) key = 'Y';
      if (mouse.column == yes_column + 2) key = 'N';
    }
    switch (key) {
      case kEnter:
      case 'Y':
      case 'y':
        return true;
      case kEsc:
      case 'N':
      case 'n':
        return false;
      default:
        break;  // anything else is ignored without a sound
    }
  }
}

}  // namespace console
