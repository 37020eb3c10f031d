// The value choice dialog and its UDC entry, driven by the table of the six list kinds.

#include "editor/value_dialog.h"

#include <algorithm>
#include <string>

#include "console/kit.h"
#include "editor/screen_colors.h"

namespace editor {

using values::ValueText;

namespace {

constexpr int kToneHz = 700, kToneMs = 50;  // a key the UDC field refuses

// Indexed by ChoiceList. Fields: captions, entries, field width, box column and row, box
// width and height, UDC box column and row, UDC prompt, cleared area (columns, rows
// beyond the box's corner), absolute.
constexpr std::array<ChoiceListLayout, 6> kLayouts = {{
    {{" 100 ", " 200 ", " 300 ", " 400 ", " 500 ", " 600 ", " 700 ", " 800 ", " 900 ",
      " UDC "},
     10, 3, 49, 2, 9, 12, 34, 17, "Enter new value (0-999)", 16, 13, true},
    {{" 50 ", " 100 ", " 200 ", " 300 ", " 400 ", " 500 ", " 600 ", " 700 ", " 800 ",
      " 900 ", " UDC "},
     11, 3, 67, 2, 9, 13, 30, 15, "Enter new value (0-999)", 10, 14, true},
    {{"   0% ", "  25% ", "  50% ", "  75% ", " 100% ", "  UDC "},
     6, 4, 49, 2, 10, 8, 34, 17, "Enter new value (0-9999)", 27, 9, false},
    {{"   25% ", "   50% ", "  100% ", "  500% ", " 1000% ", " 5000% ", "   UDC "},
     7, 4, 67, 2, 11, 9, 41, 14, "Enter new value (0-9999)", 12, 10, false},
    {{"   25% ", "   50% ", "  100% ", "  500% ", " 1000% ", "   UDC "},
     6, 4, 46, 2, 11, 8, 46, 12, "Enter new value (0-9999)", 18, 8, false},
    {{"  25% ", "  50% ", " 100% ", " 250% ", " 500% ", "  UDC "},
     6, 5, 0, 0, 10, 8, 46, 12, "Enter new value (0-99999)", 11, 8, false},
}};

bool IsDigit(uint8_t key) { return key >= '0' && key <= '9'; }

// The number the typed digits make; the blanks behind them are not part of it.
int NumberIn(std::string_view buffer) {
  int number = 0;
  for (const char c : buffer) {
    if (c == ' ') break;
    number = number * 10 + (c - '0');
  }
  return number;
}

// Where the list's box stands: its own place, or the caller's for the list that has none.
void BoxCorner(const ChoiceListLayout& layout, int& column, int& row) {
  if (layout.box_column != 0) {
    column = layout.box_column;
    row = layout.box_row;
  }
}

}  // namespace

const ChoiceListLayout& LayoutOf(ChoiceList list) {
  return kLayouts[static_cast<size_t>(list)];
}

ScreenArea ClearedArea(ChoiceList list, int column, int row) {
  const ChoiceListLayout& layout = LayoutOf(list);
  BoxCorner(layout, column, row);
  return {column, row, column + layout.clear_columns, row + layout.clear_rows};
}

template <int N>
void ChooseValue(platform::Console& con, ChoiceList list, ValueText<N>& field,
                 const ItemTexts& texts, int column, int row, int udc_largest) {
  const ChoiceListLayout& layout = LayoutOf(list);
  BoxCorner(layout, column, row);
  console::DrawBox(con, kBoxFg, kBoxBg, column, row, layout.box_width, layout.box_height,
                   /*frame=*/true, /*shadow=*/true);
  console::MenuItemList items;
  for (int k = 1; k <= layout.entries; ++k) {
    items[static_cast<size_t>(k - 1)] = layout.captions[static_cast<size_t>(k - 1)];
    console::WriteAt(con, 2, k, items[static_cast<size_t>(k - 1)]);
  }
  uint8_t selection = 1;  // the first entry at every opening, whatever the field holds
  uint8_t key = 0;
  console::MenuChoose(con, kBoxFg, kBoxBg, kHighlightFg, kHighlightBg, 2, 1, layout.entries,
                      selection, key, items);
  if (key == console::kEnter) {
    const size_t chosen = static_cast<size_t>(selection - 1);
    if (selection == layout.entries) {
      EnterUdcValue(con, layout.udc_column, layout.udc_row, field, layout.field_width,
                    layout.udc_prompt, udc_largest);
    } else if (layout.absolute) {
      // The caption without its leading blank, cut to three: " 50 " stores "50 ".
      field.Assign(layout.captions[chosen].substr(1, 3));
    } else {
      field.Assign(texts[chosen]);
    }
  }
  const ScreenArea area = ClearedArea(list, column, row);
  console::ClearWindow(con, kScreenFg, kScreenBg, area.left, area.top, area.right,
                       area.bottom);
}

template <int N>
void EnterUdcValue(platform::Console& con, int column, int row, ValueText<N>& field,
                   int width, std::string_view prompt, int largest) {
  width = std::clamp(width, 1, N);
  const int prompt_length = static_cast<int>(prompt.size());
  console::DrawBox(con, kBoxFg, kBoxBg, column, row, prompt_length + 4, 4, /*frame=*/true,
                   /*shadow=*/true);
  console::WriteAt(con, 2, 1, prompt);
  console::WriteAt(con, 2, 2, "==> ");
  // The field: width + 2 cells from inner column 6; digit n stands in column n + 6.
  console::SetColors(con, kFieldFg, kFieldBg);
  console::WriteAt(con, 6, 2, std::string(static_cast<size_t>(width + 2), ' '));
  con.GotoXY(7, 2);
  std::string buffer(static_cast<size_t>(width), ' ');
  int typed = 0;
  uint8_t key = 0;
  const console::BoxArea box = console::OpenBox(con);
  // One digit into the field; false when it is full.
  auto type_digit = [&](uint8_t digit) {
    if (typed >= width) return false;
    ++typed;
    buffer[static_cast<size_t>(typed - 1)] = static_cast<char>(digit);
    console::PutCharAt(con, typed + 6, 2, digit);
    // A full field keeps the cursor on its last digit, inside the field.
    if (typed == width) con.GotoXY(typed + 6, 2);
    return true;
  };
  for (;;) {
    key = con.ReadKey(platform::Console::Pastes::kTake);
    if (key == console::kEsc) break;
    // A number above the largest is refused like any key the field cannot take; the
    // user erases a digit or leaves with Esc.
    if (key == console::kEnter && (typed == 0 || NumberIn(buffer) <= largest)) break;
    if (key == 0) continue;  // its second code comes next and is judged on its own
    // A paste types its digits as if typed, as many as the field has room for; the rest of
    // it is dropped, with one tone for all that was.
    if (con.Paste()) {
      bool dropped = false;
      for (const char c : *con.Paste()) {
        const auto byte = static_cast<uint8_t>(c);
        if (!IsDigit(byte) || !type_digit(byte)) dropped = true;
      }
      if (dropped) console::PlayTone(con, kToneHz, kToneMs);
      continue;
    }
    // A click does nothing here but outside the box (or a right click), which is Esc.
    if (con.Mouse()) {
      if (console::ReadMouse(con, box).meaning != console::MouseMeaning::kLeave) continue;
      key = console::kEsc;
      break;
    }
    if (key == console::kBackspace && typed >= 1) {
      buffer[static_cast<size_t>(typed - 1)] = ' ';
      console::PutCharAt(con, typed + 6, 2, ' ');
      con.GotoXY(typed + 6, 2);
      --typed;
    } else if (!IsDigit(key) || !type_digit(key)) {
      console::PlayTone(con, kToneHz, kToneMs);
    }
  }
  if (key == console::kEnter && typed >= 1) field.Assign(buffer);
  console::ClearWindow(con, kScreenFg, kScreenBg, column, row, column + prompt_length + 5,
                       row + 4);
}

template void ChooseValue<3>(platform::Console&, ChoiceList, ValueText<3>&, const ItemTexts&,
                             int, int, int);
template void ChooseValue<4>(platform::Console&, ChoiceList, ValueText<4>&, const ItemTexts&,
                             int, int, int);
template void ChooseValue<5>(platform::Console&, ChoiceList, ValueText<5>&, const ItemTexts&,
                             int, int, int);
template void EnterUdcValue<3>(platform::Console&, int, int, ValueText<3>&, int,
                               std::string_view, int);
template void EnterUdcValue<4>(platform::Console&, int, int, ValueText<4>&, int,
                               std::string_view, int);
template void EnterUdcValue<5>(platform::Console&, int, int, ValueText<5>&, int,
                               std::string_view, int);

}  // namespace editor
