// Code page 437, the character set of the DOS text screen, and Unicode: the glyph each of
// the 256 bytes shows (the control range too: 1 is ☺, 27 is ←, 127 is ⌂; 0 is a blank),
// and the way back for characters typed on a Unicode terminal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace term {

// The Unicode code point shown for each byte.
extern const std::array<char32_t, 256> kCp437ToUnicode;

inline char32_t Cp437ToUnicode(uint8_t byte) { return kCp437ToUnicode[byte]; }

// The byte whose glyph is `code`, if code page 437 has it. A blank (U+0020) is 32, never 0.
std::optional<uint8_t> UnicodeToCp437(char32_t code);

// A glyph's UTF-8 encoding: 1 to 3 bytes (every glyph lies below U+10000), then their count.
// Four bytes in all, aligned as a word, so that a writer may load the whole entry at once
// and keep `size` of it.
struct alignas(4) Utf8Glyph {
  char bytes[3];
  uint8_t size;
};

// The UTF-8 encoding of each byte's glyph, made at compile time.
extern const std::array<Utf8Glyph, 256> kCp437Utf8;

// The UTF-8 encoding of the glyph of `byte` (1 to 3 bytes).
inline std::string_view Cp437Utf8(uint8_t byte) {
  return {kCp437Utf8[byte].bytes, kCp437Utf8[byte].size};
}

// Appends the UTF-8 encoding of `code` (at most U+10FFFF) to `out`.
void AppendUtf8(char32_t code, std::string& out);

// The glyphs the screens draw boxes and pictures with, by name.
namespace glyphs {
inline constexpr uint8_t kDoubleHorizontal = 205;   // ═
inline constexpr uint8_t kDoubleVertical = 186;     // ║
inline constexpr uint8_t kDoubleTopLeft = 201;      // ╔
inline constexpr uint8_t kDoubleTopRight = 187;     // ╗
inline constexpr uint8_t kDoubleBottomLeft = 200;   // ╚
inline constexpr uint8_t kDoubleBottomRight = 188;  // ╝
inline constexpr uint8_t kFullBlock = 219;          // █
inline constexpr uint8_t kLowerHalfBlock = 220;     // ▄
inline constexpr uint8_t kUpperHalfBlock = 223;     // ▀
}  // namespace glyphs

}  // namespace term
