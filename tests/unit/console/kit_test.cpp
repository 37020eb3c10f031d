// The UI kit on the scripted console: boxes cell by cell with their colours, the menu's
// highlight and wrap, the yes/no question's keys, and the state each routine leaves.

#include "console/kit.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/console.h"
#include "term/text_screen.h"
#include "tests/support/scripted_console.h"

namespace console {
namespace {

namespace ts = testing_support;
using term::MakeAttribute;
using term::MouseEvent;
using term::TextScreen;

// What a user can see of a screen: characters, colours and where the cursor stands.
std::string Visible(const TextScreen& screen) {
  // All three parts are joined into one string, so two screens compare equal only when their
  // characters, colours and cursor all agree.
  return ts::ScreenText(screen) + ts::ColorGrid(screen) + "cursor " +
         std::to_string(screen.cursor_column()) + "," + std::to_string(screen.cursor_row());
}

TEST(DrawBoxTest, FramedShadowedBoxCellByCell) {
  ts::ScriptedConsole device;
  Console con(device);
  // ClearWindow takes foreground then background here: 14 and 1 show up as 'E' and '1' in the
  // grids, just as DrawBox's 0 and 7 give MakeAttribute(0, 7).
  ClearWindow(con, 14, 1, 1, 1, 80, 25);

  DrawBox(con, 0, 7, 21, 2, 23, 3, /*frame=*/true, /*shadow=*/true);

  const TextScreen& s = con.screen();
  // Columns 20 to 46, rows 1 to 6: one column and one row of background all round.
  EXPECT_EQ(ts::ScreenGlyphs(s, 20, 1, 46, 6),
            "                           \n"
            " ╔═════════════════════╗   \n"
            " ║                     ║   \n"
            " ╚═════════════════════╝   \n"
            "                           \n"
            "                           \n");
  // The box fills columns 21-43 and rows 2-4, 23 wide and 3 high. The shadow, attribute 00, lies
  // two columns to its right on rows 3-5 and along row 5 from column 23 to 45.
  EXPECT_EQ(ts::BackgroundGrid(s, 20, 1, 46, 6),
            "111111111111111111111111111\n"
            "177777777777777777777777111\n"
            "177777777777777777777777001\n"
            "177777777777777777777777001\n"
            "111000000000000000000000001\n"
            "111111111111111111111111111\n");
  EXPECT_EQ(ts::ForegroundGrid(s, 20, 1, 46, 6),
            "EEEEEEEEEEEEEEEEEEEEEEEEEEE\n"
            "E00000000000000000000000EEE\n"
            "E0000000000000000000000000E\n"
            "E0000000000000000000000000E\n"
            "EEE00000000000000000000000E\n"
            "EEEEEEEEEEEEEEEEEEEEEEEEEEE\n");
  // The inside is the current window, in the box's colours.
  EXPECT_EQ(s.window_left(), 22);
  EXPECT_EQ(s.window_top(), 3);
  EXPECT_EQ(s.window_right(), 42);
  EXPECT_EQ(s.window_bottom(), 3);
  EXPECT_EQ(s.attribute(), MakeAttribute(0, 7));
}

// Left 10 and width 4 give columns 10-13, and top 5 and height 3 give rows 5-7. Even without a
// frame, the window is the cells one in from each edge: columns 11-12 on row 6.
TEST(DrawBoxTest, WithoutFrameAndShadowAPlainRectangleWhoseInsideIsTheWindow) {
  ts::ScriptedConsole device;
  Console con(device);
  ClearWindow(con, 7, 0, 1, 1, 80, 25);

  DrawBox(con, 15, 1, 10, 5, 4, 3, /*frame=*/false, /*shadow=*/false);

  const TextScreen& s = con.screen();
  EXPECT_EQ(ts::ScreenText(s, 9, 4, 15, 9),
            "       \n       \n       \n       \n       \n       \n");
  EXPECT_EQ(ts::ColorGrid(s, 9, 4, 15, 9),
            "07070707070707\n"
            "071F1F1F1F0707\n"
            "071F1F1F1F0707\n"
            "071F1F1F1F0707\n"
            "07070707070707\n"
            "07070707070707\n");
  EXPECT_EQ(s.window_left(), 11);
  EXPECT_EQ(s.window_top(), 6);
  EXPECT_EQ(s.window_right(), 12);
  EXPECT_EQ(s.window_bottom(), 6);
  EXPECT_EQ(s.attribute(), MakeAttribute(15, 1));
}

TEST(ParkCursorTest, LeavesAnInvisibleBlankUnderTheCursorAndItsColours) {
  ts::ScriptedConsole device;
  Console con(device);
  DrawBox(con, 0, 7, 21, 2, 23, 3, /*frame=*/true, /*shadow=*/true);
  WriteAt(con, 1, 1, "Xyz");

  // (1, 1) is relative to the box's inside, which makes it screen cell (22, 3), the cell where
  // WriteAt put the 'X'. Foreground and background are both 7, so the blank cannot be seen.
  ParkCursor(con, 1, 1, 7);

  const TextScreen& s = con.screen();
  EXPECT_EQ(s.At(22, 3).ch, ' ');
  EXPECT_EQ(s.At(22, 3).attr, MakeAttribute(7, 7));
  EXPECT_EQ(s.At(23, 3).ch, 'y');  // only the one cell
  EXPECT_EQ(s.At(23, 3).attr, MakeAttribute(0, 7));
  EXPECT_EQ(s.cursor_column(), 22);
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.attribute(), MakeAttribute(7, 7));
}

TEST(PutCharAtTest, WritesInTheWindowAndEndsOneToTheRight) {
  ts::ScriptedConsole device;
  Console con(device);
  // The window is 10-30 by 5-8, so relative (4, 2) becomes column 10 + 4 - 1 = 13 and row 5 + 2 -
  // 1 = 6.
  ClearWindow(con, 14, 1, 10, 5, 30, 8);
  SetColors(con, 12, 3);

  PutCharAt(con, 4, 2, 'A');

  const TextScreen& s = con.screen();
  EXPECT_EQ(s.At(13, 6).ch, 'A');
  EXPECT_EQ(s.At(13, 6).attr, MakeAttribute(12, 3));
  EXPECT_EQ(s.cursor_column(), 14);
  EXPECT_EQ(s.cursor_row(), 6);
}

// A nine-item menu in a box at (10, 2), items at column 2 from row 1 of its inside.
class MenuTest : public testing::Test {
 protected:
  static constexpr int kCount = 9;

  // The box covers columns 10-21 and rows 2-12. Item i is written at column 12 on row 2 + i.
  MenuTest() : con_(device_) {
    const char* texts[kCount] = {" One ",  " Two ",   " Three ", " Four ", " Five ",
                                 " Six ",  " Seven ", " Eight ", " Nine "};
    for (int i = 0; i < kCount; ++i) items_[static_cast<size_t>(i)] = texts[i];
    // This is a tenth entry, past the nine items that MenuChoose is told about.
    items_[kCount] = " never shown ";
    ClearWindow(con_, 14, 1, 1, 1, 80, 25);
    DrawBox(con_, 0, 7, 10, 2, 12, 11, /*frame=*/true, /*shadow=*/true);
    for (int i = 0; i < kCount; ++i) WriteAt(con_, 2, i + 1, items_[static_cast<size_t>(i)]);
  }

  // The device starts with no keys, so every key the menu reads comes from here.
  void Run(const ts::KeyCodes& keys, uint8_t start) {
    device_.AddKeys(keys);
    selection_ = start;
    // Colours 0 on 7 are the normal ones and 14 on 0 the highlight, which matches Highlighted. (2,
    // 1) is where item 1 sits inside the window.
    MenuChoose(con_, 0, 7, 14, 0, 2, 1, kCount, selection_, key_, items_);
  }

  // The items whose text stands in the highlight colours (from its second cell on: the
  // first may carry the parked cursor).
  std::vector<int> Highlighted() const {
    std::vector<int> found;
    for (int i = 1; i <= kCount; ++i) {
      // Column 13 is each item's second cell, because the first may hold the parked cursor's
      // blank.
      if (con_.screen().At(13, 3 + i - 1).attr == MakeAttribute(14, 0)) found.push_back(i);
    }
    return found;
  }

  ts::ScriptedConsole device_;
  Console con_;
  MenuItemList items_;
  uint8_t selection_ = 0;
  uint8_t key_ = 0;
};

struct MenuCase {
  const char* name;
  uint8_t start;
  ts::KeyCodes keys;
  uint8_t selection;
  uint8_t key;
  // Lets gtest name a failing case with its start and keys in words rather than raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const MenuCase& c) {
    return out << c.name << ": from " << int{c.start} << ", keys " << ts::DescribeKeys(c.keys);
  }
};

class MenuKeysTest : public MenuTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeysTest, EndsOnTheRightItemWithItAloneHighlighted) {
  const MenuCase& c = GetParam();
  Run(c.keys, c.start);
  EXPECT_EQ(int{selection_}, int{c.selection});
  EXPECT_EQ(int{key_}, int{c.key});
  EXPECT_EQ(Highlighted(), std::vector<int>{c.selection});
  // No keys left means the menu returned on the last key and not earlier.
  EXPECT_EQ(device_.keys_left(), 0u);
  EXPECT_TRUE(device_.tones().empty());
}

// The cases hold item i on row 2 + i. A click at row 6 chooses item 4, row 10 item 8, and row 5
// item 3. Rows 2 and 12 and column 10 are the frame, where a click does nothing. Column 22 lies
// just outside the frame, so a click there counts as Esc, and Esc always selects item 9 with key
// 27.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuKeysTest,
    testing::Values(
        MenuCase{"up on the first wraps to the last", 1, ts::Keys({ts::kUp, ts::kEnter}), 9,
                 13},
        MenuCase{"down on the last wraps to the first", 9, ts::Keys({ts::kDown, ts::kEnter}),
                 1, 13},
        MenuCase{"down twice, up once", 4, ts::Keys({ts::kDown, ts::kDown, ts::kUp, ts::kEnter}),
                 5, 13},
        MenuCase{"plain H and P move like Up and Down", 5,
                 ts::Keys({ts::Key('P'), ts::Key('P'), ts::Key('H'), ts::kEnter}), 6, 13},
        MenuCase{"other keys leave the selection", 2,
                 ts::Keys({ts::kF1, ts::kLeft, ts::kPgDn, ts::Key('x'), ts::kEnter}), 2, 13},
        MenuCase{"Esc goes to the last item", 3, ts::Keys({ts::kEsc}), 9, 27},
        MenuCase{"Esc after moving", 1, ts::Keys({ts::kDown, ts::kEsc}), 9, 27},
        // The mouse: the box is 10-21 x 2-12, item i on row 2 + i.
        MenuCase{"a click on an item chooses it", 1, ts::Click(13, 6), 4, 13},
        MenuCase{"a click anywhere on the items row inside the box", 1, ts::Click(20, 10),
                 8, 13},
        MenuCase{"a click on the highlighted item chooses it", 3, ts::Click(15, 5), 3, 13},
        MenuCase{"a click on the frame or an empty row does nothing", 2,
                 ts::Keys({ts::Click(13, 2), ts::Click(13, 12), ts::Click(10, 12), ts::kEnter}),
                 2, 13},
        MenuCase{"a click outside the box is Esc", 3, ts::Click(30, 5), 9, 27},
        MenuCase{"a click just outside the frame is Esc", 3, ts::Click(22, 5), 9, 27},
        MenuCase{"a right click on an item is Esc", 3, ts::RightClick(13, 5), 9, 27},
        MenuCase{"the wheel moves like Up and Down", 5,
                 ts::Keys({ts::WheelDown(15, 5), ts::WheelDown(15, 5), ts::WheelUp(50, 20),
                           ts::kEnter}),
                 6, 13},
        MenuCase{"a release, a drag or a middle click does nothing", 5,
                 ts::Keys({ts::Mouse(MouseEvent::Action::kRelease, MouseEvent::Button::kLeft,
                                     13, 6),
                           ts::Mouse(MouseEvent::Action::kDrag, MouseEvent::Button::kLeft, 13,
                                     7),
                           ts::Mouse(MouseEvent::Action::kPress, MouseEvent::Button::kMiddle,
                                     13, 6),
                           ts::kEnter}),
                 5, 13}),
    [](const testing::TestParamInfo<MenuCase>& case_info) {
      std::string name;
      // gtest accepts only alphanumeric parameter names, so everything but letters is dropped:
      // "Esc after moving" becomes "Escaftermoving".
      for (const char* p = case_info.param.name; *p != '\0'; ++p) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) name += *p;
      }
      return name;
    });

TEST_F(MenuTest, EnterLeavesTheCursorParkedOnTheChosenItem) {
  Run(ts::Keys({ts::kDown, ts::kEnter}), 1);
  const TextScreen& s = con_.screen();
  // Down from item 1 reaches item 2 on row 4. The cursor is parked on its first cell, whose blank
  // takes attribute (0, 0), the highlight's background on itself.
  EXPECT_EQ(s.cursor_column(), 12);
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.At(12, 4).ch, ' ');
  EXPECT_EQ(s.At(12, 4).attr, MakeAttribute(0, 0));
  EXPECT_EQ(ts::ScreenText(s, 12, 4, 16, 4), " Two \n");
  // Row 3 shows item 1 returned to black on grey. Row 4 keeps the highlight on every cell after
  // the parked one.
  EXPECT_EQ(ts::ColorGrid(s, 12, 3, 16, 4), "7070707070\n000E0E0E0E\n");
}

TEST(MenuMouseTest, AClickLeavesExactlyTheScreenThatTheArrowsAndEnterLeave) {
  // Both runs start from a fresh blank screen, so any difference between them can come only from
  // the keys.
  auto run = [](const ts::KeyCodes& keys) {
    ts::ScriptedConsole device(keys);
    Console con(device);
    MenuItemList items = {" A ", " B ", " C ", " D "};
    DrawBox(con, 0, 7, 10, 2, 12, 6, /*frame=*/true, /*shadow=*/true);
    for (int i = 0; i < 4; ++i) WriteAt(con, 2, i + 1, items[static_cast<size_t>(i)]);
    uint8_t selection = 1;
    uint8_t key = 0;
    MenuChoose(con, 0, 7, 14, 0, 2, 1, 4, selection, key, items);
    return ts::ScreenText(con.screen()) + ts::ColorGrid(con.screen()) +
           std::to_string(con.screen().cursor_column()) + "," +
           std::to_string(con.screen().cursor_row()) + " " + std::to_string(selection);
  };
  // A click on row 5 is item 3, the same item that two Downs reach from item 1.
  EXPECT_EQ(run(ts::Click(13, 5)), run(ts::Keys({ts::kDown, ts::kDown, ts::kEnter})));
}

TEST_F(MenuTest, EscRedrawsTheOldItemNormallyAndHighlightsTheLast) {
  // Esc is pressed on item 3, so item 3 must be redrawn and item 9 highlighted.
  Run(ts::Keys({ts::kEsc}), 3);
  const TextScreen& s = con_.screen();
  // Item 3 back in black on light grey over its whole text, item 9 highlighted over its
  // whole text: the cursor is not parked again after Esc.
  EXPECT_EQ(ts::ColorGrid(s, 12, 5, 18, 5), "70707070707070\n");
  EXPECT_EQ(ts::ColorGrid(s, 12, 11, 17, 11), "0E0E0E0E0E0E\n");
  EXPECT_EQ(ts::ScreenText(s, 12, 11, 17, 11), " Nine \n");
}

TEST_F(MenuTest, AnExtendedKeyOtherThanUpOrDownChangesNothingVisible) {
  std::vector<std::string> shown;
  // The observer captures `shown` by reference and runs on every Present, the first of them inside
  // Run.
  device_.OnPresent([&](const TextScreen& screen) { shown.push_back(Visible(screen)); });
  Run(ts::Keys({ts::kF1, ts::kEnter}), 4);
  // Shown before the 0, before the 59 and before Enter: all the same.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1], shown[0]);
  EXPECT_EQ(shown[2], shown[0]);
  EXPECT_EQ(int{selection_}, 4);
}

TEST(MenuChooseTest, TheItemsAreOnlyRead) {
  // Down moves to item 2, which is also the last item, the one Esc selects, so the expected
  // selection is 2 either way.
  ts::ScriptedConsole device(ts::Keys({ts::kDown, ts::kEsc}));
  Console con(device);
  MenuItemList items;
  items[0] = " A ";
  items[1] = " B ";
  const MenuItemList before = items;
  uint8_t selection = 1;
  uint8_t key = 0;
  MenuChoose(con, 0, 7, 14, 0, 1, 1, 2, selection, key, items);
  EXPECT_EQ(items, before);
  EXPECT_EQ(int{selection}, 2);
}

struct YesNoCase {
  ts::KeyCodes keys;
  bool answer;
  friend std::ostream& operator<<(std::ostream& out, const YesNoCase& c) {
    return out << ts::DescribeKeys(c.keys);
  }
};

class AskYesNoKeysTest : public testing::TestWithParam<YesNoCase> {};

TEST_P(AskYesNoKeysTest, AnswersOnTheSixCodesAndIgnoresTheRest) {
  const YesNoCase& c = GetParam();
  ts::ScriptedConsole device(c.keys);
  Console con(device);
  // The box's top left is (21, 2), and the colours are 0 on 7.
  EXPECT_EQ(AskYesNo(con, 0, 7, 21, 2, "Are You Sure? <Y/N>"), c.answer);
  // If the answer had come early, unread keys would remain.
  EXPECT_EQ(device.keys_left(), 0u);  // the answer came with the last key, not earlier
  EXPECT_TRUE(device.tones().empty());
}

// Keys that are not answers are skipped: 'Q', 'q', Space and F1 each wait for another key. A click
// away from the Y and the N, a click on row 2, the wheel and a release each do nothing. A left
// click far outside the box and a right click on the Y answer no.
INSTANTIATE_TEST_SUITE_P(
    Cases, AskYesNoKeysTest,
    testing::Values(YesNoCase{ts::kEnter, true}, YesNoCase{ts::kEsc, false},
                    YesNoCase{ts::Key('Y'), true}, YesNoCase{ts::Key('y'), true},
                    YesNoCase{ts::Key('N'), false}, YesNoCase{ts::Key('n'), false},
                    YesNoCase{ts::Keys({ts::Key('Q'), ts::kEnter}), true},
                    YesNoCase{ts::Keys({ts::Key('q'), ts::Key(' '), ts::kF1, ts::Key('n')}),
                              false},
                    // Each code is judged on its own: Shift+F6 is 0 then 89, and 89 is Y.
                    YesNoCase{ts::kShiftF6, true},
                    // The box is 21-43 x 2-4; the Y of "<Y/N>" is at (38, 3), the N at 40.
                    YesNoCase{ts::Click(38, 3), true}, YesNoCase{ts::Click(40, 3), false},
                    YesNoCase{ts::Keys({ts::Click(37, 3), ts::Click(39, 3), ts::Click(41, 3),
                                        ts::Click(38, 2), ts::WheelUp(38, 3), ts::Key('y')}),
                              true},
                    YesNoCase{ts::Click(38, 10), false}, YesNoCase{ts::RightClick(38, 3), false},
                    YesNoCase{ts::Keys({ts::Mouse(MouseEvent::Action::kRelease,
                                                  MouseEvent::Button::kLeft, 38, 3),
                                        ts::kEnter}),
                              true}));

TEST(AskYesNoTest, TheQuestionInAFramedShadowedBoxFourWiderThanIt) {
  ts::ScriptedConsole device(ts::kEnter);
  Console con(device);
  ClearWindow(con, 14, 1, 1, 1, 80, 25);

  // The question has 19 characters and the box is 23 wide: a frame and a space on each side. The
  // text starts at column 23, so its "Y" is at 23 + 15 = 38.
  AskYesNo(con, 0, 7, 21, 2, "Are You Sure? <Y/N>");

  const TextScreen& s = con.screen();
  // The box is the DrawBox(0, 7, 21, 2, 23, 3) box of above, with the question inside.
  EXPECT_EQ(ts::ScreenGlyphs(s, 21, 2, 45, 5),
            "╔═════════════════════╗  \n"
            "║ Are You Sure? <Y/N> ║  \n"
            "╚═════════════════════╝  \n"
            "                         \n");
  // The shadow repeats the DrawBox test's layout: two columns at 44-45 on rows 3-5, and row 5 from
  // column 23 on.
  EXPECT_EQ(ts::BackgroundGrid(s, 21, 2, 45, 5),
            "7777777777777777777777711\n"
            "7777777777777777777777700\n"
            "7777777777777777777777700\n"
            "1100000000000000000000000\n");
  // Parked on the first inner cell, the inside current, colours (background, background).
  EXPECT_EQ(s.At(22, 3).attr, MakeAttribute(7, 7));
  EXPECT_EQ(s.cursor_column(), 22);
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.window_left(), 22);
  EXPECT_EQ(s.window_right(), 42);
  EXPECT_EQ(s.window_top(), 3);
  EXPECT_EQ(s.window_bottom(), 3);
  EXPECT_EQ(s.attribute(), MakeAttribute(7, 7));
}

TEST(PlayToneTest, SoundsTheDeviceAtTheFrequencyForTheDuration) {
  ts::ScriptedConsole device;
  Console con(device);
  PlayTone(con, 700, 50);
  // The frequency and duration reach the device unchanged, in a single call.
  EXPECT_EQ(device.tones(), (std::vector<ts::ScriptedConsole::ToneCall>{{700, 50}}));
}

}  // namespace
}  // namespace console
