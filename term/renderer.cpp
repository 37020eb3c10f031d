// The renderer: TextScreen cells in, ECMA-48/xterm bytes out (see renderer.h). An update
// allocates nothing of its own: its bytes gather in a buffer on the stack and go into the
// caller's string in blocks, numbers are written digit by digit and glyphs come from the
// table made at compile time. Rows equal to what the terminal shows are passed over whole,
// and a run of cells in one attribute costs little more than a glyph each.

#include "term/renderer.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "term/cp437.h"

namespace term {
namespace {

// DOS numbers its colours blue = 1, green = 2, red = 4; ANSI red = 1, green = 2, blue = 4.
constexpr int SwapRedBlue(int colour) {
  return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

// The number of decimal digits of `n` (>= 0).
constexpr int Digits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// The lengths of the sequences written below (CSI, parameters, final byte).
// A relative or one-coordinate move: the count 1 is the default and left out.
constexpr int MoveLength(int count) { return 3 + (count != 1 ? Digits(count) : 0); }
constexpr int CursorPositionLength(int column, int row) {
  int length = 3;
  if (column != 1 || row != 1) length += Digits(row);
  if (column != 1) length += 1 + Digits(column);
  return length;
}
constexpr int SgrLength(const int* params, int count) {
  int length = 3 + (count > 0 ? count - 1 : 0);
  for (int i = 0; i < count; ++i) length += Digits(params[i]);
  return length;
}

// Cells are compared as bytes: a row at a time, and four cells as one 64-bit word.
static_assert(sizeof(Cell) == 2);
constexpr int kCellsPerWord = 4;
static_assert(kScreenWidth % kCellsPerWord == 0);

// What a clear leaves in the mode that shows light grey on black in the terminal's own
// colours: made at compile time, so that taking it on is one copy.
constexpr std::array<Cell, kScreenWidth * kScreenHeight> kClearedInDefaultColors = [] {
  std::array<Cell, kScreenWidth * kScreenHeight> cells;
  cells.fill(Cell{' ', MakeAttribute(7, 0)});
  return cells;
}();

uint64_t Word(const Cell* cells) {
  uint64_t word;
  std::memcpy(&word, cells, sizeof(word));
  return word;
}

// The notice's text broken into lines of at most `width` characters at blanks.
std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    pos = end + 1;
    while (word.size() > static_cast<size_t>(width)) {  // a word wider than the terminal
      if (!line.empty()) lines.push_back(std::exchange(line, {}));
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<size_t>(width)) {
      lines.push_back(std::exchange(line, {}));
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// Gathers the bytes of one call in a buffer on the stack and appends them to the caller's
// string a block at a time, so that a piece costs a few stores rather than an append of its
// own. Flush before the call returns.
class Renderer::Output {
 public:
  explicit Output(std::string& out) : out_(out) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Char(char c) {
    Room(1);
    buffer_[size_++] = c;
  }
  void Text(std::string_view text) {
    if (text.size() > kPiece) {
      Flush();
      out_.append(text);
      return;
    }
    Room(text.size());
    std::memcpy(buffer_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void Number(int n) {
    Room(kPiece);
    if (n >= 0 && n < 10) {
      buffer_[size_++] = static_cast<char>('0' + n);
    } else if (n >= 10 && n < 100) {
      buffer_[size_++] = static_cast<char>('0' + n / 10);
      buffer_[size_++] = static_cast<char>('0' + n % 10);
    } else {
      size_ = static_cast<size_t>(std::to_chars(buffer_ + size_, buffer_ + kSize, n).ptr - buffer_);
    }
  }
  // The glyphs of a run of cells, found as they are written: the first of `cells` and
  // those after it, up to `most` cells (at most a row), in its attribute and, when `front`
  // is given, unlike the cells of `front` beside them. Returns how many were written. Each
  // glyph's whole table entry is copied; only its bytes count.
  int GlyphRun(const Cell* cells, const Cell* front, int most) {
    Room(static_cast<size_t>(most) * sizeof(Utf8Glyph));
    char* to = buffer_ + size_;
    const uint8_t attr = cells[0].attr;
    Cell cell = cells[0];
    int k = 0;
    while (true) {
      const Utf8Glyph glyph = kCp437Utf8[cell.ch];
      std::memcpy(to, &glyph, sizeof(glyph));
      to += glyph.size;
      if (++k == most) break;
      cell = cells[k];
      if (cell.attr != attr || (front != nullptr && cell == front[k])) break;
    }
    size_ = static_cast<size_t>(to - buffer_);
    return k;
  }
  void Glyph(uint8_t ch) {
    Room(sizeof(Utf8Glyph));
    std::memcpy(buffer_ + size_, &kCp437Utf8[ch], sizeof(Utf8Glyph));
    size_ += kCp437Utf8[ch].size;
  }

  // CSI, the parameters joined by ';', the final byte.
  void Sequence(const int* params, int count, char final_byte) {
    Text("\x1b[");
    for (int i = 0; i < count; ++i) {
      if (i > 0) Char(';');
      Number(params[i]);
    }
    Char(final_byte);
  }
  // A relative or one-coordinate move: the count 1 is the default and left out.
  void Move(int count, char final_byte) {
    Text("\x1b[");
    if (count != 1) Number(count);
    Char(final_byte);
  }
  void CursorPosition(int column, int row) {
    Text("\x1b[");
    if (column != 1 || row != 1) Number(row);
    if (column != 1) {
      Char(';');
      Number(column);
    }
    Char('H');
  }

  void Flush() {
    out_.append(buffer_, size_);
    size_ = 0;
  }

 private:
  static constexpr size_t kSize = 1024;  // room for a row's glyphs and then some
  static constexpr size_t kPiece = 16;  // the most a piece other than Text reserves

  void Room(size_t n) {
    if (size_ + n > kSize) Flush();
  }

  std::string& out_;
  size_t size_ = 0;
  char buffer_[kSize];
};

SgrColors SgrFor(uint8_t attr, const RenderOptions& options) {
  if (options.default_colors && attr == MakeAttribute(7, 0)) return SgrColors{};
  const int fg = Foreground(attr);
  const int bg = Background(attr);
  SgrColors sgr;
  const bool bright = fg >= 8;
  if (options.depth == ColorDepth::kSixteen) {
    sgr.fg = (bright ? 90 : 30) + SwapRedBlue(fg & 7);
  } else {
    sgr.fg = 30 + SwapRedBlue(fg & 7);
    sgr.bold = bright;
  }
  sgr.bg = 40 + SwapRedBlue(bg);
  return sgr;
}

std::string_view GlyphUtf8(uint8_t ch) { return Cp437Utf8(ch); }

std::vector<std::string> SizeNoticeLines(std::string_view program, int columns, int rows) {
  const std::string text = std::string(program) + " needs a terminal of at least " +
                           std::to_string(kScreenWidth) + " x " +
                           std::to_string(kScreenHeight) + "; this one is " +
                           std::to_string(columns) + " x " + std::to_string(rows) + ".";
  return WrapWords(text, columns < 1 ? 1 : columns);
}

Renderer::Renderer(RenderOptions options) : options_(std::move(options)) {}

void Renderer::SetTerminalSize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  Invalidate();
}

void Renderer::Invalidate() {
  painted_ = false;
  notice_columns_ = 0;
  notice_rows_ = 0;
  column_ = 0;
  row_ = 0;
  colors_known_ = false;
  colors_attr_ = -1;
  cursor_visible_ = -1;
}

void Renderer::Repaint(const TextScreen& screen, std::string& out) {
  Invalidate();
  Update(screen, out);
}

void Renderer::Update(const TextScreen& screen, std::string& out_string) {
  Output out(out_string);
  if (TooSmall()) {
    ShowNotice(out);
    out.Flush();
    return;
  }
  notice_columns_ = 0;
  notice_rows_ = 0;
  const int cursor_column = screen.cursor_column();
  const int cursor_row = screen.cursor_row();
  const uint8_t under_cursor = screen.At(cursor_column, cursor_row).attr;
  const bool cursor_visible = Foreground(under_cursor) != Background(under_cursor);
  // Hiding first and showing last keeps the cursor from being seen on its way.
  if (!cursor_visible) SetCursorVisible(false, out);

  bool every_cell = !painted_;
  if (!painted_) {
    ClearTerminal(out);
    if (options_.default_colors) {
      // The clear left blanks in the terminal's own colours, which is how this mode shows
      // a light grey blank: only the other cells need painting.
      front_ = kClearedInDefaultColors;
      every_cell = false;
    }
  }

  // The screen's cells lie row after row, as front_'s do. A screen equal to the terminal's
  // (a key that changed nothing) costs one comparison.
  const bool same_screen =
      !every_cell && std::memcmp(screen.cells().data(), front_.data(), sizeof(front_)) == 0;
  for (int row = 1; row <= kScreenHeight && !same_screen; ++row) {
    const Cell* cells = screen.cells().data() + (row - 1) * kScreenWidth;
    Cell* front = front_.data() + (row - 1) * kScreenWidth;
    if (!every_cell && std::memcmp(cells, front, kScreenWidth * sizeof(Cell)) == 0) continue;
    // The row as runs of cells to send, each in one attribute: equal cells are passed over
    // four at a time where they can be, and a run costs one move and one colour change.
    int i = 0;
    while (i < kScreenWidth) {
      if (!every_cell) {
        if (i % kCellsPerWord == 0 && Word(cells + i) == Word(front + i)) {
          i += kCellsPerWord;
          continue;
        }
        if (cells[i] == front[i]) {
          ++i;
          continue;
        }
      }
      const uint8_t attr = cells[i].attr;
      if (i + 1 != column_ || row != row_) MoveTo(i + 1, row, &screen, out);
      if (attr != colors_attr_) SetColorsOf(attr, out);
      const int end =
          i + out.GlyphRun(cells + i, every_cell ? nullptr : front + i, kScreenWidth - i);
      std::memcpy(front + i, cells + i, static_cast<size_t>(end - i) * sizeof(Cell));
      // Past the last column terminals differ (pending wrap, or not): the next move is
      // absolute.
      column_ = end < kScreenWidth ? end + 1 : 0;
      i = end;
    }
  }
  MoveTo(cursor_column, cursor_row, &screen, out);
  if (cursor_visible) SetCursorVisible(true, out);
  front_cursor_column_ = cursor_column;
  front_cursor_row_ = cursor_row;
  painted_ = true;
  out.Flush();
}

void Renderer::ShowNotice(Output& out) {
  if (notice_columns_ == columns_ && notice_rows_ == rows_) return;
  SetCursorVisible(false, out);
  ClearTerminal(out);
  const std::vector<std::string> lines = SizeNoticeLines(options_.program, columns_, rows_);
  int row = 1;
  for (const std::string& line : lines) {
    if (row > rows_) break;
    out.CursorPosition(1, row);
    out.Text(line);
    ++row;
  }
  column_ = 0;  // the text may have reached the last column
  notice_columns_ = columns_;
  notice_rows_ = rows_;
  notice_end_row_ = row - 1 < 1 ? 1 : row - 1;
}

void Renderer::ClearTerminal(Output& out) {
  // Erasing fills with the current background: reset first, so that a terminal larger than
  // the screen keeps its own colours around it.
  SetColors(SgrColors{}, out);
  out.Text("\x1b[2J");
  column_ = 0;  // some terminals home the cursor on a clear, others do not
  painted_ = false;
  shown_ = true;
}

void Renderer::MoveTo(int column, int row, const TextScreen* screen, Output& out) {
  if (column_ == column && row_ == row) return;
  // The shortest way there; on a tie the one considered first.
  enum class Way { kPosition, kColumn, kRight, kLeft, kRow, kDown, kUp };
  Way way = Way::kPosition;
  int best = CursorPositionLength(column, row);
  auto consider = [&way, &best](Way candidate, int length) {
    if (length < best) {
      way = candidate;
      best = length;
    }
  };
  bool rewrite = false;  // cheapest is writing the unchanged cells in between again
  if (column_ != 0) {
    if (row == row_) {
      consider(Way::kColumn, MoveLength(column));
      if (column > column_) {
        consider(Way::kRight, MoveLength(column - column_));
        if (screen != nullptr && colors_known_) {
          int bytes = 0;
          bool same = true;
          // Stops once the bytes reach the move's: rewriting is then no gain.
          for (int c = column_; c < column && same && bytes < best; ++c) {
            const Cell& cell = screen->At(c, row);
            same = cell == front_[static_cast<size_t>((row - 1) * kScreenWidth + (c - 1))] &&
                   (cell.attr == colors_attr_ || SgrFor(cell.attr, options_) == colors_);
            bytes += kCp437Utf8[cell.ch].size;
          }
          rewrite = same && bytes < best;
        }
      } else {
        consider(Way::kLeft, MoveLength(column_ - column));
      }
    } else if (column == column_) {
      consider(Way::kRow, MoveLength(row));
      if (row > row_) {
        consider(Way::kDown, MoveLength(row - row_));
      } else {
        consider(Way::kUp, MoveLength(row_ - row));
      }
    }
  }
  if (rewrite) {
    for (int c = column_; c < column; ++c) out.Glyph(screen->At(c, row).ch);
  } else {
    switch (way) {
      case Way::kPosition:
        out.CursorPosition(column, row);
        break;
      case Way::kColumn:
        out.Move(column, 'G');
        break;
      case Way::kRight:
        out.Move(column - column_, 'C');
        break;
      case Way::kLeft:
        out.Move(column_ - column, 'D');
        break;
      case Way::kRow:
        out.Move(row, 'd');
        break;
      case Way::kDown:
        out.Move(row - row_, 'B');
        break;
      case Way::kUp:
        out.Move(row_ - row, 'A');
        break;
    }
  }
  column_ = column;
  row_ = row;
}

void Renderer::SetColors(const SgrColors& want, Output& out) {
  if (colors_known_ && want == colors_) return;
  // Everything from a reset, or (when shorter) only what changes.
  int reset[4] = {0};
  int reset_count = 1;
  if (want.bold) reset[reset_count++] = 1;
  if (want.fg != 39) reset[reset_count++] = want.fg;
  if (want.bg != 49) reset[reset_count++] = want.bg;
  int change[3] = {};
  int change_count = 0;
  if (colors_known_) {
    if (want.bold != colors_.bold) change[change_count++] = want.bold ? 1 : 22;
    if (want.fg != colors_.fg) change[change_count++] = want.fg;
    if (want.bg != colors_.bg) change[change_count++] = want.bg;
  }
  if (colors_known_ && SgrLength(change, change_count) < SgrLength(reset, reset_count)) {
    out.Sequence(change, change_count, 'm');
  } else {
    out.Sequence(reset, reset_count, 'm');
  }
  colors_ = want;
  colors_known_ = true;
  colors_attr_ = -1;
}

void Renderer::SetColorsOf(uint8_t attr, Output& out) {
  SetColors(SgrFor(attr, options_), out);
  colors_attr_ = attr;
}

void Renderer::SetCursorVisible(bool visible, Output& out) {
  const int state = visible ? 1 : 0;
  if (cursor_visible_ == state) return;
  out.Text(visible ? "\x1b[?25h" : "\x1b[?25l");
  cursor_visible_ = state;
}

bool Renderer::Leave(Exit exit, std::string& out_string) {
  if (!shown_) return false;
  Output out(out_string);
  bool line_end = false;
  if (notice_columns_ != 0) {
    out.CursorPosition(1, notice_end_row_);
    column_ = 0;
    line_end = true;
  } else if (painted_) {
    if (exit == Exit::kAtCursor) {
      MoveTo(front_cursor_column_, front_cursor_row_, nullptr, out);
      line_end = front_cursor_column_ != 1;
    } else if (rows_ > kScreenHeight) {
      MoveTo(1, kScreenHeight + 1, nullptr, out);
    } else {
      MoveTo(1, kScreenHeight, nullptr, out);
      line_end = true;
    }
  }
  if (!colors_known_ || colors_ != SgrColors{}) out.Text("\x1b[0m");
  SetCursorVisible(true, out);
  out.Flush();
  Invalidate();
  return line_end;
}

}  // namespace term
