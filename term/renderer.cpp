// The renderer: TextScreen cells in, ECMA-48/xterm bytes out (see renderer.h).

#include "term/renderer.h"

#include <string_view>
#include <utility>
#include <vector>

#include "term/cp437.h"

namespace term {
namespace {

constexpr std::string_view kCsi = "\x1b[";

// DOS numbers its colours blue = 1, green = 2, red = 4; ANSI red = 1, green = 2, blue = 4.
constexpr int SwapRedBlue(int colour) {
  return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

std::string Sequence(const std::vector<int>& params, char final_byte) {
  std::string text(kCsi);
  for (size_t i = 0; i < params.size(); ++i) {
    if (i > 0) text += ';';
    text += std::to_string(params[i]);
  }
  text += final_byte;
  return text;
}

// A relative move or one-coordinate move: the count 1 is the default and left out.
std::string Move(int count, char final_byte) {
  std::string text(kCsi);
  if (count != 1) text += std::to_string(count);
  text += final_byte;
  return text;
}

std::string CursorPosition(int column, int row) {
  std::string text(kCsi);
  if (column != 1 || row != 1) text += std::to_string(row);
  if (column != 1) {
    text += ';';
    text += std::to_string(column);
  }
  text += 'H';
  return text;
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
  cursor_visible_ = -1;
}

void Renderer::Repaint(const TextScreen& screen, std::string& out) {
  Invalidate();
  Update(screen, out);
}

void Renderer::Update(const TextScreen& screen, std::string& out) {
  if (TooSmall()) {
    ShowNotice(out);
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
      front_.fill(Cell{' ', MakeAttribute(7, 0)});
      every_cell = false;
    }
  }

  for (int row = 1; row <= kScreenHeight; ++row) {
    for (int column = 1; column <= kScreenWidth; ++column) {
      const Cell& cell = screen.At(column, row);
      if (every_cell || cell != front_[(row - 1) * kScreenWidth + (column - 1)]) {
        MoveTo(column, row, &screen, out);
        PutCell(column, row, cell, out);
      }
    }
  }
  MoveTo(cursor_column, cursor_row, &screen, out);
  if (cursor_visible) SetCursorVisible(true, out);
  front_cursor_column_ = cursor_column;
  front_cursor_row_ = cursor_row;
  painted_ = true;
}

void Renderer::ShowNotice(std::string& out) {
  if (notice_columns_ == columns_ && notice_rows_ == rows_) return;
  SetCursorVisible(false, out);
  ClearTerminal(out);
  const std::vector<std::string> lines = SizeNoticeLines(options_.program, columns_, rows_);
  int row = 1;
  for (const std::string& line : lines) {
    if (row > rows_) break;
    out += CursorPosition(1, row);
    out += line;
    ++row;
  }
  column_ = 0;  // the text may have reached the last column
  notice_columns_ = columns_;
  notice_rows_ = rows_;
  notice_end_row_ = row - 1 < 1 ? 1 : row - 1;
}

void Renderer::ClearTerminal(std::string& out) {
  // Erasing fills with the current background: reset first, so that a terminal larger than
  // the screen keeps its own colours around it.
  SetColors(SgrColors{}, out);
  out += kCsi;
  out += "2J";
  column_ = 0;  // some terminals home the cursor on a clear, others do not
  painted_ = false;
  shown_ = true;
}

void Renderer::MoveTo(int column, int row, const TextScreen* screen, std::string& out) {
  if (column_ == column && row_ == row) return;
  std::string best = CursorPosition(column, row);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  bool rewrite = false;  // cheapest is writing the unchanged cells in between again
  if (column_ != 0) {
    if (row == row_) {
      consider(Move(column, 'G'));
      if (column > column_) {
        consider(Move(column - column_, 'C'));
        if (screen != nullptr && colors_known_) {
          size_t bytes = 0;
          bool same = true;
          for (int c = column_; c < column && same; ++c) {
            const Cell& cell = screen->At(c, row);
            same = cell == front_[(row - 1) * kScreenWidth + (c - 1)] &&
                   SgrFor(cell.attr, options_) == colors_;
            bytes += GlyphUtf8(cell.ch).size();
          }
          rewrite = same && bytes < best.size();
        }
      } else {
        consider(Move(column_ - column, 'D'));
      }
    } else if (column == column_) {
      consider(Move(row, 'd'));
      consider(row > row_ ? Move(row - row_, 'B') : Move(row_ - row, 'A'));
    }
  }
  if (rewrite) {
    for (int c = column_; c < column; ++c) out += GlyphUtf8(screen->At(c, row).ch);
  } else {
    out += best;
  }
  column_ = column;
  row_ = row;
}

void Renderer::SetColors(const SgrColors& want, std::string& out) {
  if (colors_known_ && want == colors_) return;
  std::vector<int> reset = {0};
  if (want.bold) reset.push_back(1);
  if (want.fg != 39) reset.push_back(want.fg);
  if (want.bg != 49) reset.push_back(want.bg);
  std::string best = Sequence(reset, 'm');
  if (colors_known_) {
    std::vector<int> change;
    if (want.bold != colors_.bold) change.push_back(want.bold ? 1 : 22);
    if (want.fg != colors_.fg) change.push_back(want.fg);
    if (want.bg != colors_.bg) change.push_back(want.bg);
    std::string delta = Sequence(change, 'm');
    if (delta.size() < best.size()) best = std::move(delta);
  }
  out += best;
  colors_ = want;
  colors_known_ = true;
}

void Renderer::SetCursorVisible(bool visible, std::string& out) {
  const int state = visible ? 1 : 0;
  if (cursor_visible_ == state) return;
  out += kCsi;
  out += visible ? "?25h" : "?25l";
  cursor_visible_ = state;
}

void Renderer::PutCell(int column, int row, const Cell& cell, std::string& out) {
  SetColors(SgrFor(cell.attr, options_), out);
  out += GlyphUtf8(cell.ch);
  front_[(row - 1) * kScreenWidth + (column - 1)] = cell;
  // Past the last column terminals differ (pending wrap, or not): the next move is absolute.
  column_ = column < kScreenWidth ? column + 1 : 0;
}

bool Renderer::Leave(Exit exit, std::string& out) {
  if (!shown_) return false;
  bool line_end = false;
  if (notice_columns_ != 0) {
    out += CursorPosition(1, notice_end_row_);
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
  if (!colors_known_ || colors_ != SgrColors{}) out += "\x1b[0m";
  SetCursorVisible(true, out);
  Invalidate();
  return line_end;
}

}  // namespace term
