// The 80 x 25 colour text screen as DOS video memory and its BIOS/CRT calls gave it:
// cells of a code page 437 byte and a colour attribute, a current window, current colours
// and a cursor. Pure logic, no I/O; the terminal shows it, tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;

// A DOS attribute: background (0-7) in bits 4-6, foreground (0-15) in bits 0-3.
constexpr uint8_t MakeAttribute(int fg, int bg) {
  return static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15));
}
constexpr int Foreground(uint8_t attr) { return attr & 15; }
constexpr int Background(uint8_t attr) { return (attr >> 4) & 7; }

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = MakeAttribute(7, 0);
  friend bool operator==(const Cell&, const Cell&) = default;
};

class TextScreen {
 public:
  // Blank light grey on black, the whole screen as window, cursor at the top left.
  TextScreen();

  // Window in screen coordinates (1-based, column first). A request whose corners are out
  // of order or off the screen is ignored and the previous window stays. The cursor goes
  // to the new window's top left.
  void SetWindow(int left, int top, int right, int bottom);
  void SetColors(int fg, int bg);  // fg 0-15, bg 0-7
  uint8_t attribute() const { return attr_; }

  // Blanks in the current colours over the window; cursor to its top left.
  void ClearWindow();
  // Cursor to (x, y) inside the window; a place outside it is ignored.
  void GotoXY(int x, int y);
  // Writes one cell at the cursor in the current colours and advances: past the window's
  // right edge to the start of the next row, past its bottom row scrolling the window up.
  // Every byte is a glyph; no byte acts as a control code.
  void Write(uint8_t ch);
  void Write(std::string_view text);
  // A line end: the start of the next row of the window, scrolling at its bottom.
  void NewLine();

  // Cursor inside the window (1-based) and on the screen (1-based).
  int WhereX() const { return cursor_col_ - left_ + 1; }
  int WhereY() const { return cursor_row_ - top_ + 1; }
  int cursor_column() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  int window_left() const { return left_; }
  int window_top() const { return top_; }
  int window_right() const { return right_; }
  int window_bottom() const { return bottom_; }

  // Screen coordinates, 1-based.
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  // Every cell, row after row: column c of row r at (r - 1) * kScreenWidth + (c - 1).
  const std::array<Cell, kScreenWidth * kScreenHeight>& cells() const { return cells_; }

  // Row `row` (1-based) as its 80 characters, code page 437 bytes as they are.
  std::string RowText(int row) const;

 private:
  static int Index(int column, int row) { return (row - 1) * kScreenWidth + (column - 1); }
  void ScrollUp();

  std::array<Cell, kScreenWidth * kScreenHeight> cells_{};
  int left_ = 1, top_ = 1, right_ = kScreenWidth, bottom_ = kScreenHeight;
  int cursor_col_ = 1, cursor_row_ = 1;
  uint8_t attr_ = MakeAttribute(7, 0);
};

}  // namespace term
