// Fuzzes the renderer with random screens: the input drives the text screen (windows,
// colours, cursor moves, any byte written), the terminal's size, and updates, repaints
// and leaves. Every byte the renderer sends goes through a strict model of an xterm-like
// terminal, which fails on:
//  - a C0 byte other than the ESC of a sequence, a C1 character, or invalid UTF-8;
//  - a sequence outside the small set the renderer is meant to use;
//  - a character or a relative move while the cursor's place is unknown (after a write
//    in the last column, after a clear, after a resize), or a move off the terminal;
//  - a character that is not the glyph of a code page 437 byte.
// After each update the model must show the screen exactly: every cell's glyph decodes back
// to its byte (0 shows as a blank), its colours are those of its attribute, and the
// cursor stands on the screen's cursor, visible only where its cell's colours differ.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "term/cp437.h"
#include "term/renderer.h"
#include "term/text_screen.h"

namespace {

using term::Renderer;
using term::SgrColors;
using term::TextScreen;

[[noreturn]] void Fail(const std::string& what, std::string_view out, size_t at) {
  std::fprintf(stderr, "renderer: %s at byte %zu of the update:\n", what.c_str(), at);
  const size_t from = at > 40 ? at - 40 : 0;
  for (size_t i = from; i < out.size() && i < at + 40; ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    std::fprintf(stderr, b >= 0x20 && b < 0x7F ? "%c" : "\\x%02X", b);
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

// Unicode code point to code page 437 byte, over the glyphs the renderer shows.
const std::map<char32_t, uint8_t>& GlyphBytes() {
  static const std::map<char32_t, uint8_t> bytes = [] {
    std::map<char32_t, uint8_t> m;
    // Byte 0 and the blank share U+0020, which reads back as the blank.
    for (int b = 0; b < 256; ++b) {
      m[term::Cp437ToUnicode(static_cast<uint8_t>(b))] = static_cast<uint8_t>(b);
    }
    return m;
  }();
  return bytes;
}

// A terminal as strict as the renderer's promises.
class TerminalModel {
 public:
  struct Cell {
    bool known = false;
    uint8_t byte = 0;
    SgrColors colors;
  };

  explicit TerminalModel(int columns, int rows) { Resize(columns, rows); }

  // A new size leaves what the terminal shows and its cursor unknown (terminals differ
  // in how they reflow); the same size changes nothing.
  void Resize(int columns, int rows) {
    if (columns == columns_ && rows == rows_) return;
    columns_ = columns;
    rows_ = rows;
    cells_.assign(static_cast<size_t>(columns * rows), Cell{});
    column_ = row_ = 0;
  }

  // What a shell may have done while the program was suspended.
  void Disturb(bool cursor_visible) {
    for (Cell& cell : cells_) cell.known = false;
    column_ = row_ = 0;
    colors_ = SgrColors{35, 42, true};
    visible_ = cursor_visible ? 1 : 0;
  }

  void Feed(std::string_view out) {
    size_t i = 0;
    while (i < out.size()) {
      const auto b = static_cast<uint8_t>(out[i]);
      if (b == 0x1B) {
        i = Sequence(out, i);
      } else if (b < 0x20 || b == 0x7F) {
        Fail("a C0 control byte", out, i);
      } else {
        i = Character(out, i);
      }
    }
  }

  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  int column() const { return column_; }
  int row() const { return row_; }
  int visible() const { return visible_; }
  const SgrColors& colors() const { return colors_; }

 private:
  size_t Index(int column, int row) const {
    return static_cast<size_t>((row - 1) * columns_ + (column - 1));
  }

  size_t Character(std::string_view out, size_t at) {
    const auto lead = static_cast<uint8_t>(out[at]);
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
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
    if (at + static_cast<size_t>(length) > out.size()) Fail("a cut UTF-8 character", out, at);
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<uint8_t>(out[at + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) Fail("invalid UTF-8 (continuation)", out, at);
      code = (code << 6) | (c & 0x3Fu);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      Fail("invalid UTF-8 (overlong or out of range)", out, at);
    }
    if (code >= 0x80 && code <= 0x9F) Fail("a C1 control character", out, at);
    const auto glyph = GlyphBytes().find(code);
    if (glyph == GlyphBytes().end()) Fail("a character that is no code page 437 glyph", out, at);
    if (column_ == 0 || row_ == 0) Fail("a character where the cursor is unknown", out, at);
    Cell& cell = cells_[Index(column_, row_)];
    cell.known = true;
    cell.byte = glyph->second;
    cell.colors = colors_;
    // Past the last column terminals differ (pending wrap or not): the place is unknown.
    column_ = column_ < columns_ ? column_ + 1 : 0;
    return at + static_cast<size_t>(length);
  }

  size_t Sequence(std::string_view out, size_t at) {
    if (at + 1 >= out.size() || out[at + 1] != '[') Fail("an ESC that opens no CSI", out, at);
    size_t end = at + 2;
    while (end < out.size() && out[end] >= 0x30 && out[end] <= 0x3F) ++end;
    if (end >= out.size() || out[end] < 0x40 || out[end] > 0x7E) Fail("an unfinished CSI", out, at);
    const std::string params(out.substr(at + 2, end - at - 2));
    const char final_byte = out[end];
    if (params == "?25" && (final_byte == 'h' || final_byte == 'l')) {
      visible_ = final_byte == 'h' ? 1 : 0;
      return end + 1;
    }
    std::vector<int> numbers(1, 0);
    bool given = false;
    for (const char c : params) {
      if (c == ';') {
        numbers.push_back(0);
      } else if (c >= '0' && c <= '9') {
        numbers.back() = numbers.back() * 10 + (c - '0');
        if (numbers.back() > 10000) Fail("a huge parameter", out, at);
        given = true;
      } else {
        Fail("a CSI with private or intermediate bytes", out, at);
      }
    }
    auto count = [&](size_t k) { return k < numbers.size() && numbers[k] != 0 ? numbers[k] : 1; };
    switch (final_byte) {
      case 'H':
        if (numbers.size() > 2) Fail("CUP with more than two parameters", out, at);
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
        if (numbers.size() != 1 || numbers[0] != 2) {
          Fail("an erase other than the whole display", out, at);
        }
        for (Cell& cell : cells_) cell = Cell{true, ' ', SgrColors{39, colors_.bg, false}};
        column_ = row_ = 0;  // some terminals home the cursor, others do not
        break;
      case 'm':
        for (const int n : numbers) Sgr(n, out, at);
        if (!given && numbers.size() > 1) Fail("empty SGR parameters", out, at);
        break;
      default:
        Fail(std::string("an unexpected CSI final ") + final_byte, out, at);
    }
    return end + 1;
  }

  void MoveTo(int column, int row, std::string_view out, size_t at) {
    if (column < 1 || column > columns_ || row < 1 || row > rows_) {
      Fail("a move off the terminal", out, at);
    }
    column_ = column;
    row_ = row;
  }

  void Sgr(int n, std::string_view out, size_t at) {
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

  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
  int column_ = 0;  // 0: unknown
  int row_ = 0;
  SgrColors colors_;
  int visible_ = 1;
};

void CheckShows(const TerminalModel& term, const TextScreen& screen,
                const term::RenderOptions& options, std::string_view out) {
  for (int row = 1; row <= term::kScreenHeight; ++row) {
    for (int column = 1; column <= term::kScreenWidth; ++column) {
      const term::Cell& want = screen.At(column, row);
      const TerminalModel::Cell& got = term.At(column, row);
      auto where = [&] {
        return " at column " + std::to_string(column) + ", row " + std::to_string(row);
      };
      if (!got.known) Fail("a cell never painted" + where(), out, out.size());
      if (got.byte != (want.ch == 0 ? ' ' : want.ch)) {
        Fail("glyph " + std::to_string(got.byte) + " for byte " + std::to_string(want.ch) + where(),
             out, out.size());
      }
      if (!(got.colors == term::SgrFor(want.attr, options))) {
        Fail("wrong colours" + where(), out, out.size());
      }
    }
  }
  if (term.column() != screen.cursor_column() || term.row() != screen.cursor_row()) {
    Fail("the cursor is not on the screen's cursor", out, out.size());
  }
  const uint8_t under = screen.At(screen.cursor_column(), screen.cursor_row()).attr;
  const int visible = term::Foreground(under) != term::Background(under) ? 1 : 0;
  if (term.visible() != visible) Fail("the cursor's visibility", out, out.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  term::RenderOptions options;
  options.depth = in.ConsumeBool() ? term::ColorDepth::kEight : term::ColorDepth::kSixteen;
  options.default_colors = in.ConsumeBool();
  options.program = "pelmora";
  Renderer renderer(options);
  TextScreen screen;
  TerminalModel term(term::kScreenWidth, term::kScreenHeight);
  std::string out;

  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 13)) {
      case 0:
        screen.SetWindow(
            in.ConsumeIntegralInRange<int>(0, 82), in.ConsumeIntegralInRange<int>(0, 27),
            in.ConsumeIntegralInRange<int>(0, 82), in.ConsumeIntegralInRange<int>(0, 27));
        break;
      case 1:
        screen.SetColors(in.ConsumeIntegralInRange<int>(0, 15),
                         in.ConsumeIntegralInRange<int>(0, 7));
        break;
      case 2:
        screen.ClearWindow();
        break;
      case 3:
        screen.GotoXY(in.ConsumeIntegralInRange<int>(0, 81), in.ConsumeIntegralInRange<int>(0, 26));
        break;
      case 4:
      case 5:
        screen.Write(in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 200)));
        break;
      case 6:
        screen.NewLine();
        break;
      case 10: {
        // Cells each in colours of their own.
        const size_t count = in.ConsumeIntegralInRange<size_t>(1, 80);
        for (size_t k = 0; k < count && in.remaining_bytes() >= 2; ++k) {
          const auto attr = in.ConsumeIntegral<uint8_t>();
          screen.SetColors(term::Foreground(attr), term::Background(attr));
          screen.Write(in.ConsumeIntegral<uint8_t>());
        }
        break;
      }
      case 7: {
        // Mostly a terminal large enough, sometimes one too small for the screen.
        const bool small = in.ConsumeIntegralInRange<int>(0, 3) == 0;
        const int columns =
            small ? in.ConsumeIntegralInRange<int>(1, 90) : in.ConsumeIntegralInRange<int>(80, 220);
        const int rows =
            small ? in.ConsumeIntegralInRange<int>(1, 30) : in.ConsumeIntegralInRange<int>(25, 90);
        renderer.SetTerminalSize(columns, rows);
        term.Resize(columns, rows);
        break;
      }
      case 8:
        renderer.Invalidate();
        term.Disturb(in.ConsumeBool());
        break;
      case 9: {
        out.clear();
        renderer.Leave(in.ConsumeBool() ? Renderer::Exit::kAtCursor : Renderer::Exit::kBelowScreen,
                       out);
        term.Feed(out);
        if (renderer.Shown()) {
          if (!(term.colors() == SgrColors{})) {
            Fail("colours not reset on leaving", out, out.size());
          }
          if (term.visible() != 1) Fail("the cursor hidden on leaving", out, out.size());
        }
        break;
      }
      default: {
        out.clear();
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
          renderer.Repaint(screen, out);
        } else {
          renderer.Update(screen, out);
        }
        term.Feed(out);
        if (!renderer.TooSmall()) CheckShows(term, screen, options, out);
        break;
      }
    }
  }
  return 0;
}
