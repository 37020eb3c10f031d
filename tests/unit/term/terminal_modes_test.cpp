// The private modes switched on while a program runs are given again after a stop from
// outside and switched off on every way out (the fault handler's way out included: it
// sends ModesOff too).

#include "term/terminal_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace term {
namespace {

// The numbers of the private modes ESC [ ? n `final` in `bytes`, in order.
std::vector<std::string> PrivateModes(const std::string& bytes, char final) {
  std::vector<std::string> modes;
  for (size_t at = bytes.find("\x1B[?"); at != std::string::npos;
       at = bytes.find("\x1B[?", at + 1)) {
    const size_t end = bytes.find_first_not_of("0123456789", at + 3);
    if (end != std::string::npos && end > at + 3 && bytes[end] == final) {
      modes.push_back(bytes.substr(at + 3, end - at - 3));
    }
  }
  return modes;
}

TEST(TerminalModesTest, MouseReportsAndBracketedPasteOnGivenAgainAndOffInReverse) {
  const std::vector<std::string> on = {"1000", "1002", "1006", "2004"};
  std::vector<std::string> off = on;
  std::reverse(off.begin(), off.end());
  for (const bool query : {false, true}) {
    for (const bool push : {false, true}) {
      EXPECT_EQ(PrivateModes(ModesOn("pelmora", query, push), 'h'), on) << query << push;
      EXPECT_EQ(PrivateModes(ModesOff(push), 'l'), off) << push;
      EXPECT_TRUE(PrivateModes(ModesOff(push), 'h').empty()) << push;
    }
  }
  EXPECT_EQ(PrivateModes(ModesAgain("pelmora"), 'h'), on);
  EXPECT_EQ(PrivateModes(ModesAgain(""), 'h'), on);
}

}  // namespace
}  // namespace term
