// Windows console mouse events to MouseEvents (see mouse_record.h).

#include "term/mouse_record.h"

#include "term/key_record.h"

namespace term {
namespace {

constexpr uint32_t kButtons = mouse_buttons::kLeft | mouse_buttons::kRight | mouse_buttons::kMiddle;

// The buttons in the order their events are given, with the bit each has in the state.
struct ButtonBit {
  uint32_t bit;
  MouseEvent::Button button;
};
constexpr ButtonBit kButtonBits[] = {
    {mouse_buttons::kLeft, MouseEvent::Button::kLeft},
    {mouse_buttons::kMiddle, MouseEvent::Button::kMiddle},
    {mouse_buttons::kRight, MouseEvent::Button::kRight},
};

}  // namespace

MouseRecordEvents MouseEventsForRecord(const ConsoleMouseEvent& record, uint32_t held,
                                       int window_left, int window_top) {
  MouseRecordEvents result;
  result.held = held & kButtons;
  // A buffer's cells count from 0: a record before them is none the console gives (a
  // terminal behind a pseudo console can send anything), and nothing changes.
  if (record.x < 0 || record.y < 0) return result;

  MouseEvent base;
  base.column = record.x - window_left + 1;
  base.row = record.y - window_top + 1;
  base.shift = (record.control_keys & control_keys::kShift) != 0;
  base.alt = (record.control_keys & (control_keys::kLeftAlt | control_keys::kRightAlt)) != 0;
  base.ctrl = (record.control_keys & (control_keys::kLeftCtrl | control_keys::kRightCtrl)) != 0;
  auto add = [&](MouseEvent::Action action, MouseEvent::Button button) {
    MouseEvent event = base;
    event.action = action;
    event.button = button;
    result.events.push_back(event);
  };

  if ((record.event_flags & mouse_flags::kHorizontalWheeled) != 0) return result;
  if ((record.event_flags & mouse_flags::kWheeled) != 0) {
    // The turn is the high word, signed; the low word still tells the buttons held.
    const auto turn = static_cast<int16_t>(static_cast<uint16_t>(record.button_state >> 16));
    if (turn > 0) add(MouseEvent::Action::kWheelUp, MouseEvent::Button::kNone);
    if (turn < 0) add(MouseEvent::Action::kWheelDown, MouseEvent::Button::kNone);
    return result;
  }

  const uint32_t now = record.button_state & kButtons;
  uint32_t pressed = now & ~result.held;
  const uint32_t released = result.held & ~now;
  // The second click of a double click: a press, even if the console never told of the
  // first click's release.
  if ((record.event_flags & mouse_flags::kDoubleClick) != 0 && pressed == 0) pressed = now;
  for (const ButtonBit& b : kButtonBits) {
    if ((released & b.bit) != 0) add(MouseEvent::Action::kRelease, b.button);
  }
  for (const ButtonBit& b : kButtonBits) {
    if ((pressed & b.bit) != 0) add(MouseEvent::Action::kPress, b.button);
  }
  if (result.events.empty() && (record.event_flags & mouse_flags::kMoved) != 0) {
    for (const ButtonBit& b : kButtonBits) {
      if ((now & b.bit) != 0) {
        add(MouseEvent::Action::kDrag, b.button);
        break;
      }
    }
  }
  result.held = now;
  return result;
}

}  // namespace term
