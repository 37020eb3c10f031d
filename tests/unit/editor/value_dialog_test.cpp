// The value choice dialog on the scripted console: each list's box, captions, UDC box and
// cleared area; the texts a choice stores; the UDC entry's keys, tones, field and cursor.

#include "editor/value_dialog.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/kit.h"
#include "gtest/gtest.h"
#include "platform/console.h"
#include "term/text_screen.h"
#include "tests/support/scripted_console.h"

namespace editor {

using values::ValueText;
namespace {

namespace ts = testing_support;
using term::MakeAttribute;
using term::TextScreen;

const char* ListName(ChoiceList list) {
  switch (list) {
    case ChoiceList::HundredsList: return "HundredsList";
    case ChoiceList::AmmoList: return "AmmoList";
    case ChoiceList::InventoryPercentList: return "InventoryPercentList";
    case ChoiceList::StrengthPercentList: return "StrengthPercentList";
    case ChoiceList::EnemyPercentList: return "EnemyPercentList";
    case ChoiceList::WidePercentList: return "WidePercentList";
  }
  return "?";
}

// A field as its length digit and its characters, slack included: "30400" is length 3
// and the characters 0400 ("040" shown).
template <int N>
std::string Dump(const ValueText<N>& field) {
  std::string out(1, static_cast<char>('0' + field.length));
  out.append(reinterpret_cast<const char*>(field.chars.data()), N);
  return out;
}
template <int N>
ValueText<N> Field(std::string_view dump) {
  ValueText<N> field;
  field.length = static_cast<uint8_t>(dump[0] - '0');
  std::memcpy(field.chars.data(), dump.data() + 1, N);
  return field;
}

// A console on a scripted device that keeps the screen shown before each key read,
// by the number of keys read until then.
struct Rig {
  explicit Rig(const ts::KeyCodes& keys) : device(keys), con(device) {
    device.OnPresent([this](const TextScreen& screen) { shown[device.keys_read()] = screen; });
    // A backdrop no dialog colour matches: blanks in red on magenta.
    console::ClearWindow(con, 2, 5, 1, 1, 80, 25);
  }
  ts::ScriptedConsole device;
  platform::Console con;
  std::map<size_t, TextScreen> shown;
};

// The whole screen's colours when `area` is yellow on blue and the rest the backdrop.
std::string BackdropWithCleared(const ScreenArea& area) {
  std::string grid;
  for (int row = 1; row <= term::kScreenHeight; ++row) {
    for (int column = 1; column <= term::kScreenWidth; ++column) {
      const bool inside = column >= area.left && column <= area.right && row >= area.top &&
                          row <= area.bottom;
      grid += inside ? "1E" : "52";
    }
    grid += '\n';
  }
  return grid;
}

std::string Blanks() {
  std::string text;
  for (int row = 1; row <= term::kScreenHeight; ++row) text += std::string(80, ' ') + "\n";
  return text;
}

// What one kind of list shows and where.
struct ListCase {
  ChoiceList list;
  int width;
  int box_column, box_row, box_width, box_height;
  std::vector<std::string> captions;
  int udc_column, udc_row;
  std::string prompt;
  ScreenArea cleared;
  friend std::ostream& operator<<(std::ostream& out, const ListCase& c) {
    return out << ListName(c.list);
  }
};

const std::vector<ListCase>& ListCases() {
  static const std::vector<ListCase> cases = {
      {ChoiceList::HundredsList, 3, 49, 2, 9, 12,
       {" 100 ", " 200 ", " 300 ", " 400 ", " 500 ", " 600 ", " 700 ", " 800 ", " 900 ",
        " UDC "},
       34, 17, "Enter new value (0-999)", {49, 2, 65, 15}},
      {ChoiceList::AmmoList, 3, 67, 2, 9, 13,
       {" 50 ", " 100 ", " 200 ", " 300 ", " 400 ", " 500 ", " 600 ", " 700 ", " 800 ",
        " 900 ", " UDC "},
       30, 15, "Enter new value (0-999)", {67, 2, 77, 16}},
      {ChoiceList::InventoryPercentList, 4, 49, 2, 10, 8,
       {"   0% ", "  25% ", "  50% ", "  75% ", " 100% ", "  UDC "}, 34, 17,
       "Enter new value (0-9999)", {49, 2, 76, 11}},
      {ChoiceList::StrengthPercentList, 4, 67, 2, 11, 9,
       {"   25% ", "   50% ", "  100% ", "  500% ", " 1000% ", " 5000% ", "   UDC "}, 41, 14,
       "Enter new value (0-9999)", {67, 2, 79, 12}},
      {ChoiceList::EnemyPercentList, 4, 46, 2, 11, 8,
       {"   25% ", "   50% ", "  100% ", "  500% ", " 1000% ", "   UDC "}, 46, 12,
       "Enter new value (0-9999)", {46, 2, 64, 10}},
      // Placed by the caller; here where the Blast Radius editor puts it.
      {ChoiceList::WidePercentList, 5, 65, 2, 10, 8,
       {"  25% ", "  50% ", " 100% ", " 250% ", " 500% ", "  UDC "}, 46, 12,
       "Enter new value (0-99999)", {65, 2, 76, 10}},
  };
  return cases;
}

// Runs the dialog of `c.list` on a field of its width holding `before` (Dump form), from
// a box at the case's place; returns the field afterwards.
template <int N>
std::string ChooseOn(platform::Console& con, const ListCase& c, std::string_view before,
                     const ItemTexts& texts) {
  ValueText<N> field = Field<N>(before);
  ChooseValue(con, c.list, field, texts, c.box_column, c.box_row);
  return Dump(field);
}
std::string Choose(platform::Console& con, const ListCase& c, const ItemTexts& texts = {}) {
  const std::string before = std::string("0").append(static_cast<size_t>(c.width), 'x');
  return c.width == 3   ? ChooseOn<3>(con, c, before, texts)
         : c.width == 4 ? ChooseOn<4>(con, c, before, texts)
                        : ChooseOn<5>(con, c, before, texts);
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class ListLookTest : public testing::TestWithParam<ListCase> {};

TEST_P(ListLookTest, BoxCaptionsAndFirstEntryHighlighted) {
  const ListCase& c = GetParam();
  Rig rig(ts::kEsc);
  Choose(rig.con, c);
  const TextScreen& s = rig.shown.at(0);
  const int right = c.box_column + c.box_width - 1;
  const int bottom = c.box_row + c.box_height - 1;
  EXPECT_EQ(s.At(c.box_column, c.box_row).ch, 201);
  EXPECT_EQ(s.At(right, c.box_row).ch, 187);
  EXPECT_EQ(s.At(c.box_column, bottom).ch, 200);
  EXPECT_EQ(s.At(right, bottom).ch, 188);
  EXPECT_EQ(s.At(right + 1, bottom + 1).attr, MakeAttribute(0, 0));  // the shadow
  // Caption k at inner column 2, row k, filling the inside with one blank column each
  // side and no spare row.
  ASSERT_EQ(static_cast<int>(c.captions.size()), c.box_height - 2);
  for (size_t k = 0; k < c.captions.size(); ++k) {
    const int row = c.box_row + 1 + static_cast<int>(k);
    const std::string& caption = c.captions[k];
    const int last = c.box_column + 1 + static_cast<int>(caption.size());
    EXPECT_EQ(ts::ScreenText(s, c.box_column + 2, row, last, row), caption + "\n");
    EXPECT_LE(last, right - 1) << caption;
    const uint8_t colours = k == 0 ? MakeAttribute(14, 0) : MakeAttribute(0, 7);
    EXPECT_EQ(s.At(last, row).attr, colours) << caption;
  }
  EXPECT_EQ(s.At(c.box_column + 2, c.box_row + 1).attr, MakeAttribute(0, 0));  // parked
}

TEST_P(ListLookTest, EscStoresNothingAndClearsExactlyTheListsArea) {
  const ListCase& c = GetParam();
  Rig rig(ts::kEsc);
  const std::string before = std::string("0").append(static_cast<size_t>(c.width), 'x');
  EXPECT_EQ(Choose(rig.con, c, {"1", "2", "3", "4", "5", "6"}), before);
  const TextScreen& s = rig.con.screen();
  EXPECT_EQ(ts::ColorGrid(s), BackdropWithCleared(c.cleared));
  EXPECT_EQ(ts::ScreenText(s), Blanks());
  EXPECT_EQ(s.window_left(), c.cleared.left);
  EXPECT_EQ(s.window_bottom(), c.cleared.bottom);
  EXPECT_EQ(s.attribute(), MakeAttribute(14, 1));
}

TEST_P(ListLookTest, UdcBoxPromptAndFieldWhereTheyBelong) {
  const ListCase& c = GetParam();
  // Down to the last entry (UDC), Enter, one digit, then Esc.
  ts::KeyCodes keys;
  for (size_t k = 1; k < c.captions.size(); ++k) keys = ts::Keys({keys, ts::kDown});
  const size_t in_udc = keys.size() + 1;
  keys = ts::Keys({keys, ts::kEnter, ts::Key('8'), ts::kEsc});
  Rig rig(keys);
  Choose(rig.con, c);

  const TextScreen& s = rig.shown.at(in_udc);
  const int p = static_cast<int>(c.prompt.size());
  const int x = c.udc_column, y = c.udc_row;
  EXPECT_EQ(ts::ScreenGlyphs(s, x, y, x + p + 3, y + 3),
            "╔" + Repeat("═", p + 2) + "╗\n" +             //
                "║ " + c.prompt + " ║\n" +                    //
                "║ ==> " + Repeat(" ", p - 3) + "║\n" +      //
                "╚" + Repeat("═", p + 2) + "╝\n");
  // The field: width + 2 white-on-cyan cells from inner column 6, the rest of the row in
  // the box's colours; the cursor on the first digit's place, visible.
  std::string field_row = "70";  // the frame
  for (int i = 1; i <= p + 2; ++i) field_row += (i >= 6 && i <= c.width + 7) ? "3F" : "70";
  EXPECT_EQ(ts::ColorGrid(s, x, y + 2, x + p + 3, y + 2), field_row + "70\n");
  EXPECT_EQ(s.cursor_column(), x + 7);
  EXPECT_EQ(s.cursor_row(), y + 2);
  // The shadow two columns right and one row down.
  EXPECT_EQ(s.At(x + p + 5, y + 4).attr, MakeAttribute(0, 0));

  // After the typed digit, before Esc: the digit in the field, the cursor after it.
  const TextScreen& typed = rig.shown.at(in_udc + 1);
  EXPECT_EQ(typed.At(x + 7, y + 2).ch, '8');
  EXPECT_EQ(typed.At(x + 7, y + 2).attr, MakeAttribute(15, 3));
  EXPECT_EQ(typed.cursor_column(), x + 8);

  // Both boxes gone: the UDC box's area (to its shadow) and the list's area.
  const TextScreen& after = rig.con.screen();
  for (int row = 1; row <= term::kScreenHeight; ++row) {
    for (int column = 1; column <= term::kScreenWidth; ++column) {
      const bool in_list = column >= c.cleared.left && column <= c.cleared.right &&
                           row >= c.cleared.top && row <= c.cleared.bottom;
      const bool in_udc_box = column >= x && column <= x + p + 5 && row >= y && row <= y + 4;
      const uint8_t expected =
          in_list || in_udc_box ? MakeAttribute(14, 1) : MakeAttribute(2, 5);
      ASSERT_EQ(after.At(column, row).attr, expected) << column << "," << row;
      ASSERT_EQ(after.At(column, row).ch, ' ') << column << "," << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, ListLookTest, testing::ValuesIn(ListCases()),
                         [](const testing::TestParamInfo<ListCase>& list_case) {
                           return std::string(ListName(list_case.param.list));
                         });

// A choice and what it leaves in the field.
struct StoreCase {
  const char* what;
  ChoiceList list;
  int entry;  // 1-based
  ItemTexts texts;
  std::string before;  // Dump form
  std::string after;
  friend std::ostream& operator<<(std::ostream& out, const StoreCase& c) {
    return out << c.what;
  }
};

class StoreTest : public testing::TestWithParam<StoreCase> {};

template <int N>
std::string ChooseEntry(const StoreCase& c) {
  ts::KeyCodes keys;
  for (int k = 1; k < c.entry; ++k) keys = ts::Keys({keys, ts::kDown});
  Rig rig(ts::Keys({keys, ts::kEnter}));
  ValueText<N> field = Field<N>(c.before);
  ChooseValue(rig.con, c.list, field, c.texts, 65, 2);
  EXPECT_EQ(rig.device.keys_left(), 0u);
  return Dump(field);
}

TEST_P(StoreTest, StoresTheFixedText) {
  const StoreCase& c = GetParam();
  const int width = static_cast<int>(c.before.size()) - 1;
  const std::string after = width == 3   ? ChooseEntry<3>(c)
                            : width == 4 ? ChooseEntry<4>(c)
                                         : ChooseEntry<5>(c);
  EXPECT_EQ(after, c.after);
}

const ItemTexts kPlayerSteroid = {"0", "100", "200", "300", "400"};

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreTest,
    testing::Values(
        StoreCase{"50 keeps its blank", ChoiceList::AmmoList, 1, {}, "3200", "350 "},
        StoreCase{"100 from the ammo list", ChoiceList::AmmoList, 2, {}, "350 ", "3100"},
        StoreCase{"900 from the ammo list", ChoiceList::AmmoList, 10, {}, "210 ", "3900"},
        StoreCase{"100 from the hundreds", ChoiceList::HundredsList, 1, {}, "20  ", "3100"},
        StoreCase{"900 from the hundreds", ChoiceList::HundredsList, 9, {}, "3100", "3900"},
        StoreCase{"0% keeps the slack", ChoiceList::InventoryPercentList, 1, kPlayerSteroid,
                  "46400", "10400"},
        StoreCase{"50% of the steroids", ChoiceList::InventoryPercentList, 3, kPlayerSteroid,
                  "4400 ", "3200 "},
        StoreCase{"100% is the text, not the factory width", ChoiceList::InventoryPercentList,
                  5, kPlayerSteroid, "4400 ", "3400 "},
        StoreCase{"a text longer than the field is cut", ChoiceList::InventoryPercentList, 2,
                  {"0", "123456"}, "4400 ", "41234"},
        StoreCase{"the strength list's sixth entry", ChoiceList::StrengthPercentList, 6,
                  {"35", "70", "140", "700", "1400", "7000"}, "4140 ", "47000"},
        StoreCase{"the enemy list's fifth entry", ChoiceList::EnemyPercentList, 5,
                  {"7", "15", "30", "150", "300"}, "430  ", "3300 "},
        StoreCase{"a wide text fills the field", ChoiceList::WidePercentList, 5,
                  {"625", "1250", "2500", "6250", "12500"}, "52500 ", "512500"},
        StoreCase{"a short wide text", ChoiceList::WidePercentList, 1,
                  {"162", "325", "650", "1620", "3250"}, "5650  ", "3162  "}));

TEST(ChooseValueTest, EveryOpeningStartsOnTheFirstEntry) {
  Rig rig(ts::Keys({ts::kDown, ts::kDown, ts::kEnter, ts::kEnter}));
  ValueText<3> field = Field<3>("3500");
  ChooseValue(rig.con, ChoiceList::HundredsList, field);
  EXPECT_EQ(Dump(field), "3300");
  ChooseValue(rig.con, ChoiceList::HundredsList, field);
  EXPECT_EQ(Dump(field), "3100");
}

TEST(ChooseValueTest, EscInTheUdcEntryLeavesTheFieldAsItWas) {
  Rig rig(ts::Keys({ts::kUp, ts::kEnter, ts::Text("12"), ts::kEsc}));
  ValueText<4> field = Field<4>("2150 ");
  ChooseValue(rig.con, ChoiceList::EnemyPercentList, field, {"7", "15", "30", "150", "300"});
  EXPECT_EQ(Dump(field), "2150 ");
}

TEST(ChooseValueTest, UdcEntryThroughTheListStoresTheTypedDigits) {
  // Up wraps from the first entry to UDC.
  Rig rig(ts::Keys({ts::kUp, ts::kEnter, ts::Text("1234"), ts::kEnter}));
  ValueText<4> field = Field<4>("10abc");
  ChooseValue(rig.con, ChoiceList::InventoryPercentList, field, kPlayerSteroid);
  EXPECT_EQ(Dump(field), "41234");
}

TEST(ChooseValueTest, APasteInTheListIsDroppedWithoutATone) {
  Rig rig(ts::Keys({ts::Paste("\r"), ts::Paste("9"), ts::kDown, ts::kEnter}));
  ValueText<3> field = Field<3>("3500");
  ChooseValue(rig.con, ChoiceList::HundredsList, field);
  EXPECT_EQ(Dump(field), "3200");
  EXPECT_TRUE(rig.device.tones().empty());
}

// A UDC entry and its outcome.
struct UdcCase {
  int width;
  ts::KeyCodes keys;
  std::string before;  // Dump form
  std::string after;
  int tones;
  int largest = kAnyUdcNumber;
  friend std::ostream& operator<<(std::ostream& out, const UdcCase& c) {
    return out << "width " << c.width << ", largest " << c.largest << ", field [" << c.before
               << "], keys " << ts::DescribeKeys(c.keys);
  }
};

class UdcTest : public testing::TestWithParam<UdcCase> {};

template <int N>
std::string EnterUdc(const UdcCase& c, ts::ScriptedConsole& device) {
  platform::Console con(device);
  ValueText<N> field = Field<N>(c.before);
  EnterUdcValue(con, 34, 17, field, N,
                N == 3 ? "Enter new value (0-999)" : "Enter new value (0-9999)", c.largest);
  return Dump(field);
}

TEST_P(UdcTest, StoresTypedDigitsPaddedOrNothing) {
  const UdcCase& c = GetParam();
  ts::ScriptedConsole device(c.keys);
  const std::string after = c.width == 3   ? EnterUdc<3>(c, device)
                            : c.width == 4 ? EnterUdc<4>(c, device)
                                           : EnterUdc<5>(c, device);
  EXPECT_EQ(after, c.after);
  EXPECT_EQ(device.tones(),
            std::vector<ts::ScriptedConsole::ToneCall>(static_cast<size_t>(c.tones), {700, 50}));
  EXPECT_EQ(device.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UdcTest,
    testing::Values(
        UdcCase{3, ts::Keys({ts::Key('7'), ts::kEnter}), "3100", "37  ", 0},
        UdcCase{4, ts::Keys({ts::Text("12"), ts::kBackspace, ts::Key('3'), ts::kEnter}),
                "10400", "413  ", 0},
        UdcCase{4, ts::Keys({ts::Text("1234"), ts::kEnter}), "10400", "41234", 0},
        UdcCase{4, ts::Keys({ts::Text("12"), ts::kEnter}), "10400", "412  ", 0},
        // Past the width: a tone, the digit not taken.
        UdcCase{4, ts::Keys({ts::Text("12345"), ts::kEnter}), "10400", "41234", 1},
        UdcCase{3, ts::Keys({ts::Text("9999"), ts::kEnter}), "3100", "3999", 1},
        UdcCase{5, ts::Keys({ts::Text("123456"), ts::kEnter}), "54500 ", "512345", 1},
        // Leading zeros stay as typed; no other check of the number.
        UdcCase{3, ts::Keys({ts::Text("007"), ts::kEnter}), "3100", "3007", 0},
        // Extended keys: the 0 is ignored, its second code sounds once.
        UdcCase{3, ts::Keys({ts::Key('1'), ts::kF1, ts::kEnter}), "3100", "31  ", 1},
        UdcCase{4, ts::Keys({ts::kUp, ts::Key('5'), ts::kEnter}), "10400", "45   ", 1},
        UdcCase{4, ts::Keys({ts::kLeft, ts::kRight, ts::kEsc}), "10400", "10400", 2},
        // Letters and other plain keys sound; so does Backspace on an empty field.
        UdcCase{3, ts::Keys({ts::Key('a'), ts::Key('-'), ts::Key(' '), ts::Key('2'), ts::kEnter}),
                "3100", "32  ", 3},
        UdcCase{3, ts::Keys({ts::kBackspace, ts::Key('4'), ts::kEnter}), "3100", "34  ", 1},
        UdcCase{3, ts::Keys({ts::Key('4'), ts::kBackspace, ts::kBackspace, ts::kEnter}), "3100",
                "3100", 1},
        // Esc after digits, and Enter on an empty field, change nothing.
        UdcCase{4, ts::Keys({ts::Text("12"), ts::kEsc}), "2150 ", "2150 ", 0},
        UdcCase{4, ts::kEnter, "2150 ", "2150 ", 0},
        UdcCase{5, ts::Keys({ts::Text("1"), ts::kBackspace, ts::kEnter}), "54500 ", "54500 ",
                0},
        // A largest number: Enter above it sounds and stores nothing, each time, and the
        // entry stays open; Esc then leaves the field as it was. The number counts, not
        // the digits: leading zeros keep it small.
        UdcCase{5, ts::Keys({ts::Text("40000"), ts::kEnter, ts::kEnter, ts::kEsc}), "54500 ",
                "54500 ", 2, 32767},
        UdcCase{5, ts::Keys({ts::Text("32767"), ts::kEnter}), "54500 ", "532767", 0, 32767},
        UdcCase{5, ts::Keys({ts::Text("00040"), ts::kEnter}), "54500 ", "500040", 0, 32767},
        UdcCase{5, ts::kEnter, "54500 ", "54500 ", 0, 32767},
        UdcCase{5, ts::Keys({ts::Text("99999"), ts::kEnter}), "54500 ", "599999", 0},
        // The mouse (the box is 34-60 x 17-20): a click inside, on the field or not, and
        // the wheel do nothing and sound nothing; a click outside or a right click is Esc.
        UdcCase{3, ts::Keys({ts::Key('7'), ts::Click(41, 19), ts::Click(34, 17),
                             ts::WheelUp(41, 19), ts::kEnter}),
                "3100", "37  ", 0},
        UdcCase{3, ts::Keys({ts::Key('7'), ts::Click(33, 19)}), "3100", "3100", 0},
        UdcCase{3, ts::Keys({ts::Key('7'), ts::RightClick(41, 19)}), "3100", "3100", 0},
        // A paste types its digits as if typed, as many as the field has room for; all the
        // rest of it is dropped with one tone. Nothing in it is a key: not Enter, not Esc.
        UdcCase{3, ts::Keys({ts::Paste("250"), ts::kEnter}), "3100", "3250", 0},
        UdcCase{5, ts::Keys({ts::Key('1'), ts::Paste("23"), ts::Key('4'), ts::kEnter}),
                "54500 ", "51234 ", 0},
        UdcCase{3, ts::Keys({ts::Paste("12345"), ts::kEnter}), "3100", "3123", 1},
        UdcCase{4, ts::Keys({ts::Paste(" 1,500%\r\n"), ts::kEnter}), "10400", "41500", 1},
        UdcCase{3, ts::Keys({ts::Text("123"), ts::Paste("4"), ts::kEnter}), "3100", "3123", 1},
        UdcCase{3, ts::Keys({ts::Key('5'), ts::Paste("\r"), ts::Paste("\x1B"), ts::kEsc}),
                "3100", "3100", 2},
        UdcCase{3, ts::Keys({ts::Paste(""), ts::Paste("yy"), ts::kEnter}), "3100", "3100", 1},
        UdcCase{5, ts::Keys({ts::Paste("40000"), ts::kEnter, ts::kBackspace, ts::kEnter}),
                "54500 ", "54000 ", 1, 32767}));

// Positions of the UDC box used below: box at (34, 17), inner row 2 is screen row 19,
// inner column n is screen column 34 + n.
constexpr int kUdcColumn = 34, kFieldRow = 19;

TEST(UdcScreenTest, ADigitPastTheWidthIsNotShownAndTheCursorStaysOnTheLastDigit) {
  Rig rig(ts::Keys({ts::Text("12345"), ts::kEsc}));
  ValueText<4> field;
  EnterUdcValue(rig.con, kUdcColumn, 17, field, 4, "Enter new value (0-9999)");
  const TextScreen& full = rig.shown.at(4);  // after four digits
  const TextScreen& refused = rig.shown.at(5);  // after the fifth
  for (const TextScreen* s : {&full, &refused}) {
    // Inner columns 5 to 12: the blank after "==>", the field of six cells, the box.
    EXPECT_EQ(ts::ScreenText(*s, kUdcColumn + 5, kFieldRow, kUdcColumn + 12, kFieldRow),
              "  1234  \n");
    EXPECT_EQ(ts::ColorGrid(*s, kUdcColumn + 5, kFieldRow, kUdcColumn + 12, kFieldRow),
              "703F3F3F3F3F3F70\n");
    EXPECT_EQ(s->cursor_column(), kUdcColumn + 10);  // on the 4
    EXPECT_EQ(s->cursor_row(), kFieldRow);
  }
}

TEST(UdcScreenTest, BackspaceBlanksTheLastDigitAndTheCursorGoesThere) {
  Rig rig(ts::Keys({ts::Text("12"), ts::kBackspace, ts::kEsc}));
  ValueText<3> field;
  EnterUdcValue(rig.con, kUdcColumn, 17, field, 3, "Enter new value (0-999)");
  const TextScreen& s = rig.shown.at(3);
  EXPECT_EQ(ts::ScreenText(s, kUdcColumn + 6, kFieldRow, kUdcColumn + 10, kFieldRow),
            " 1   \n");
  EXPECT_EQ(s.cursor_column(), kUdcColumn + 8);
  EXPECT_EQ(s.At(kUdcColumn + 8, kFieldRow).attr, MakeAttribute(15, 3));
}

}  // namespace
}  // namespace editor
