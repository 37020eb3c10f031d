#include "fuzz/terminal_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "term/cp437.h"

namespace fuzz {
namespace {

using term::SgrColors;

// Unicode code point (all of the basic plane) to code page 437 byte, -1 for a code point
// that is no glyph of one. Byte 0 and the blank share U+0020, which reads back as the
// blank.
const std::vector<std::int16_t>& GlyphBytes() {
  static const std::vector<std::int16_t> bytes = [] {
    std::vector<std::int16_t> table(0x10000, -1);
    for (int b = 0; b < 256; ++b) {
      const char32_t code = term::Cp437ToUnicode(static_cast<std::uint8_t>(b));
      if (code < table.size()) table[code] = static_cast<std::int16_t>(b);
    }
    return table;
  }();
  return bytes;
}

// More parameters than any sequence of the renderer's holds (its longest SGR has four).
constexpr std::size_t kMostParameters = 16;

// Whether two rows of screen cells are equal, compared a word at a time here rather than by
// memcmp: the sanitizer's memcmp checks both rows' memory first and hands their bytes to
// the fuzzer as values to steer by, which the judge's comparisons should not be.
bool SameRow(const term::Cell* a, const term::Cell* b) {
  constexpr std::size_t kWords = term::kScreenWidth * sizeof(term::Cell) / sizeof(std::uint64_t);
  static_assert(kWords * sizeof(std::uint64_t) == term::kScreenWidth * sizeof(term::Cell));
  std::uint64_t differ = 0;
  for (std::size_t k = 0; k < kWords; ++k) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, reinterpret_cast<const char*>(a) + k * sizeof(x), sizeof(x));
    std::memcpy(&y, reinterpret_cast<const char*>(b) + k * sizeof(y), sizeof(y));
    differ |= x ^ y;
  }
  return differ == 0;
}

// The character of more than one byte that starts at `at`: its length, and its code in
// `code`. Fails on invalid UTF-8 and on a C1 control character.
std::size_t Utf8Character(std::string_view out, std::size_t at, char32_t& code) {
  const auto lead = static_cast<std::uint8_t>(out[at]);
  int length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    Fail("invalid UTF-8 (lead byte)", out, at);
  }
  if (at + static_cast<std::size_t>(length) > out.size()) Fail("a cut UTF-8 character", out, at);
  for (int k = 1; k < length; ++k) {
    const auto c = static_cast<std::uint8_t>(out[at + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) Fail("invalid UTF-8 (continuation)", out, at);
    code = (code << 6) | (c & 0x3Fu);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    Fail("invalid UTF-8 (overlong or out of range)", out, at);
  }
  if (code >= 0x80 && code <= 0x9F) Fail("a C1 control character", out, at);
  return static_cast<std::size_t>(length);
}

}  // namespace

void Fail(const std::string& what, std::string_view out, std::size_t at) {
  std::fprintf(stderr, "renderer: %s at byte %zu of the update:\n", what.c_str(), at);
  const std::size_t from = at > 40 ? at - 40 : 0;
  for (std::size_t i = from; i < out.size() && i < at + 40; ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    std::fprintf(stderr, b >= 0x20 && b < 0x7F ? "%c" : "\\x%02X", b);
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

void TerminalModel::Start(int columns, int rows) {
  columns_ = rows_ = 0;
  Resize(columns, rows);
  colors_ = SgrColors{};
  visible_ = 1;
}

void TerminalModel::Resize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  const auto cells = static_cast<std::size_t>(columns * rows);
  if (cells_.size() < cells) cells_.resize(cells);
  row_written_.assign(static_cast<std::size_t>(rows), 0);
  forgotten_ = ++now_;
  column_ = row_ = 0;
}

void TerminalModel::Disturb(bool cursor_visible) {
  forgotten_ = ++now_;
  column_ = row_ = 0;
  colors_ = SgrColors{35, 42, true};
  visible_ = cursor_visible ? 1 : 0;
}

TerminalModel::Cell TerminalModel::At(int column, int row) const {
  const Stored& cell = cells_[Index(column, row)];
  const Face face = cell.written > LastLoss() ? cell.face : LostFace();
  if (face == kUnknown) return Cell{};
  return Cell{true, static_cast<std::uint8_t>(face & 0xFF),
              SgrColors{static_cast<int>(face >> 8 & 0xFF), static_cast<int>(face >> 16 & 0xFF),
                        (face >> 24) != 0}};
}

void TerminalModel::Feed(std::string_view out) {
  std::size_t i = 0;
  while (i < out.size()) {
    const auto b = static_cast<std::uint8_t>(out[i]);
    if (b == 0x1B) {
      i = Sequence(out, i);
    } else if (b < 0x20 || b == 0x7F) {
      Fail("a C0 control byte", out, i);
    } else {
      i = Text(out, i);
    }
  }
}

// The characters from `at` up to the next ESC or C0 byte (or the end), all on the cursor's
// row: this loop runs for every glyph the renderer sends, so the cursor, the moment and
// the row's cells stay in locals (cells are stored through byte-sized fields, after which
// a member would be loaded again).
std::size_t TerminalModel::Text(std::string_view out, std::size_t at) {
  const std::int16_t* const glyphs = GlyphBytes().data();
  const std::size_t glyph_count = GlyphBytes().size();
  const Face colors = ColorsFace(colors_);
  const int columns = columns_;
  int column = column_;
  std::uint64_t now = now_;
  Stored* row = row_ == 0 ? nullptr : cells_.data() + Index(1, row_);  // column 1 first
  std::size_t i = at;
  while (i < out.size()) {
    const auto lead = static_cast<std::uint8_t>(out[i]);
    if (lead < 0x20 || lead == 0x7F) break;  // ESC or a C0 byte: Feed's
    // Bytes below 0x80 are whole characters that pass every check of UTF-8.
    std::size_t length = 1;
    char32_t code = lead;
    if (lead >= 0x80) length = Utf8Character(out, i, code);
    if (code >= glyph_count || glyphs[code] < 0) {
      Fail("a character that is no code page 437 glyph", out, i);
    }
    if (column == 0 || row == nullptr) Fail("a character where the cursor is unknown", out, i);
    row[column - 1] = Stored{++now, static_cast<Face>(glyphs[code]) | colors};
    // Past the last column terminals differ (pending wrap or not): the place is unknown.
    column = column < columns ? column + 1 : 0;
    i += length;
  }
  if (i != at) {
    row_written_[static_cast<std::size_t>(row_ - 1)] = now;
    column_ = column;
    now_ = now;
  }
  return i;
}

std::size_t TerminalModel::Sequence(std::string_view out, std::size_t at) {
  if (at + 1 >= out.size() || out[at + 1] != '[') Fail("an ESC that opens no CSI", out, at);
  std::size_t end = at + 2;
  while (end < out.size() && out[end] >= 0x30 && out[end] <= 0x3F) ++end;
  if (end >= out.size() || out[end] < 0x40 || out[end] > 0x7E) Fail("an unfinished CSI", out, at);
  const std::string_view params = out.substr(at + 2, end - at - 2);
  const char final_byte = out[end];
  if (params == "?25" && (final_byte == 'h' || final_byte == 'l')) {
    visible_ = final_byte == 'h' ? 1 : 0;
    return end + 1;
  }
  std::array<int, kMostParameters> numbers{};
  std::size_t given_count = 1;  // parameters, empty ones included
  bool given = false;
  for (const char c : params) {
    if (c == ';') {
      if (given_count == kMostParameters) Fail("a CSI with too many parameters", out, at);
      numbers[given_count++] = 0;
    } else if (c >= '0' && c <= '9') {
      int& number = numbers[given_count - 1];
      number = number * 10 + (c - '0');
      if (number > 10000) Fail("a huge parameter", out, at);
      given = true;
    } else {
      Fail("a CSI with private or intermediate bytes", out, at);
    }
  }
  auto count = [&](std::size_t k) {
    return k < given_count && numbers[k] != 0 ? numbers[k] : 1;
  };
  switch (final_byte) {
    case 'H':
      if (given_count > 2) Fail("CUP with more than two parameters", out, at);
      MoveTo(count(1), count(0), out, at);
      break;
    case 'G':
      if (row_ == 0) Fail("CHA where the row is unknown", out, at);
      MoveTo(count(0), row_, out, at);
      break;
    case 'd':
      if (column_ == 0) Fail("VPA where the column is unknown", out, at);
      MoveTo(column_, count(0), out, at);
      break;
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      if (column_ == 0 || row_ == 0) Fail("a relative move from an unknown place", out, at);
      const int n = count(0);
      const int dc = final_byte == 'C' ? n : final_byte == 'D' ? -n : 0;
      const int dr = final_byte == 'B' ? n : final_byte == 'A' ? -n : 0;
      MoveTo(column_ + dc, row_ + dr, out, at);
      break;
    }
    case 'J':
      if (given_count != 1 || numbers[0] != 2) {
        Fail("an erase other than the whole display", out, at);
      }
      cleared_ = ++now_;
      cleared_face_ = ColorsFace(SgrColors{39, colors_.bg, false});
      column_ = row_ = 0;  // some terminals home the cursor, others do not
      break;
    case 'm':
      for (std::size_t k = 0; k < given_count; ++k) Sgr(numbers[k], out, at);
      if (!given && given_count > 1) Fail("empty SGR parameters", out, at);
      break;
    default:
      Fail(std::string("an unexpected CSI final ") + final_byte, out, at);
  }
  return end + 1;
}

void TerminalModel::MoveTo(int column, int row, std::string_view out, std::size_t at) {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) {
    Fail("a move off the terminal", out, at);
  }
  column_ = column;
  row_ = row;
}

void TerminalModel::Sgr(int n, std::string_view out, std::size_t at) {
  if (n == 0) {
    colors_ = SgrColors{};
  } else if (n == 1) {
    colors_.bold = true;
  } else if (n == 22) {
    colors_.bold = false;
  } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) {
    colors_.fg = n;
  } else if ((n >= 40 && n <= 47) || n == 49) {
    colors_.bg = n;
  } else {
    Fail("an unexpected SGR parameter " + std::to_string(n), out, at);
  }
}

ScreenCheck::ScreenCheck(const term::RenderOptions& options) {
  for (std::size_t attr = 0; attr < colors_.size(); ++attr) {
    colors_[attr] = term::SgrFor(static_cast<std::uint8_t>(attr), options);
    faces_[attr] = TerminalModel::ColorsFace(colors_[attr]);
  }
}

// Everything the loop reads stays in locals: shown_'s cells are bytes, and a store through
// one would have every member and every TextScreen field loaded again.
void ScreenCheck::Shows(const TerminalModel& terminal, const term::TextScreen& screen,
                        std::string_view out) {
  const std::uint64_t since = looked_;
  const bool lost = terminal.LostSince(since);
  const term::Cell* const screen_cells = screen.cells().data();
  term::Cell* const shown_cells = shown_.data();
  const TerminalModel::Face* const faces = faces_.data();
  const std::uint64_t last_loss = terminal.LastLoss();
  const TerminalModel::Face lost_face = terminal.LostFace();
  for (int row = 1; row <= term::kScreenHeight; ++row) {
    const bool row_written = lost || terminal.RowWrittenSince(row, since);
    // A row the terminal has not touched and the screen has not changed since the last look
    // still shows what was checked then: one comparison passes it over.
    const auto first = static_cast<std::size_t>((row - 1) * term::kScreenWidth);
    const term::Cell* const want_row = screen_cells + first;
    term::Cell* const shown_row = shown_cells + first;
    if (!row_written && SameRow(want_row, shown_row)) continue;
    const TerminalModel::Stored* const got_row = terminal.Row(row);
    for (int k = 0; k < term::kScreenWidth; ++k) {
      const term::Cell want = want_row[k];
      if (!lost && want == shown_row[k] && !(row_written && got_row[k].written > since)) {
        continue;
      }
      shown_row[k] = want;
      const TerminalModel::Face face =
          static_cast<TerminalModel::Face>(want.ch == 0 ? ' ' : want.ch) | faces[want.attr];
      const TerminalModel::Face got =
          got_row[k].written > last_loss ? got_row[k].face : lost_face;
      if (got != face) Wrong(terminal, screen, k + 1, row, out);
    }
  }
  looked_ = terminal.now();
  if (terminal.column() != screen.cursor_column() || terminal.row() != screen.cursor_row()) {
    Fail("the cursor is not on the screen's cursor", out, out.size());
  }
  const std::uint8_t under = screen.At(screen.cursor_column(), screen.cursor_row()).attr;
  const int visible = term::Foreground(under) != term::Background(under) ? 1 : 0;
  if (terminal.visible() != visible) Fail("the cursor's visibility", out, out.size());
}

void ScreenCheck::Wrong(const TerminalModel& terminal, const term::TextScreen& screen,
                        int column, int row, std::string_view out) const {
  const term::Cell& want = screen.At(column, row);
  const TerminalModel::Cell got = terminal.At(column, row);
  const std::string where =
      " at column " + std::to_string(column) + ", row " + std::to_string(row);
  if (!got.known) Fail("a cell never painted" + where, out, out.size());
  if (got.byte != (want.ch == 0 ? ' ' : want.ch)) {
    Fail("glyph " + std::to_string(got.byte) + " for byte " + std::to_string(want.ch) + where,
         out, out.size());
  }
  if (!(got.colors == colors_[want.attr])) Fail("wrong colours" + where, out, out.size());
  Fail("a cell's face differs, its glyph and colours alike" + where, out, out.size());
}

}  // namespace fuzz
