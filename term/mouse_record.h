// Windows console mouse events in, the programs' MouseEvents out. Pure: the event is given
// as plain numbers (the fields of a MOUSE_EVENT_RECORD), so the mapping is built and tested
// on every system. The console reports which buttons are held, not what changed: a press
// or a release is found by comparing with the buttons held before.
#pragma once

#include <cstdint>
#include <vector>

#include "term/mouse_event.h"

namespace term {

// The button bits of a mouse event's button state, as the console reports them. The high
// word of a wheel event is the wheel's signed turn instead.
namespace mouse_buttons {
inline constexpr uint32_t kLeft = 0x0001;
inline constexpr uint32_t kRight = 0x0002;
inline constexpr uint32_t kMiddle = 0x0004;
}  // namespace mouse_buttons

// The event flags of a mouse event (none: a button was pressed or released).
namespace mouse_flags {
inline constexpr uint32_t kMoved = 0x0001;
inline constexpr uint32_t kDoubleClick = 0x0002;
inline constexpr uint32_t kWheeled = 0x0004;
inline constexpr uint32_t kHorizontalWheeled = 0x0008;
}  // namespace mouse_flags

struct ConsoleMouseEvent {
  // The cell in the console's screen buffer, counted from 0; the visible window may start
  // further in.
  int16_t x = 0;
  int16_t y = 0;
  uint32_t button_state = 0;
  uint32_t control_keys = 0;  // control_keys:: bits, as for key events
  uint32_t event_flags = 0;
};

struct MouseRecordEvents {
  std::vector<MouseEvent> events;  // in the order the user made them: releases first
  uint32_t held = 0;               // the buttons held after the record (mouse_buttons::)
};

// The events one console mouse event stands for, given the buttons `held` before it (the
// `held` of the previous result; 0 at first) and the top left cell of the console's visible
// window: a press or a release for each of the three buttons that changed; a double click
// is a press even when the first click's release went missing; a move with a button held
// is a drag of that button, one without is nothing; a wheel turn is WheelUp (away from the
// user) or WheelDown; the horizontal wheel is nothing. Columns and rows are the window's,
// counted from 1. A record at a negative cell, which no console gives, is nothing and
// changes no button held.
MouseRecordEvents MouseEventsForRecord(const ConsoleMouseEvent& record, uint32_t held,
                                       int window_left, int window_top);

}  // namespace term
