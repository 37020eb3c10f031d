// Windows console key events in, DOS key codes out. Pure: the event is given as plain
// numbers (the fields of a KEY_EVENT_RECORD), so the mapping is built and tested on every
// system. A plain key is its code; an extended key is 0 followed by its scan code, with
// the BIOS's codes for keys held with Shift, Ctrl or Alt (Shift+F6 is 0, 89; Alt+2 is
// 0, 121). Ctrl+C is the break key, not a key.
#pragma once

#include <cstdint>
#include <vector>

namespace term {

// The control key state bits of a key event, as the console reports them.
namespace control_keys {
inline constexpr uint32_t kRightAlt = 0x0001;
inline constexpr uint32_t kLeftAlt = 0x0002;
inline constexpr uint32_t kRightCtrl = 0x0004;
inline constexpr uint32_t kLeftCtrl = 0x0008;
inline constexpr uint32_t kShift = 0x0010;
}  // namespace control_keys

struct ConsoleKeyEvent {
  bool key_down = true;
  uint16_t repeat_count = 1;
  uint16_t virtual_key = 0;  // VK_*: 0x26 is Up, 0x70 F1, 0x41 the A key
  uint16_t scan_code = 0;    // the keyboard's own scan code (Up 72, A 30, 2 3)
  char16_t character = 0;    // the UTF-16 unit the key types, 0 for none
  uint32_t control_keys = 0;
};

struct DosKeyCodes {
  std::vector<uint8_t> codes;  // in the order a DOS program reads them
  bool break_key = false;      // Ctrl+C was pressed
};

// The DOS key codes of one console key event: nothing for a release, a lone modifier, a
// character code page 437 does not have, or an event whose virtual key or scan code lies
// beyond a byte (which no console gives); the codes again for each repeat. The lock keys'
// state bits (Caps Lock, Num Lock) change no code.
DosKeyCodes DosCodesForKeyEvent(const ConsoleKeyEvent& event);

}  // namespace term
