// The renderer's bytes, read back through a small terminal model that knows exactly the
// sequences the renderer may send and fails on anything else (a control byte, an unknown
// sequence, a glyph written past the last column).

#include "term/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "term/text_screen.h"

namespace term {
namespace {

// What a cell of the model terminal shows.
struct ShownCell {
  std::string glyph = " ";
  SgrColors colors;
};

// An xterm-like terminal reduced to the renderer's vocabulary: CUP, CUU/CUD/CUF/CUB, CHA,
// VPA, SGR, ED 2 and DECTCEM; UTF-8 glyphs. Any other byte or sequence is a test failure.
class ModelTerminal {
 public:
  // Defaults to the screen's own size. cells_ holds the cells row by row, so the 1-based cell c,r
  // sits at index (r-1)*columns + (c-1).
  ModelTerminal(int columns = kScreenWidth, int rows = kScreenHeight)
      : columns_(columns), rows_(rows), cells_(columns * rows) {}

  // Walks the bytes once. ESC hands over to Sequence, which returns the offset just past the
  // sequence. Any other byte below 0x20, or DEL, fails the test but is skipped, so later bytes are
  // still checked. Anything else starts a UTF-8 glyph.
  void Feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const auto byte = static_cast<uint8_t>(bytes[i]);
      if (byte == 0x1B) {
        i = Sequence(bytes, i);
      } else if (byte < 0x20 || byte == 0x7F) {
        ADD_FAILURE() << "control byte " << int{byte} << " at offset " << i;
        ++i;
      } else {
        // The glyph's length comes from its lead byte alone: below 0x80 it is one byte, below 0xE0
        // two, below 0xF0 three, otherwise four. For example, a lead byte 0xE2 takes three bytes.
        size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        Put(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  // Column and row are 1-based, as the terminal's are. There is no range check, so callers must
  // stay within columns_ x rows_.
  const ShownCell& At(int column, int row) const {
    return cells_[(row - 1) * columns_ + (column - 1)];
  }
  int column() const { return column_; }
  int row() const { return row_; }
  bool cursor_visible() const { return cursor_visible_; }
  const SgrColors& colors() const { return sgr_; }

  // The rows joined as text, for messages and notices.
  std::string RowText(int row) const {
    // Each cell adds its whole glyph string, so a row holding multi-byte glyphs is longer in bytes
    // than columns_.
    std::string text;
    for (int c = 1; c <= columns_; ++c) text += At(c, row).glyph;
    return text;
  }

 private:
  // Parses a CSI sequence that starts with ESC at offset i. An optional '?' marks a private mode,
  // decimal parameters are split by ';', and the first other byte is the final byte. Returns the
  // offset after the final byte.
  size_t Sequence(std::string_view bytes, size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ADD_FAILURE() << "ESC not followed by [ at offset " << i;
      return i + 1;
    }
    size_t j = i + 2;
    bool is_private = j < bytes.size() && bytes[j] == '?';
    if (is_private) ++j;
    std::vector<int> params;
    std::string number;
    for (; j < bytes.size(); ++j) {
      const char c = bytes[j];
      if (c >= '0' && c <= '9') {
        number += c;
      } else if (c == ';') {
        // An empty parameter counts as 0, so ESC [ ; 5 H gives {0, 5}. Apply later reads that 0 as
        // the default.
        params.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        break;
      }
    }
    // The last parameter is always pushed, so params is never empty and p[0] is always readable in
    // Apply. ESC [ m gives {0}, a reset.
    params.push_back(number.empty() ? 0 : std::stoi(number));
    // The sequence runs off the end of the bytes: fail, and return the end offset so Feed stops.
    if (j >= bytes.size()) {
      ADD_FAILURE() << "unfinished sequence at offset " << i;
      return j;
    }
    // text keeps the raw sequence from ESC through its final byte, for failure messages.
    Apply(is_private, params, bytes[j], std::string(bytes.substr(i, j + 1 - i)));
    return j + 1;
  }

  void Apply(bool is_private, const std::vector<int>& p, char final_byte,
             const std::string& text) {
    // A 0 parameter, given or missing, counts as 1: ESC [ C moves one column, ESC [ 5 C moves
    // five.
    auto count = [&p] { return p[0] == 0 ? 1 : p[0]; };
    if (is_private) {
      // Only ESC [ ? 25 h and ESC [ ? 25 l are accepted as private sequences: h shows the cursor,
      // l hides it.
      if (p.size() == 1 && p[0] == 25 && (final_byte == 'h' || final_byte == 'l')) {
        cursor_visible_ = final_byte == 'h';
      } else {
        ADD_FAILURE() << "unexpected private sequence ESC" << text.substr(1);
      }
      return;
    }
    switch (final_byte) {
      case 'H':
        // CUP takes the row first, then the column, so ESC [ 12 ; 40 H goes to column 40, row 12.
        // A missing or 0 column is 1, so ESC [ 3 H goes to row 3, column 1.
        Goto(p.size() > 1 ? (p[1] == 0 ? 1 : p[1]) : 1, count());
        break;
      case 'A':
        Goto(column_, row_ - count());
        break;
      case 'B':
        Goto(column_, row_ + count());
        break;
      case 'C':
        Goto(column_ + count(), row_);
        break;
      case 'D':
        Goto(column_ - count(), row_);
        break;
      case 'G':
        // CHA sets the column and VPA sets the row, each as an absolute, 1-based value.
        Goto(count(), row_);
        break;
      case 'd':
        Goto(column_, count());
        break;
      case 'J':
        // Only ED 2, which erases the whole terminal, is expected.
        if (p.size() != 1 || p[0] != 2) ADD_FAILURE() << "unexpected erase " << text.substr(1);
        // Erasing fills with the current background (xterm's bce).
        for (ShownCell& cell : cells_) cell = ShownCell{" ", SgrColors{39, sgr_.bg, false}};
        break;
      case 'm':
        // Parameters apply in order, so ESC [ 0 ; 93 ; 44 m resets and then sets 93 on 44. Codes
        // 39 and 49 are kept as codes, standing for the terminal's own colours.
        for (const int code : p) {
          if (code == 0) {
            // Reset returns to a default SgrColors, which clears bold as well.
            sgr_ = SgrColors{};
          } else if (code == 1) {
            sgr_.bold = true;
          } else if (code == 22) {
            sgr_.bold = false;
          } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39) {
            sgr_.fg = code;
          } else if ((code >= 40 && code <= 47) || code == 49) {
            sgr_.bg = code;
          } else {
            ADD_FAILURE() << "unexpected SGR code " << code;
          }
        }
        break;
      default:
        ADD_FAILURE() << "unexpected sequence ESC" << text.substr(1);
    }
  }

  // A move outside the terminal fails the test, but the cursor is clamped so the rest of the feed
  // can still be checked. Every move clears a pending wrap, as on xterm.
  void Goto(int column, int row) {
    if (column < 1 || column > columns_ || row < 1 || row > rows_) {
      ADD_FAILURE() << "cursor moved off the terminal to " << column << "," << row;
    }
    column_ = std::clamp(column, 1, columns_);
    row_ = std::clamp(row, 1, rows_);
    pending_wrap_ = false;
  }

  // Writing the last column does not advance the cursor; it sets pending_wrap_. A further glyph
  // before any move fails the test, then goes to column 1 of the next row (held at the last row,
  // without scrolling) so checking can go on.
  void Put(std::string glyph) {
    if (pending_wrap_) {
      ADD_FAILURE() << "glyph written past the last column of row " << row_;
      pending_wrap_ = false;
      column_ = 1;
      row_ = std::min(row_ + 1, rows_);
    }
    // The glyph takes the SGR colours current when it is written.
    cells_[(row_ - 1) * columns_ + (column_ - 1)] = ShownCell{std::move(glyph), sgr_};
    if (column_ == columns_) {
      pending_wrap_ = true;
    } else {
      ++column_;
    }
  }

  int columns_, rows_;
  std::vector<ShownCell> cells_;
  int column_ = 1, row_ = 1;
  // Set after a glyph lands in the last column; cleared by any cursor move.
  bool pending_wrap_ = false;
  // The terminal starts with its cursor shown, so a renderer that wants it hidden has to say so.
  bool cursor_visible_ = true;
  SgrColors sgr_;
};

// The model shows `screen` exactly: glyphs, colours, cursor place and visibility.
void ExpectShows(const ModelTerminal& term, const TextScreen& screen,
                 const RenderOptions& options) {
  // Only the screen's cells are compared, not a larger terminal's margin. The first mismatched
  // cell is reported and ends the check, skipping the cursor checks as well.
  for (int row = 1; row <= kScreenHeight; ++row) {
    for (int column = 1; column <= kScreenWidth; ++column) {
      const Cell& cell = screen.At(column, row);
      const ShownCell& shown = term.At(column, row);
      // A cell matches when its glyph is the byte's GlyphUtf8 and its colours are what SgrFor
      // gives for the attribute under these options.
      if (shown.glyph != GlyphUtf8(cell.ch) || !(shown.colors == SgrFor(cell.attr, options))) {
        ADD_FAILURE() << "cell " << column << "," << row << " (byte " << int{cell.ch}
                      << ", attribute " << int{cell.attr} << ") shows \"" << shown.glyph
                      << "\" in " << shown.colors.fg << "/" << shown.colors.bg
                      << (shown.colors.bold ? " bold" : "");
        return;
      }
    }
  }
  EXPECT_EQ(term.column(), screen.cursor_column());
  EXPECT_EQ(term.row(), screen.cursor_row());
  const uint8_t under = screen.At(screen.cursor_column(), screen.cursor_row()).attr;
  // The cursor should be visible only where the cell under it has different foreground and
  // background. A blank with fg equal to bg marks a parked cursor, which must be hidden.
  EXPECT_EQ(term.cursor_visible(), Foreground(under) != Background(under));
}

// Count of glyphs (not sequences) in renderer output.
int GlyphCount(std::string_view bytes) {
  // After ESC, every byte up to the first one in '@'..'~' other than '[' is skipped, then that
  // final byte too; '[' is excluded because it follows ESC in every CSI. Each remaining lead byte
  // counts as one glyph and skips its UTF-8 length.
  int glyphs = 0;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b') {
      ++i;
      while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~' && bytes[i] != '[')) ++i;
      ++i;
    } else {
      const auto byte = static_cast<uint8_t>(bytes[i]);
      i += byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      ++glyphs;
    }
  }
  return glyphs;
}

// A menu as the editor draws one: a light grey box, nine items, one highlighted (yellow on
// black), the cursor parked on the highlighted item's first blank.
constexpr int kMenuColumn = 30, kMenuRow = 8;
// Paints 14 on 1 over the whole screen, then a 0-on-7 box from column 28 row 7 to column 50 row
// 17. Items go at column 30, rows 8 to 16. The highlighted item's first cell then becomes a 0-on-0
// blank, so its fg equals its bg.
void DrawMenu(TextScreen& screen, int highlighted) {
  screen.SetWindow(1, 1, kScreenWidth, kScreenHeight);
  screen.SetColors(14, 1);
  // ClearWindow uses the colours just set, so everything outside the box is 14 on 1.
  screen.ClearWindow();
  screen.SetWindow(kMenuColumn - 2, kMenuRow - 1, kMenuColumn + 20, kMenuRow + 9);
  screen.SetColors(0, 7);
  screen.ClearWindow();
  // Back to the whole screen, so GotoXY below takes screen coordinates.
  screen.SetWindow(1, 1, kScreenWidth, kScreenHeight);
  for (int item = 1; item <= 9; ++item) {
    if (item == highlighted) {
      screen.SetColors(14, 0);
    } else {
      screen.SetColors(0, 7);
    }
    screen.GotoXY(kMenuColumn, kMenuRow + item - 1);
    screen.Write(" Menu item " + std::to_string(item) + "    ");
  }
  screen.SetColors(0, 0);
  screen.GotoXY(kMenuColumn, kMenuRow + highlighted - 1);
  screen.Write(' ');
  // Write moved the cursor on, so it is put back on the blank.
  screen.GotoXY(kMenuColumn, kMenuRow + highlighted - 1);
}

// The first update has no earlier frame. Its output must open with hide-cursor, reset and erase,
// then carry one glyph for every cell of the screen.
TEST(RendererTest, FirstUpdateClearsAndPaintsEveryCell) {
  TextScreen screen;
  DrawMenu(screen, 3);
  Renderer renderer;
  std::string out;
  renderer.Update(screen, out);
  // rfind with start 0 returns 0 only when out begins with the prefix.
  EXPECT_EQ(out.rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u)
      << "a first paint hides the parked cursor, then starts from a clear terminal";
  EXPECT_EQ(GlyphCount(out), kScreenWidth * kScreenHeight);
  ModelTerminal term;
  term.Feed(out);
  ExpectShows(term, screen, RenderOptions{});
}

// The renderer keeps the frame it last sent, so an identical screen yields no bytes at all, not
// even cursor sequences.
TEST(RendererTest, NothingChangedSendsNothing) {
  TextScreen screen;
  DrawMenu(screen, 3);
  Renderer renderer;
  std::string out;
  renderer.Update(screen, out);
  out.clear();
  renderer.Update(screen, out);
  EXPECT_EQ(out, "");
}

// One changed cell costs one move, at most one colour change and one glyph; the console's
// cursor then stands right after it, where writing left the terminal's cursor too.
TEST(RendererTest, OneChangedCellIsOneMoveOneColourOneGlyph) {
  struct Case {
    const char* what;
    int cursor_column, cursor_row;  // where the terminal's cursor was
    int column, row, fg, bg;
    uint8_t ch;
    std::string expected;
  };
  // Each case first updates a blank screen with the cursor at cursor_column,cursor_row, then
  // writes one cell. From 30,12 to 35,12 the move is CUF 5. To 20,12 on the same row it is CHA 20.
  // From 30,3 to 30,12 it is CUD 9. The cell under the cursor needs no move at all, only
  // foreground 31 for DOS colour 4. In the last case, rewriting the blank at 1,1 serves as the
  // move to 2,1.
  const Case cases[] = {
      {"new colours, far away", 1, 1, 40, 12, 14, 1, 'A', "\x1b[12;40H\x1b[93;44mA"},
      {"same colours as the terminal's", 1, 1, 40, 12, 7, 0, 'A', "\x1b[12;40HA"},
      {"a frame corner as UTF-8", 1, 1, 40, 12, 7, 0, 201, "\x1b[12;40H\xE2\x95\x94"},
      {"right of the cursor on its row", 30, 12, 35, 12, 7, 0, 'x', "\x1b[5Cx"},
      {"left of the cursor on its row", 30, 12, 20, 12, 7, 0, 'x', "\x1b[20Gx"},
      {"below the cursor in its column", 30, 3, 30, 12, 7, 0, 'x', "\x1b[9Bx"},
      {"the cell under the cursor", 30, 12, 30, 12, 4, 0, 'x', "\x1b[31mx"},
      {"light grey to black on grey", 1, 1, 2, 1, 0, 7, ' ', " \x1b[30;47m "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextScreen screen;
    // The first update leaves the terminal's cursor here, the starting point of the move measured
    // below.
    screen.GotoXY(c.cursor_column, c.cursor_row);
    Renderer renderer;
    std::string out;
    renderer.Update(screen, out);
    screen.GotoXY(c.column, c.row);
    screen.SetColors(c.fg, c.bg);
    screen.Write(c.ch);
    out.clear();
    renderer.Update(screen, out);
    EXPECT_EQ(out, c.expected);
  }
}

// Moving the highlight from item 3 to item 4 changes only cells on those two rows; the parked
// blank moves into item 4's first cell. So exactly two item lengths of glyphs are sent.
TEST(RendererTest, HighlightMovingDownAMenuSendsOnlyTheTwoItems) {
  TextScreen screen;
  DrawMenu(screen, 3);
  Renderer renderer;
  std::string out;
  renderer.Update(screen, out);
  ModelTerminal term;
  term.Feed(out);
  EXPECT_FALSE(term.cursor_visible()) << "a parked cursor is hidden";

  DrawMenu(screen, 4);
  out.clear();
  renderer.Update(screen, out);
  term.Feed(out);
  ExpectShows(term, screen, RenderOptions{});
  const int item_length = static_cast<int>(std::string(" Menu item 3    ").size());
  EXPECT_EQ(GlyphCount(out), 2 * item_length) << "only the two items' cells are sent";
  // The cursor is parked in both frames, so no ESC [ ? 25 sequence is needed.
  EXPECT_EQ(out.find("?25"), std::string::npos) << "the cursor stays hidden: nothing to say";
}

// Random edits of every kind, each followed by an update: the terminal always shows the
// screen, whatever the colour depth, and never gets a control byte (the model fails on one).
TEST(RendererTest, EveryUpdateLeavesTheTerminalShowingTheScreen) {
  // Three settings: the default options; eight colours without default colours; sixteen colours
  // with them. The string is the program name that the size notice shows.
  const RenderOptions modes[] = {
      RenderOptions{},
      RenderOptions{ColorDepth::kEight, false, "x"},
      RenderOptions{ColorDepth::kSixteen, true, "x"},
  };
  for (const RenderOptions& options : modes) {
    SCOPED_TRACE(testing::Message() << "depth " << static_cast<int>(options.depth)
                                    << " default colours " << options.default_colors);
    // A fixed seed makes every run, and any failure, identical.
    std::mt19937 random(1234);
    auto pick = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    TextScreen screen;
    Renderer renderer(options);
    ModelTerminal term;
    int last_row = 1;
    // There are 300 steps, each a batch of 1 to 12 edits followed by one update fed into the same
    // model. Errors that build up across updates therefore surface.
    for (int step = 0; step < 300; ++step) {
      const int edits = pick(1, 12);
      for (int e = 0; e < edits; ++e) {
        // Of the ten values, 0 and 1 each pick a rare edit; the other eight write text.
        switch (pick(0, 9)) {
          case 0: {  // a cleared window
            const int left = pick(1, kScreenWidth), top = pick(1, kScreenHeight);
            screen.SetWindow(left, top, pick(left, kScreenWidth), pick(top, kScreenHeight));
            screen.SetColors(pick(0, 15), pick(0, 7));
            screen.ClearWindow();
            screen.SetWindow(1, 1, kScreenWidth, kScreenHeight);
            break;
          }
          case 1:  // a line end at the bottom scrolls everything
            screen.GotoXY(1, kScreenHeight);
            screen.NewLine();
            break;
          default: {  // a short text of any bytes, colours mostly light grey on black
            // Often up to the last column, where terminals keep a pending wrap.
            last_row = pick(1, kScreenHeight);
            // Half the writes start at column 74 or later, so texts of up to six bytes often reach
            // the last column or wrap past it.
            screen.GotoXY(pick(0, 1) == 0 ? pick(74, kScreenWidth) : pick(1, kScreenWidth),
                          last_row);
            if (pick(0, 2) == 0) {
              screen.SetColors(pick(0, 15), pick(0, 7));
            } else {
              screen.SetColors(7, 0);
            }
            const int length = pick(1, 6);
            for (int k = 0; k < length; ++k) screen.Write(static_cast<uint8_t>(pick(0, 255)));
          }
        }
      }
      // The cursor often on the row just written, to be reached by a move along it.
      screen.GotoXY(pick(1, kScreenWidth), pick(0, 1) == 0 ? last_row : pick(1, kScreenHeight));
      std::string out;
      renderer.Update(screen, out);
      term.Feed(out);
      ExpectShows(term, screen, options);
      // Stop at the first failure, since later steps would only repeat it.
      if (testing::Test::HasFailure()) return;
    }
  }
}

// DOS colour order swaps blue with red and cyan with brown against ANSI. Bright foregrounds 8 to
// 15 become 90 to 97 at sixteen colours, and the normal colour plus bold at eight; for example, 14
// gives 93, or 33 with bold. With default colours, only 7 on 0 becomes 39 on 49.
TEST(RendererTest, DosColoursMapToAnsiColours) {
  struct Case {
    int fg, bg;
    ColorDepth depth;
    bool default_colors;
    SgrColors expected;
  };
  constexpr auto k16 = ColorDepth::kSixteen;
  constexpr auto k8 = ColorDepth::kEight;
  const Case cases[] = {
      {1, 0, k16, false, {34, 40, false}},   // DOS blue is ANSI 4
      {4, 0, k16, false, {31, 40, false}},   // DOS red is ANSI 1
      {3, 0, k16, false, {36, 40, false}},   // cyan
      {6, 0, k16, false, {33, 40, false}},   // brown
      {5, 0, k16, false, {35, 40, false}},   // magenta
      {2, 0, k16, false, {32, 40, false}},   // green
      {8, 0, k16, false, {90, 40, false}},   // dark grey
      {9, 0, k16, false, {94, 40, false}},   // light blue
      {12, 0, k16, false, {91, 40, false}},  // light red
      {14, 1, k16, false, {93, 44, false}},  // yellow on blue
      {15, 7, k16, false, {97, 47, false}},
      {0, 4, k16, false, {30, 41, false}},
      {0, 6, k16, false, {30, 43, false}},
      {14, 1, k8, false, {33, 44, true}},    // bright as bold
      {11, 0, k8, false, {36, 40, true}},
      {7, 1, k8, false, {37, 44, false}},
      {7, 0, k16, true, {39, 49, false}},    // the terminal's own colours
      {7, 0, k8, true, {39, 49, false}},
      {7, 1, k16, true, {37, 44, false}},    // only light grey on black is "default"
      {15, 0, k16, true, {97, 40, false}},
      {0, 0, k16, true, {30, 40, false}},
  };
  for (const Case& c : cases) {
    const SgrColors got =
        SgrFor(MakeAttribute(c.fg, c.bg), RenderOptions{c.depth, c.default_colors, "x"});
    EXPECT_TRUE(got == c.expected)
        << "fg " << c.fg << " bg " << c.bg << " depth " << static_cast<int>(c.depth)
        << " default " << c.default_colors << ": got " << got.fg << "/" << got.bg
        << (got.bold ? " bold" : "");
  }
}

// At eight colours, 14 on 1 is 33 bold on 44. The next cell, 6 on 1, is the same 33 on 44 without
// bold, so only SGR 22 goes between the two glyphs.
TEST(RendererTest, BrightToNormalInEightColoursDropsBold) {
  TextScreen screen;
  screen.SetColors(14, 1);
  screen.Write('A');
  screen.SetColors(6, 1);
  screen.Write('B');
  Renderer renderer(RenderOptions{ColorDepth::kEight, false, "x"});
  std::string out;
  renderer.Update(screen, out);
  EXPECT_NE(out.find("\x1b[1;33;44mA\x1b[22mB"), std::string::npos);
}

// Each byte gets a visible glyph: 0 shows as a blank and control bytes show as symbols. The sweep
// over all 256 bytes checks that no glyph's UTF-8 contains a byte the model terminal would reject.
TEST(RendererTest, ControlRangeBytesShowAsTheirGlyphs) {
  const struct {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0, " "},  {1, "\u263A"}, {7, "\u2022"},  {8, "\u25D8"},  {9, "\u25CB"},
      {10, "\u25D9"}, {13, "\u266A"}, {27, "\u2190"}, {127, "\u2302"}, {255, "\u00A0"},
      {'A', "A"}, {176, "\u2591"}, {205, "\u2550"}, {254, "\u25A0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlyphUtf8(c.byte), c.utf8) << "byte " << int{c.byte};
  }
  for (int byte = 0; byte < 256; ++byte) {
    for (const char c : GlyphUtf8(static_cast<uint8_t>(byte))) {
      const auto b = static_cast<uint8_t>(c);
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << "byte " << byte << " sends a control byte";
    }
  }
}

// The first frame's cursor cell is 7 on 7, so the cursor is hidden before the erase and never
// shown.
TEST(RendererTest, CursorShowsOnlyWhereForegroundDiffersFromBackground) {
  TextScreen screen;
  screen.SetColors(7, 7);  // a parked cursor: light grey blank on light grey
  screen.GotoXY(10, 5);
  screen.Write(' ');
  screen.GotoXY(10, 5);
  Renderer renderer;
  std::string out;
  renderer.Update(screen, out);
  EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
  EXPECT_LT(out.find("\x1b[?25l"), out.find("\x1b[2J")) << "hidden before painting";

  screen.GotoXY(11, 5);  // light grey on black under it: shown again, after the move
  out.clear();
  renderer.Update(screen, out);
  // A one-column move is CUF without a count, and showing the cursor follows the move.
  EXPECT_EQ(out, "\x1b[C\x1b[?25h");

  screen.GotoXY(12, 5);  // still visible: nothing to say about it
  out.clear();
  renderer.Update(screen, out);
  EXPECT_EQ(out, " ") << "writing the unchanged blank again is the shortest move";
}

// With default colours, the erase leaves the terminal's own blanks, which stand for 7 on 0. So the
// first frame sends only CUP to row 3 and the text. The cell after the text is 7 on 0, so the
// cursor there is shown.
TEST(RendererTest, DefaultColoursPaintOnlyWhatIsNotLightGreyOnBlack) {
  TextScreen screen;
  screen.GotoXY(1, 3);
  screen.Write("Restore USER.CON? ");
  Renderer renderer(RenderOptions{ColorDepth::kSixteen, true, "x"});
  std::string out;
  renderer.Update(screen, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[2J\x1b[3HRestore USER.CON? \x1b[?25h")
      << "the clear leaves the terminal's own blanks: only the text is sent";

  screen.SetColors(15, 1);
  screen.Write('Y');
  screen.SetColors(7, 0);
  screen.Write('.');
  out.clear();
  renderer.Update(screen, out);
  // 15 on 1 is 97;44. Going back to 7 on 0 is a full reset, since in this mode 7 on 0 means the
  // terminal's own colours.
  EXPECT_EQ(out, "\x1b[97;44mY\x1b[0m.");
}

// On a 100 x 30 terminal the screen sits at the top left. Cells right of it and below it keep the
// default colours the erase left.
TEST(RendererTest, LargerTerminalShowsTheScreenAtItsTopLeft) {
  TextScreen screen;
  DrawMenu(screen, 2);
  Renderer renderer;
  renderer.SetTerminalSize(100, 30);
  std::string out;
  renderer.Update(screen, out);
  ModelTerminal term(100, 30);
  term.Feed(out);
  ExpectShows(term, screen, RenderOptions{});
  EXPECT_TRUE(term.At(81, 1).colors == SgrColors{}) << "beyond the screen: the terminal's own";
  EXPECT_TRUE(term.At(1, 26).colors == SgrColors{});
}

// A 40 x 10 terminal gets a notice naming the program and both sizes, sent once while the size
// stays the same. Once the size reaches the screen's, the screen is painted in full.
TEST(RendererTest, SmallTerminalShowsANoticeUntilLargeEnough) {
  TextScreen screen;
  DrawMenu(screen, 2);
  Renderer renderer(RenderOptions{ColorDepth::kSixteen, false, "restock"});
  renderer.SetTerminalSize(40, 10);
  std::string out;
  renderer.Update(screen, out);
  ModelTerminal small(40, 10);
  small.Feed(out);
  std::string text;
  // Rows are joined without a separator, so a sentence wrapped across rows can still be found.
  for (int row = 1; row <= 10; ++row) text += small.RowText(row);
  EXPECT_NE(text.find("restock needs a terminal of at least 80 x 25;"), std::string::npos)
      << text;
  EXPECT_NE(text.find("this one is 40 x 10."), std::string::npos) << text;

  out.clear();
  renderer.Update(screen, out);
  EXPECT_EQ(out, "") << "the notice is not sent again while the size stays";

  renderer.SetTerminalSize(80, 25);
  out.clear();
  renderer.Update(screen, out);
  ModelTerminal term;
  term.Feed(out);
  ExpectShows(term, screen, RenderOptions{});
}

// Leave resets SGR and shows the cursor. kAtCursor leaves the cursor at the screen cursor.
// kBelowScreen puts it at column 1 of the row under the screen, held at the last row on a terminal
// of exactly the screen's height. The return value says whether a line end is still needed: only
// when the cursor ends mid-row or on the screen's last row.
TEST(RendererTest, LeaveResetsColoursShowsTheCursorAndSaysWhetherALineEndFollows) {
  struct Case {
    const char* what;
    int cursor_column, cursor_row, terminal_rows;
    Renderer::Exit exit;
    int column, row;
    bool line_end;
  };
  const Case cases[] = {
      {"mid-row", 7, 3, 25, Renderer::Exit::kAtCursor, 7, 3, true},
      {"start of a row", 1, 4, 25, Renderer::Exit::kAtCursor, 1, 4, false},
      {"below, exact height", 7, 3, 25, Renderer::Exit::kBelowScreen, 1, 25, true},
      {"below, taller terminal", 7, 3, 30, Renderer::Exit::kBelowScreen, 1, 26, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextScreen screen;
    DrawMenu(screen, 2);  // leaves the cursor hidden and colours set
    screen.SetWindow(1, 1, kScreenWidth, kScreenHeight);
    screen.SetColors(15, 1);
    screen.GotoXY(c.cursor_column, c.cursor_row);
    Renderer renderer;
    renderer.SetTerminalSize(kScreenWidth, c.terminal_rows);
    std::string out;
    renderer.Update(screen, out);
    ModelTerminal term(kScreenWidth, c.terminal_rows);
    term.Feed(out);
    out.clear();
    EXPECT_EQ(renderer.Leave(c.exit, out), c.line_end);
    term.Feed(out);
    EXPECT_TRUE(term.colors() == SgrColors{});
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.column(), c.column);
    EXPECT_EQ(term.row(), c.row);
  }
}

// Before any Update nothing has been shown, so Leave writes nothing and reports no line end.
TEST(RendererTest, LeaveSendsNothingWhenNothingWasShown) {
  Renderer renderer;
  std::string out;
  EXPECT_FALSE(renderer.Leave(Renderer::Exit::kAtCursor, out));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace term
