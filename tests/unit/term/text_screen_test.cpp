// The text screen's window, wrap, scroll, line end and clear rules.

#include "term/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scripted_console.h"

namespace term {
namespace {

using testing_support::BackgroundGrid;
using testing_support::ForegroundGrid;
using testing_support::ScreenText;

// A window from left,top to right,bottom, and whether SetWindow should accept it.
struct WindowCase {
  const char* name;
  int left, top, right, bottom;
  bool taken;
};

class WindowRequest : public ::testing::TestWithParam<WindowCase> {};

// Each case starts from window 5,3 to 60,20 with the cursor at window place 4,6. cursor_column and
// cursor_row are screen coordinates; WhereX and WhereY are relative to the window. An accepted
// request homes the cursor to the new window's top left.
TEST_P(WindowRequest, IsTakenOnlyWhenInsideTheScreenAndInOrder) {
  const WindowCase& c = GetParam();
  TextScreen screen;
  screen.SetWindow(5, 3, 60, 20);
  screen.GotoXY(4, 6);
  screen.SetWindow(c.left, c.top, c.right, c.bottom);
  if (c.taken) {
    EXPECT_EQ(screen.window_left(), c.left);
    EXPECT_EQ(screen.window_top(), c.top);
    EXPECT_EQ(screen.window_right(), c.right);
    EXPECT_EQ(screen.window_bottom(), c.bottom);
    EXPECT_EQ(screen.cursor_column(), c.left);
    EXPECT_EQ(screen.cursor_row(), c.top);
  } else {
    EXPECT_EQ(screen.window_left(), 5);
    EXPECT_EQ(screen.window_top(), 3);
    EXPECT_EQ(screen.window_right(), 60);
    EXPECT_EQ(screen.window_bottom(), 20);
    EXPECT_EQ(screen.WhereX(), 4) << "an ignored request must not move the cursor";
    EXPECT_EQ(screen.WhereY(), 6);
  }
}

// Requests are accepted only with 1 <= left <= right <= 80 and 1 <= top <= bottom <= 25. A single
// cell and a one-row box both qualify.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowRequest,
    ::testing::Values(WindowCase{"WholeScreen", 1, 1, 80, 25, true},
                      WindowCase{"OneCell", 80, 25, 80, 25, true},
                      WindowCase{"BoxInside", 22, 3, 42, 3, true},
                      WindowCase{"ColumnsOutOfOrder", 30, 2, 29, 10, false},
                      WindowCase{"RowsOutOfOrder", 2, 10, 30, 9, false},
                      WindowCase{"LeftOffScreen", 0, 1, 10, 10, false},
                      WindowCase{"TopOffScreen", 1, 0, 10, 10, false},
                      WindowCase{"RightOffScreen", 1, 1, 81, 10, false},
                      WindowCase{"BottomOffScreen", 1, 1, 10, 26, false}),
    [](const auto& test) { return std::string(test.param.name); });

// GotoXY is relative to the window: in window 10,5 to 19,9, GotoXY(10,5) reaches screen cell 19,9.
// Places outside 1..10 by 1..5 are ignored, so the cursor stays at 10,5.
TEST(TextScreenTest, GotoXYIsInsideTheWindowAndIgnoresPlacesOutsideIt) {
  TextScreen screen;
  screen.SetWindow(10, 5, 19, 9);  // 10 x 5
  screen.GotoXY(10, 5);
  EXPECT_EQ(screen.cursor_column(), 19);
  EXPECT_EQ(screen.cursor_row(), 9);
  for (const auto& [x, y] : {std::pair{0, 1}, {1, 0}, {11, 1}, {1, 6}}) {
    screen.GotoXY(x, y);
    EXPECT_EQ(screen.WhereX(), 10) << x << "," << y;
    EXPECT_EQ(screen.WhereY(), 5) << x << "," << y;
  }
}

// ABCDEFG in the 4-wide window at 3,2 puts ABCD on row 2 and EFG on row 3, and leaves the cursor
// at window 4,2, which is screen 6,3. Cells outside the window keep 7 on 0.
TEST(TextScreenTest, WritingWrapsAtTheWindowsRightEdgeAndLeavesTheRestAlone) {
  TextScreen screen;
  screen.SetWindow(3, 2, 6, 4);
  screen.SetColors(14, 1);
  screen.Write("ABCDEFG");
  EXPECT_EQ(ScreenText(screen, 1, 1, 8, 4),
            "        \n"
            "  ABCD  \n"
            "  EFG   \n"
            "        \n");
  EXPECT_EQ(ForegroundGrid(screen, 1, 2, 8, 3), "77EEEE77\n77EEE777\n");
  EXPECT_EQ(BackgroundGrid(screen, 1, 2, 8, 3), "00111100\n00111000\n");
  EXPECT_EQ(screen.WhereX(), 4);
  EXPECT_EQ(screen.WhereY(), 2);
}

// In the 3 x 2 window, 'abcde' leaves abc and de. f fills the window's last cell, so the window
// scrolls up: row 2 becomes def, and g and h start the blank row. The #s on row 1, outside the
// window, stay.
TEST(TextScreenTest, WritingPastTheBottomRowScrollsOnlyTheWindow) {
  TextScreen screen;
  screen.Write(std::string(80, '#'));  // row 1, outside the window below
  screen.SetWindow(2, 2, 4, 3);
  screen.Write("abcde");
  screen.SetColors(0, 4);
  screen.Write("fgh");  // f fills the window's last cell, which scrolls at once
  EXPECT_EQ(ScreenText(screen, 1, 1, 5, 4),
            "#####\n"
            " def \n"
            " gh  \n"
            "     \n");
  // The row that came in is blank in the colours current at the scroll.
  EXPECT_EQ(BackgroundGrid(screen, 2, 2, 4, 3), "004\n444\n");
  EXPECT_EQ(screen.WhereX(), 3);
  EXPECT_EQ(screen.WhereY(), 2);
}

// Writing the bottom-right cell scrolls at once, with no pending wrap: X moves up to row 1 and the
// cursor goes to window 1,2.
TEST(TextScreenTest, WritingTheBottomRightCellScrollsAtOnce) {
  TextScreen screen;
  screen.SetWindow(1, 1, 3, 2);
  screen.GotoXY(3, 2);
  screen.Write('X');
  EXPECT_EQ(ScreenText(screen, 1, 1, 3, 2), "  X\n   \n");
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 2);
}

// In the 5 x 2 window, the first NewLine moves to row 2. The second, made on the bottom row,
// scrolls instead, so 'ab' leaves the window and 'cd' moves to its top row.
TEST(TextScreenTest, NewLineGoesToTheStartOfTheNextRowAndScrollsAtTheBottom) {
  TextScreen screen;
  screen.SetWindow(5, 10, 9, 11);
  screen.Write("ab");
  screen.NewLine();
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 2);
  screen.Write("cd");
  screen.NewLine();
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(ScreenText(screen, 5, 10, 9, 11), "cd   \n     \n");
}

TEST(TextScreenTest, EveryByteIsAGlyph) {
  TextScreen screen;
  // The explicit length 8 keeps the embedded NUL as one of the bytes written.
  screen.Write(std::string_view("\r\n\a\b\t\x1B\0\xFF", 8));
  EXPECT_EQ(screen.RowText(1).substr(0, 9), std::string("\r\n\a\b\t\x1B\0\xFF ", 9));
  EXPECT_EQ(screen.WhereX(), 9);
  EXPECT_EQ(screen.WhereY(), 1);
}

// ClearWindow blanks only window 2,1 to 3,2 in 15 on 7 and homes the cursor to screen 2,1. The x's
// around it keep 7 on 0.
TEST(TextScreenTest, ClearFillsOnlyTheWindowInTheCurrentColoursAndHomesTheCursor) {
  TextScreen screen;
  screen.Write(std::string(80 * 3, 'x'));
  screen.SetWindow(2, 1, 3, 2);
  screen.GotoXY(2, 2);
  screen.SetColors(15, 7);
  screen.ClearWindow();
  EXPECT_EQ(ScreenText(screen, 1, 1, 4, 3), "x  x\nx  x\nxxxx\n");
  EXPECT_EQ(ForegroundGrid(screen, 1, 1, 4, 2), "7FF7\n7FF7\n");
  EXPECT_EQ(BackgroundGrid(screen, 1, 1, 4, 2), "0770\n0770\n");
  EXPECT_EQ(screen.cursor_column(), 2);
  EXPECT_EQ(screen.cursor_row(), 1);
}

}  // namespace
}  // namespace term
