// Turns the TextScreen into the bytes that make an ECMA-48/xterm terminal show it: the
// first update clears and paints everything, later ones send only the cells that changed,
// with the shortest cursor moves and only the colour codes that change. Pure: the bytes go
// into a string, so a test can read exactly what the terminal would get.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "term/text_screen.h"

namespace term {

enum class ColorDepth {
  kSixteen,  // bright foregrounds as 90-97
  kEight,    // bright foregrounds as bold 30-37 (terminals that know only 8 colours)
};

struct RenderOptions {
  ColorDepth depth = ColorDepth::kSixteen;
  // Light grey on black (attribute 0x07, a screen nobody coloured) in the terminal's own
  // default colours (SGR 39/49), so that a program that sets no colours looks native.
  bool default_colors = false;
  // Names the program in the notice shown on a terminal smaller than the screen.
  std::string program = "This program";
};

// The SGR colour state of the terminal: foreground 30-37, 90-97 or 39 (default),
// background 40-47 or 49 (default), bold.
struct SgrColors {
  int fg = 39;
  int bg = 49;
  bool bold = false;
  friend bool operator==(const SgrColors&, const SgrColors&) = default;
};

// The SGR colours that show DOS attribute `attr` under `options`.
SgrColors SgrFor(uint8_t attr, const RenderOptions& options);

// The UTF-8 bytes that show code page 437 byte `ch`: every byte is a glyph (1 is U+263A,
// 27 is U+2190, 127 is U+2302), and 0 is a blank, so no byte of a text can ever reach the
// terminal as a control code.
std::string_view GlyphUtf8(uint8_t ch);

// The notice shown instead of the screen on a terminal of `columns` x `rows`, smaller than
// the screen: its lines, broken at blanks to fit the width.
std::vector<std::string> SizeNoticeLines(std::string_view program, int columns, int rows);

class Renderer {
 public:
  explicit Renderer(RenderOptions options = {});

  // The terminal's size in cells. A change makes the next update a full repaint (or the
  // notice, when the terminal is smaller than the screen). Starts as 80 x 25.
  void SetTerminalSize(int columns, int rows);
  bool TooSmall() const { return columns_ < kScreenWidth || rows_ < kScreenHeight; }

  // Appends to `out` the bytes that make the terminal show `screen` and its cursor. The
  // first update (and the first after Invalidate) clears the terminal and paints every
  // cell; later ones send only what changed. The screen sits at the terminal's top left.
  // On a terminal smaller than the screen, a notice of the sizes is shown instead. The
  // cursor is left where the screen's cursor is and shown only where the cell under it has
  // a foreground different from its background. No byte below 32 is sent except the ESC
  // that opens a sequence. Allocates nothing but what `out` needs to grow (the notice
  // aside).
  void Update(const TextScreen& screen, std::string& out);
  // Forgets what the terminal shows (after a resize or a continue from suspension).
  void Invalidate();
  // Invalidate, then Update: everything painted afresh.
  void Repaint(const TextScreen& screen, std::string& out);

  enum class Exit {
    kAtCursor,     // where the screen's cursor is, as DOS left it
    kBelowScreen,  // on the first row below the screen, the picture left whole
  };
  // Appends the bytes that hand the terminal back to the shell: colours reset, cursor shown
  // and placed as `exit` says. Returns true when a line end must follow for the shell's
  // prompt to start on a fresh line (the renderer itself never sends one). Sends nothing
  // when nothing was ever shown. Afterwards the terminal's state counts as unknown.
  bool Leave(Exit exit, std::string& out);

  // True once something was sent (the terminal's state is no longer its own).
  bool Shown() const { return shown_; }

 private:
  // The bytes of one call on their way into the caller's string (renderer.cpp).
  class Output;

  void ShowNotice(Output& out);
  void ClearTerminal(Output& out);
  void MoveTo(int column, int row, const TextScreen* screen, Output& out);
  void SetColors(const SgrColors& want, Output& out);
  void SetColorsOf(uint8_t attr, Output& out);
  void SetCursorVisible(bool visible, Output& out);

  RenderOptions options_;
  int columns_ = kScreenWidth;
  int rows_ = kScreenHeight;

  bool shown_ = false;
  // What the terminal shows: valid only while painted_.
  bool painted_ = false;
  std::array<Cell, kScreenWidth * kScreenHeight> front_{};
  int front_cursor_column_ = 1;
  int front_cursor_row_ = 1;
  // The notice's size figures while it is shown (0 when it is not).
  int notice_columns_ = 0;
  int notice_rows_ = 0;
  int notice_end_row_ = 1;

  // The terminal's cursor (0: unknown, e.g. after writing the last column, where
  // terminals differ in how they wrap), colours and cursor visibility.
  int column_ = 0;
  int row_ = 0;
  bool colors_known_ = false;
  SgrColors colors_;
  // The attribute whose colours colors_ holds, when known (-1 when not): a run of cells in
  // one attribute is written without looking at its colours again.
  int colors_attr_ = -1;
  int cursor_visible_ = -1;  // -1 unknown, 0 hidden, 1 shown
};

}  // namespace term
