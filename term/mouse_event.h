// A mouse event as the programs receive it: in the stream of key codes as the extended key
// 0, kMouseScanCode, with the event itself read from the device (ConsoleDevice::
// LastMouseEvent) once that pair has been delivered. DOS never gave this scan code, so a
// screen that knows nothing of the mouse ignores the pair as it ignores any unknown key.
#pragma once

#include <cstdint>

namespace term {

inline constexpr uint8_t kMouseScanCode = 0xFF;

struct MouseEvent {
  enum class Action : uint8_t {
    kNone,       // no event (a device without a mouse)
    kPress,
    kRelease,
    kDrag,       // moved with a button held
    kWheelUp,
    kWheelDown,
  };
  enum class Button : uint8_t { kNone, kLeft, kMiddle, kRight };

  Action action = Action::kNone;
  Button button = Button::kNone;
  // The cell, 1-based screen coordinates; beyond the screen on a larger terminal.
  int column = 0;
  int row = 0;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;

  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

}  // namespace term
