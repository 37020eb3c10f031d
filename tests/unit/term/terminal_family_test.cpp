// The colour depth chosen from the terminal's names.

#include "term/terminal_family.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(ColorDepthForTest, SixteenColoursOnlyWhereTheTerminalIsKnownToHaveThem) {
  constexpr auto k16 = term::ColorDepth::kSixteen;
  constexpr auto k8 = term::ColorDepth::kEight;
  const struct {
    const char* term;
    const char* colorterm;
    term::ColorDepth expected;
  } cases[] = {
      {"xterm", "", k16},          {"xterm-256color", "", k16}, {"screen", "", k16},
      {"tmux-256color", "", k16},  {"rxvt-unicode", "", k16},   {"alacritty", "", k16},
      {"xterm-kitty", "", k16},    {"foot", "", k16},           {"st-256color", "", k16},
      {"vt100", "truecolor", k16},  // COLORTERM says more than TERM
      {"linux", "", k8},  // bold is bright there, exactly as on DOS
      {"vt100", "", k8},           {"ansi", "", k8},            {"dumb", "", k8},
      {"", "", k8},                {"sun", "", k8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorDepthFor(c.term, c.colorterm), c.expected)
        << "TERM=" << c.term << " COLORTERM=" << c.colorterm;
  }
}

}  // namespace
}  // namespace term
