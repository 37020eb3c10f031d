// The 80 x 25 text screen: windowed writing with wrap and scroll, as the DOS CRT did it.

#include "term/text_screen.h"

#include <algorithm>

namespace term {

TextScreen::TextScreen() = default;

void TextScreen::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenWidth || bottom > kScreenHeight) return;
  if (left > right || top > bottom) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cursor_col_ = left_;
  cursor_row_ = top_;
}

void TextScreen::SetColors(int fg, int bg) { attr_ = MakeAttribute(fg, bg); }

// The window's rows are filled and moved a row's span at a time: a menu clears and
// scrolls whole windows on every key, and the cells are bytes, which the compiler may not
// assume leave the window's bounds alone while it stores them one by one. Clearing fills
// the top row and copies it to the others.
void TextScreen::ClearWindow() {
  const int width = right_ - left_ + 1;
  const auto first = cells_.begin() + Index(left_, top_);
  std::fill_n(first, width, Cell{' ', attr_});
  for (int row = top_ + 1; row <= bottom_; ++row) {
    std::copy_n(first, width, cells_.begin() + Index(left_, row));
  }
  cursor_col_ = left_;
  cursor_row_ = top_;
}

void TextScreen::GotoXY(int x, int y) {
  const int column = left_ + x - 1;
  const int row = top_ + y - 1;
  if (x < 1 || y < 1 || column > right_ || row > bottom_) return;
  cursor_col_ = column;
  cursor_row_ = row;
}

void TextScreen::Write(uint8_t ch) {
  cells_[Index(cursor_col_, cursor_row_)] = Cell{ch, attr_};
  // The cursor never rests past the window: writing its last column moves on at once, and
  // writing its bottom-right cell scrolls at once, as the DOS CRT did.
  if (++cursor_col_ > right_) NewLine();
}

void TextScreen::Write(std::string_view text) {
  for (const char c : text) Write(static_cast<uint8_t>(c));
}

void TextScreen::NewLine() {
  cursor_col_ = left_;
  if (cursor_row_ < bottom_) {
    ++cursor_row_;
  } else {
    ScrollUp();
  }
}

void TextScreen::ScrollUp() {
  const int width = right_ - left_ + 1;
  for (int row = top_; row < bottom_; ++row) {
    std::copy_n(cells_.begin() + Index(left_, row + 1), width, cells_.begin() + Index(left_, row));
  }
  // The row that comes in is blank in the current colours.
  std::fill_n(cells_.begin() + Index(left_, bottom_), width, Cell{' ', attr_});
}

std::string TextScreen::RowText(int row) const {
  std::string text(kScreenWidth, ' ');
  for (int column = 1; column <= kScreenWidth; ++column) {
    text[column - 1] = static_cast<char>(At(column, row).ch);
  }
  return text;
}

}  // namespace term
