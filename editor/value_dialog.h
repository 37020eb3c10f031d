// The value choice dialog every change of a value goes through: a boxed list of fixed
// choices and, as its last entry, UDC, which opens a box to type the value as digits.
// Nothing is computed: a choice stores a fixed text into one field, changed in place.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "values/value_table.h"

namespace editor {

// The six kinds of choice list. Each item of the item menus uses one of them.
enum class ChoiceList {
  HundredsList,          // " 100 " to " 900 ", UDC of 3 digits
  AmmoList,              // " 50 ", " 100 " to " 900 ", UDC of 3 digits
  InventoryPercentList,  // 0% to 100%, UDC of 4 digits
  StrengthPercentList,   // 25% to 5000%, UDC of 4 digits
  EnemyPercentList,      // 25% to 1000%, UDC of 4 digits
  WidePercentList,       // 25% to 500%, UDC of 5 digits; the caller places its box
};

// A rectangle in screen coordinates, corners included.
struct ScreenArea {
  int left, top, right, bottom;
};

// How one kind of list looks and what it stores into.
struct ChoiceListLayout {
  // Captions top to bottom; the last is the UDC entry. Only the first `entries` are used.
  std::array<std::string_view, 11> captions;
  int entries;
  int field_width;  // the width of the fields this list changes, and of its UDC entry
  // The box's top-left corner; 0, 0 for the list whose box the caller places.
  int box_column, box_row;
  int box_width, box_height;
  int udc_column, udc_row;  // the UDC box's top-left corner
  std::string_view udc_prompt;
  // The area cleared in yellow on blue on leaving, as offsets from the box's top-left
  // corner: columns box + 0 to box + clear_columns, rows box + 0 to box + clear_rows.
  int clear_columns, clear_rows;
  // The absolute lists store the characters 2 to 4 of the chosen caption; the
  // percentage lists store the item text the caller gives for the entry.
  bool absolute;
};

const ChoiceListLayout& LayoutOf(ChoiceList list);

// The area a list clears on leaving, for a box at (column, row); the fixed lists ignore
// the position given.
ScreenArea ClearedArea(ChoiceList list, int column = 0, int row = 0);

// Item texts of a percentage list, one per percentage entry in caption order (the first
// caption's text first); unused entries stay empty. Texts longer than the field are cut.
using ItemTexts = std::array<std::string_view, 6>;

// The largest number a UDC entry takes when its caller sets none: every number of up
// to five digits.
inline constexpr int kAnyUdcNumber = 99999;

// Runs the dialog of `list` for `field` and stores the choice into it, or nothing after
// Esc. `texts` is for the percentage lists; `column`, `row` place the WidePercentList's
// box; `udc_largest` is the largest number its UDC entry takes. The first entry is
// highlighted at every opening. On return the list's area is cleared in yellow on blue
// and is the current window.
// REQUIRES: N is the list's field width.
template <int N>
void ChooseValue(platform::Console& con, ChoiceList list, values::ValueText<N>& field,
                 const ItemTexts& texts = {}, int column = 0, int row = 0,
                 int udc_largest = kAnyUdcNumber);

// The UDC entry: a box at (column, row) with `prompt` and a white-on-cyan field for up to
// `width` digits. Enter with at least one digit stores the digits padded with blanks to
// the width (length = width); Esc, or Enter on an empty field, changes nothing. Every key
// the field cannot take sounds 700 Hz for 50 ms, among them Enter on a number above
// `largest`, which stores nothing and keeps the entry open for Backspace or Esc. The box
// is cleared in yellow on blue on leaving. A width above N is taken as N.
template <int N>
void EnterUdcValue(platform::Console& con, int column, int row, values::ValueText<N>& field,
                   int width, std::string_view prompt, int largest = kAnyUdcNumber);

}  // namespace editor
