// Windows console key events to DOS key codes (see key_record.h).

#include "term/key_record.h"

#include <optional>

#include "term/cp437.h"
#include "term/scan_codes.h"

namespace term {
namespace {

// Virtual key codes of the keys the BIOS gave extended codes for.
constexpr uint16_t kVkBackspace = 0x08;
constexpr uint16_t kVkTab = 0x09;
constexpr uint16_t kVkEnter = 0x0D;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkPageUp = 0x21;
constexpr uint16_t kVkPageDown = 0x22;
constexpr uint16_t kVkEnd = 0x23;
constexpr uint16_t kVkHome = 0x24;
constexpr uint16_t kVkLeft = 0x25;
constexpr uint16_t kVkUp = 0x26;
constexpr uint16_t kVkRight = 0x27;
constexpr uint16_t kVkDown = 0x28;
constexpr uint16_t kVkInsert = 0x2D;
constexpr uint16_t kVkDelete = 0x2E;
constexpr uint16_t kVkF1 = 0x70;
constexpr uint16_t kVkF10 = 0x79;
constexpr uint16_t kVkF11 = 0x7A;
constexpr uint16_t kVkF12 = 0x7B;
constexpr uint16_t kVkC = 0x43;

// The plain BIOS scan code of a navigation or function key; nothing for other keys. Taken
// from the virtual key, which every console fills in, rather than from the scan code,
// which some leave 0.
std::optional<uint8_t> PlainScan(uint16_t virtual_key) {
  switch (virtual_key) {
    case kVkHome: return scan_codes::kHome;
    case kVkUp: return scan_codes::kUp;
    case kVkPageUp: return scan_codes::kPgUp;
    case kVkLeft: return scan_codes::kLeft;
    case kVkRight: return scan_codes::kRight;
    case kVkEnd: return scan_codes::kEnd;
    case kVkDown: return scan_codes::kDown;
    case kVkPageDown: return scan_codes::kPgDn;
    case kVkInsert: return scan_codes::kIns;
    case kVkDelete: return scan_codes::kDel;
    case kVkF11: return scan_codes::kF11;
    case kVkF12: return scan_codes::kF12;
    default: break;
  }
  // F1 to F10 follow one another in both.
  if (virtual_key >= kVkF1 && virtual_key <= kVkF10) {
    return static_cast<uint8_t>(scan_codes::kF1 + (virtual_key - kVkF1));
  }
  return std::nullopt;
}

// The character of a typing key that some consoles deliver without one (wine's gives Esc
// as its virtual key alone).
char16_t ControlCharacter(uint16_t virtual_key) {
  switch (virtual_key) {
    case kVkBackspace: return 8;
    case kVkTab: return 9;
    case kVkEnter: return 13;
    case kVkEscape: return 27;
    default: return 0;
  }
}

// The BIOS code of Alt with a typing key: the top row's digits, '-' and '=' (scan codes
// 2 to 13) are 120 to 131, every other key its own scan code (Alt+A 30, Alt+Enter 28).
// 0 (no code) for a scan code no key makes: a key's make code is below 0x80, and the codes
// above are other keys' BIOS codes and the mouse's and the paste's own.
uint8_t AltScan(uint16_t scan_code) {
  if (scan_code >= 2 && scan_code <= 13) return static_cast<uint8_t>(scan_code + 118);
  if (scan_code >= 0x80) return 0;
  return static_cast<uint8_t>(scan_code);
}

// The largest virtual key and scan code: the console fills both from one byte. A terminal
// behind a pseudo console can put any number in them; a larger one is no key.
constexpr uint16_t kLargestByteField = 0xFF;

}  // namespace

DosKeyCodes DosCodesForKeyEvent(const ConsoleKeyEvent& event) {
  DosKeyCodes result;
  if (!event.key_down) return result;
  if (event.virtual_key > kLargestByteField || event.scan_code > kLargestByteField) {
    return result;
  }
  const bool shift = (event.control_keys & control_keys::kShift) != 0;
  const bool ctrl =
      (event.control_keys & (control_keys::kLeftCtrl | control_keys::kRightCtrl)) != 0;
  const bool alt =
      (event.control_keys & (control_keys::kLeftAlt | control_keys::kRightAlt)) != 0;

  if (event.character == 3 || (ctrl && !alt && event.virtual_key == kVkC)) {
    result.break_key = true;
    return result;
  }

  const char16_t character =
      event.character != 0 ? event.character : ControlCharacter(event.virtual_key);
  std::vector<uint8_t> one;  // the codes of a single press
  if (const std::optional<uint8_t> plain = PlainScan(event.virtual_key)) {
    one = {0, ExtendedScanCode(*plain, shift, ctrl, alt)};
  } else if (event.virtual_key == kVkTab && shift && !ctrl && !alt) {
    one = {0, scan_codes::kShiftTab};
  } else if (character != 0) {
    // Ctrl with Alt typing a character is AltGr: the character is what counts.
    if (alt && !ctrl && character != u' ') {
      const uint8_t scan = AltScan(event.scan_code);
      if (scan != 0) one = {0, scan};
    } else if (character < 0x80) {
      one = {static_cast<uint8_t>(character)};
    } else if (const std::optional<uint8_t> byte = UnicodeToCp437(character)) {
      one = {*byte};
    }
  }
  for (int i = 0; i < (event.repeat_count > 0 ? event.repeat_count : 1); ++i) {
    result.codes.insert(result.codes.end(), one.begin(), one.end());
  }
  return result;
}

}  // namespace term
