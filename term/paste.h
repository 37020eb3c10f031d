// A paste as the programs receive it: text the terminal marked as pasted (xterm's bracketed
// paste), never a run of keys. It comes in the stream of key codes as the extended key 0,
// kPasteScanCode, with its text read from the device (ConsoleDevice::LastPaste) once that
// pair has been delivered. DOS never gave this scan code; the console drops the pair unless
// the screen reading keys asks for pastes (a number entry, which types the paste's digits).
#pragma once

#include <cstddef>
#include <cstdint>

namespace term {

inline constexpr uint8_t kPasteScanCode = 0xFE;
// The most bytes of a paste's text that are kept; the rest of a longer paste is dropped
// (no field takes more than a few digits).
inline constexpr size_t kPasteKeptBytes = 256;

}  // namespace term
