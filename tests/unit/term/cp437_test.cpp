// The named glyphs of code page 437 are the pictures their names say, and the UTF-8 table
// holds each glyph's encoding.

#include "term/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace term {
namespace {

TEST(GlyphNamesTest, EachNameShowsItsPicture) {
  struct Named {
    const char* name;
    uint8_t byte;
    char32_t shows;
  };
  const Named kNamed[] = {
      {"DoubleHorizontal", glyphs::kDoubleHorizontal, U'\u2550'},
      {"DoubleVertical", glyphs::kDoubleVertical, U'\u2551'},
      {"DoubleTopLeft", glyphs::kDoubleTopLeft, U'\u2554'},
      {"DoubleTopRight", glyphs::kDoubleTopRight, U'\u2557'},
      {"DoubleBottomLeft", glyphs::kDoubleBottomLeft, U'\u255A'},
      {"DoubleBottomRight", glyphs::kDoubleBottomRight, U'\u255D'},
      {"FullBlock", glyphs::kFullBlock, U'\u2588'},
      {"LowerHalfBlock", glyphs::kLowerHalfBlock, U'\u2584'},
      {"UpperHalfBlock", glyphs::kUpperHalfBlock, U'\u2580'},
  };
  for (const Named& glyph : kNamed) {
    EXPECT_EQ(static_cast<uint32_t>(Cp437ToUnicode(glyph.byte)),
              static_cast<uint32_t>(glyph.shows))
        << glyph.name << " (" << int{glyph.byte} << ")";
  }
}

// The glyph table made at compile time holds what the general encoder makes of each glyph.
TEST(GlyphUtf8Test, EachTableEntryIsItsGlyphInUtf8) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string want;
    AppendUtf8(Cp437ToUnicode(static_cast<uint8_t>(byte)), want);
    EXPECT_EQ(Cp437Utf8(static_cast<uint8_t>(byte)), want) << "byte " << byte;
  }
}

}  // namespace
}  // namespace term
