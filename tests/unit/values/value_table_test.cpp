// ValueText: the assignment rule (slack kept, long texts cut) and the shown text, with a
// damaged length byte read as the width but kept as it is.

#include "values/value_table.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "gtest/gtest.h"

namespace values {
namespace {

// A field of `width`, given its bytes before, a text to assign, and its bytes after.
struct AssignCase {
  int width;
  std::string before;  // length byte as its digit, then the width's characters
  std::string text;
  std::string after;
  friend std::ostream& operator<<(std::ostream& out, const AssignCase& c) {
    return out << "width " << c.width << " [" << c.before << "] <- \"" << c.text << "\"";
  }
};

template <int N>
std::string AssignAndDump(const std::string& before, const std::string& text) {
  ValueText<N> field;
  field.length = static_cast<uint8_t>(before[0] - '0');
  std::memcpy(field.chars.data(), before.data() + 1, N);
  field.Assign(text);
  std::string dump(1, static_cast<char>('0' + field.length));
  dump.append(reinterpret_cast<const char*>(field.chars.data()), N);
  return dump;
}

class AssignTest : public testing::TestWithParam<AssignCase> {};

TEST_P(AssignTest, StoresAtMostTheWidthAndKeepsTheSlack) {
  const AssignCase& c = GetParam();
  std::string after;
  switch (c.width) {
    case 3: after = AssignAndDump<3>(c.before, c.text); break;
    case 4: after = AssignAndDump<4>(c.before, c.text); break;
    case 5: after = AssignAndDump<5>(c.before, c.text); break;
  }
  EXPECT_EQ(after, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssignTest,
    testing::Values(
        // A shorter text: length 2, bytes 3 and 4 keep what they held.
        AssignCase{4, "41600", "50", "25000"},
        // Shorter again after a shorter one: the old characters stay behind.
        AssignCase{5, "24500 ", "7", "17500 "},
        // A longer text is cut to its first N characters.
        AssignCase{3, "3200", "100 ", "3100"},
        AssignCase{4, "0abcd", "123456", "41234"},
        // Exactly the width, blanks included.
        AssignCase{5, "0xxxxx", "3800 ", "53800 "},
        // An empty text: length 0, every character kept.
        AssignCase{3, "3999", "", "0999"}));

TEST(ValueTextTest, TextIsTheFirstLengthCharactersTrailingBlanksIncluded) {
  ValueText<5> field;
  field.Assign("650  ");
  EXPECT_EQ(field.Text(), "650  ");
  field.Assign("12");
  EXPECT_EQ(field.Text(), "12");  // the slack "0  " never shows
}

TEST(ValueTextTest, OversizedLengthReadsAsTheWidthAndStaysInMemory) {
  for (const uint8_t damaged : {uint8_t{4}, uint8_t{9}, uint8_t{255}}) {
    ValueText<3> field;
    field.length = damaged;
    std::memcpy(field.chars.data(), "7 8", 3);
    EXPECT_EQ(field.Text(), "7 8") << "length byte " << int{damaged};
    EXPECT_EQ(field.length, damaged);
  }
}

}  // namespace
}  // namespace values
