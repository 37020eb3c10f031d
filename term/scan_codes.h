// The BIOS scan codes of the extended keys, the one table of them: an extended key arrives
// as 0, then its scan code (Up is 0, 72). The key decoder and the Windows key records make
// these codes from what a terminal or a console sends; the console kit and the screens read
// them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace term {

// The navigation and function keys as they arrive plain, and Tab with a modifier.
namespace scan_codes {
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kCtrlTab = 148;
inline constexpr uint8_t kAltTab = 165;
inline constexpr uint8_t kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr uint8_t kF2 = 60;
inline constexpr uint8_t kF3 = 61;
inline constexpr uint8_t kF4 = 62;
inline constexpr uint8_t kF5 = 63;
inline constexpr uint8_t kF6 = 64;
inline constexpr uint8_t kF7 = 65;
inline constexpr uint8_t kF8 = 66;
inline constexpr uint8_t kF9 = 67;
inline constexpr uint8_t kF10 = 68;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kIns = 82;
inline constexpr uint8_t kDel = 83;
inline constexpr uint8_t kF11 = 133;
inline constexpr uint8_t kF12 = 134;
}  // namespace scan_codes

// A navigation or function key's scan code plain, with Shift, with Ctrl and with Alt, as
// the BIOS gave them (a navigation key with Shift is its plain code).
struct ExtendedKey {
  std::string_view name;  // as a key is named to a person: "PgDn", "F1"
  uint8_t plain, shift, ctrl, alt;
};

inline constexpr std::array<ExtendedKey, 22> kExtendedKeys = {{
    {"Home", scan_codes::kHome, scan_codes::kHome, 119, 151},
    {"Up", scan_codes::kUp, scan_codes::kUp, 141, 152},
    {"PgUp", scan_codes::kPgUp, scan_codes::kPgUp, 132, 153},
    {"Left", scan_codes::kLeft, scan_codes::kLeft, 115, 155},
    {"Right", scan_codes::kRight, scan_codes::kRight, 116, 157},
    {"End", scan_codes::kEnd, scan_codes::kEnd, 117, 159},
    {"Down", scan_codes::kDown, scan_codes::kDown, 145, 160},
    {"PgDn", scan_codes::kPgDn, scan_codes::kPgDn, 118, 161},
    {"Ins", scan_codes::kIns, scan_codes::kIns, 146, 162},
    {"Del", scan_codes::kDel, scan_codes::kDel, 147, 163},
    {"F1", scan_codes::kF1, 84, 94, 104},
    {"F2", scan_codes::kF2, 85, 95, 105},
    {"F3", scan_codes::kF3, 86, 96, 106},
    {"F4", scan_codes::kF4, 87, 97, 107},
    {"F5", scan_codes::kF5, 88, 98, 108},
    {"F6", scan_codes::kF6, 89, 99, 109},
    {"F7", scan_codes::kF7, 90, 100, 110},
    {"F8", scan_codes::kF8, 91, 101, 111},
    {"F9", scan_codes::kF9, 92, 102, 112},
    {"F10", scan_codes::kF10, 93, 103, 113},
    {"F11", scan_codes::kF11, 135, 137, 139},
    {"F12", scan_codes::kF12, 136, 138, 140},
}};

// Where each plain scan code stands in kExtendedKeys (kNotExtended: nowhere).
inline constexpr uint8_t kNotExtended = 0xFF;
inline constexpr std::array<uint8_t, 256> kExtendedKeyIndex = [] {
  std::array<uint8_t, 256> index{};
  index.fill(kNotExtended);
  for (size_t i = 0; i < kExtendedKeys.size(); ++i) {
    index[kExtendedKeys[i].plain] = static_cast<uint8_t>(i);
  }
  return index;
}();

// The scan code of a navigation or function key held with modifiers, from its plain scan
// code: Alt counts before Ctrl and Ctrl before Shift, as the BIOS did. 0 when `plain_scan`
// is not such a key.
constexpr uint8_t ExtendedScanCode(uint8_t plain_scan, bool shift, bool ctrl, bool alt) {
  const uint8_t index = kExtendedKeyIndex[plain_scan];
  if (index == kNotExtended) return 0;
  const ExtendedKey& key = kExtendedKeys[index];
  if (alt) return key.alt;
  if (ctrl) return key.ctrl;
  if (shift) return key.shift;
  return key.plain;
}

}  // namespace term
