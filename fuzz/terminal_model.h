// The renderer fuzz target's judge: a terminal as strict as the renderer's promises, fed
// with every byte the renderer sends, and the check that it shows a text screen exactly.
// It is the target's oracle, not code under test: built without the fuzzer's coverage
// hooks (fuzz/CMakeLists.txt), so that its run costs what its work costs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "term/renderer.h"
#include "term/text_screen.h"

namespace fuzz {

// Prints what is wrong and the output around byte `at`, then aborts (a finding).
[[noreturn]] void Fail(const std::string& what, std::string_view out, std::size_t at);

// An xterm-like terminal that fails on:
//  - a C0 byte other than the ESC of a sequence, a C1 character, or invalid UTF-8;
//  - a sequence outside the small set the renderer is meant to use;
//  - a character or a relative move while the cursor's place is unknown (after a write
//    in the last column, after a clear, after a resize), or a move off the terminal;
//  - a character that is not the glyph of a code page 437 byte.
class TerminalModel {
 public:
  struct Cell {
    bool known = false;
    std::uint8_t byte = 0;
    term::SgrColors colors;
  };

  // A cell's glyph byte and colours in one word (byte, foreground, background, bold from
  // the lowest byte up), so that what a cell shows is compared at once.
  using Face = std::uint32_t;
  static constexpr Face kUnknown = 0xFFFFFFFF;  // no cell's face: its bold byte is 0 or 1
  static constexpr Face ColorsFace(const term::SgrColors& colors) {
    return static_cast<Face>(colors.fg) << 8 | static_cast<Face>(colors.bg) << 16 |
           static_cast<Face>(colors.bold ? 1 : 0) << 24;
  }

  // A cell as written last. Clearing the display and forgetting it are marked by the
  // moment they happened instead of a write to every cell: a cell written before the last
  // of them shows what that left.
  struct Stored {
    std::uint64_t written = 0;  // moment of the last write
    Face face = 0;
  };

  // A terminal of `columns` x `rows` whose cells and cursor are unknown, in its default
  // colours, cursor shown. Its storage is kept for the next start (one per input).
  void Start(int columns, int rows);
  // A new size leaves what the terminal shows and its cursor unknown (terminals differ
  // in how they reflow); the same size changes nothing.
  void Resize(int columns, int rows);
  // What a shell may have done while the program was suspended.
  void Disturb(bool cursor_visible);
  // Takes in bytes the renderer sent, which must be whole characters and sequences.
  void Feed(std::string_view out);

  Cell At(int column, int row) const;
  // The moment of the terminal's latest change; whether every cell may have changed after
  // moment `since` (a clear or a loss); whether anything on row `row` may have.
  std::uint64_t now() const { return now_; }
  bool LostSince(std::uint64_t since) const { return forgotten_ > since || cleared_ > since; }
  bool RowWrittenSince(int row, std::uint64_t since) const {
    return row_written_[static_cast<std::size_t>(row - 1)] > since;
  }
  // Row `row`'s cells, column 1 first, as last written. A cell written after moment
  // LastLoss() shows its own face; any other shows LostFace() (a blank in the colours of
  // the last clear, or kUnknown after a loss).
  const Stored* Row(int row) const { return cells_.data() + Index(1, row); }
  std::uint64_t LastLoss() const { return forgotten_ > cleared_ ? forgotten_ : cleared_; }
  Face LostFace() const { return cleared_ > forgotten_ ? ' ' | cleared_face_ : kUnknown; }
  int column() const { return column_; }
  int row() const { return row_; }
  int visible() const { return visible_; }
  const term::SgrColors& colors() const { return colors_; }

 private:
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
  }
  std::size_t Text(std::string_view out, std::size_t at);
  std::size_t Sequence(std::string_view out, std::size_t at);
  void MoveTo(int column, int row, std::string_view out, std::size_t at);
  void Sgr(int n, std::string_view out, std::size_t at);

  int columns_ = 0;
  int rows_ = 0;
  std::vector<Stored> cells_;
  std::vector<std::uint64_t> row_written_;  // the last write on each row
  std::uint64_t now_ = 0;        // counts writes, clears and losses
  std::uint64_t forgotten_ = 0;  // the last moment the whole display became unknown
  std::uint64_t cleared_ = 0;    // the last erase of the display
  Face cleared_face_ = 0;        // the colours the erase left
  int column_ = 0;  // 0: unknown
  int row_ = 0;
  term::SgrColors colors_;
  int visible_ = 1;
};

// Whether a terminal shows a text screen, under one set of render options, after each
// update of one run. A cell is looked at again only where the screen or the terminal's
// cell changed since the last look, as every other one still shows what it showed then.
class ScreenCheck {
 public:
  explicit ScreenCheck(const term::RenderOptions& options);

  // Fails unless `terminal` shows `screen` exactly: every cell known, its glyph decoding
  // back to the cell's byte (0 shows as a blank), its colours those of its attribute, and
  // the cursor on the screen's cursor, visible only where its cell's colours differ.
  // `out` is the update that should have brought it there (for the report).
  void Shows(const TerminalModel& terminal, const term::TextScreen& screen,
             std::string_view out);

 private:
  // Fails with what is wrong with the cell at `column`, `row`.
  [[noreturn]] void Wrong(const TerminalModel& terminal, const term::TextScreen& screen,
                          int column, int row, std::string_view out) const;

  std::array<term::SgrColors, 256> colors_;  // by attribute
  std::array<TerminalModel::Face, 256> faces_;  // their faces, the byte left 0
  // The screen as it was shown at the last look, and the terminal's moment then.
  std::array<term::Cell, term::kScreenWidth * term::kScreenHeight> shown_{};
  std::uint64_t looked_ = 0;
};

}  // namespace fuzz
