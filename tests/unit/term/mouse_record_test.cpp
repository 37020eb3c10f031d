// Windows console mouse events to MouseEvents, described in words so that a failure reads
// "release left at 10,5" and not a list of numbers.

#include "term/mouse_record.h"

#include <gtest/gtest.h>

#include <string>

#include "term/key_record.h"
#include "tests/support/mouse_text.h"

namespace term {
namespace {

using testing_support::DescribeMouse;

constexpr uint32_t kLeft = mouse_buttons::kLeft;
constexpr uint32_t kRight = mouse_buttons::kRight;
constexpr uint32_t kMiddle = mouse_buttons::kMiddle;
constexpr uint32_t kMoved = mouse_flags::kMoved;
constexpr uint32_t kDoubleClick = mouse_flags::kDoubleClick;
constexpr uint32_t kWheeled = mouse_flags::kWheeled;
constexpr uint32_t kHorizontalWheeled = mouse_flags::kHorizontalWheeled;

ConsoleMouseEvent Record(int x, int y, uint32_t buttons, uint32_t flags = 0,
                         uint32_t control = 0) {
  ConsoleMouseEvent record;
  record.x = static_cast<int16_t>(x);
  record.y = static_cast<int16_t>(y);
  record.button_state = buttons;
  record.event_flags = flags;
  record.control_keys = control;
  return record;
}

// A wheel event's state: the signed turn in the high word over the buttons held.
uint32_t Turn(int delta, uint32_t buttons = 0) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16) |
         buttons;
}

std::string Describe(const MouseRecordEvents& result) {
  std::string out;
  for (const MouseEvent& event : result.events) {
    if (!out.empty()) out += "; ";
    out += DescribeMouse(event);
  }
  return out;
}

TEST(MouseRecordTest, RecordsBecomeMouseEvents) {
  const struct {
    const char* what;
    uint32_t held_before;
    ConsoleMouseEvent record;
    int left, top;  // the console's visible window in its buffer
    const char* expected;
    uint32_t held_after;
  } cases[] = {
      // Buffer cell 0,0 is the screen's 1,1.
      {"left press", 0, Record(9, 4, kLeft), 0, 0, "press left at 10,5", kLeft},
      {"left release", kLeft, Record(9, 4, 0), 0, 0, "release left at 10,5", 0},
      {"right press", 0, Record(79, 24, kRight), 0, 0, "press right at 80,25", kRight},
      {"right release", kRight, Record(79, 24, 0), 0, 0, "release right at 80,25", 0},
      {"middle press", 0, Record(0, 0, kMiddle), 0, 0, "press middle at 1,1", kMiddle},
      {"middle release", kMiddle, Record(0, 0, 0), 0, 0, "release middle at 1,1", 0},
      // Only what changed: a second button while the first is held, one of two let go,
      // one let go as another goes down (the release first).
      {"right with left held", kLeft, Record(2, 3, kLeft | kRight), 0, 0,
       "press right at 3,4", kLeft | kRight},
      {"left let go, right held", kLeft | kRight, Record(2, 3, kRight), 0, 0,
       "release left at 3,4", kRight},
      {"left to right at once", kLeft, Record(2, 3, kRight), 0, 0,
       "release left at 3,4; press right at 3,4", kRight},
      {"both at once", 0, Record(2, 3, kLeft | kRight), 0, 0,
       "press left at 3,4; press right at 3,4", kLeft | kRight},
      {"the fourth and fifth buttons", 0, Record(2, 3, 0x08 | 0x10), 0, 0, "", 0},
      {"no change", kLeft, Record(2, 3, kLeft), 0, 0, "", kLeft},
      // The second click of a double click is a press, also when the console never said
      // the first click was let go.
      {"double click", 0, Record(5, 6, kLeft, kDoubleClick), 0, 0, "press left at 6,7", kLeft},
      {"double click, release lost", kLeft, Record(5, 6, kLeft, kDoubleClick), 0, 0,
       "press left at 6,7", kLeft},
      {"right double click", 0, Record(5, 6, kRight, kDoubleClick), 0, 0,
       "press right at 6,7", kRight},
      // A move is a drag of the button held, or nothing.
      {"move", 0, Record(5, 6, 0, kMoved), 0, 0, "", 0},
      {"drag left", kLeft, Record(5, 6, kLeft, kMoved), 0, 0, "drag left at 6,7", kLeft},
      {"drag right", kRight, Record(5, 6, kRight, kMoved), 0, 0, "drag right at 6,7", kRight},
      {"move that lets go", kLeft, Record(5, 6, 0, kMoved), 0, 0, "release left at 6,7", 0},
      // The wheel: the high word signed, away from the user positive; the held buttons stay.
      {"wheel up", 0, Record(39, 11, Turn(120), kWheeled), 0, 0, "wheel-up - at 40,12", 0},
      {"wheel down", 0, Record(39, 11, Turn(-120), kWheeled), 0, 0, "wheel-down - at 40,12",
       0},
      {"fine wheel down", 0, Record(39, 11, Turn(-1), kWheeled), 0, 0,
       "wheel-down - at 40,12", 0},
      {"wheel with left held", kLeft, Record(39, 11, Turn(-120, kLeft), kWheeled), 0, 0,
       "wheel-down - at 40,12", kLeft},
      {"sideways wheel", 0, Record(39, 11, Turn(120), kHorizontalWheeled), 0, 0, "", 0},
      {"sideways wheel, left held", kLeft, Record(39, 11, Turn(-120, kLeft), kHorizontalWheeled),
       0, 0, "", kLeft},
      // Modifiers, either side's Alt and Ctrl.
      {"shift", 0, Record(2, 3, kLeft, 0, control_keys::kShift), 0, 0,
       "press left at 3,4 +shift", kLeft},
      {"left alt", 0, Record(2, 3, kLeft, 0, control_keys::kLeftAlt), 0, 0,
       "press left at 3,4 +alt", kLeft},
      {"right ctrl", 0, Record(2, 3, kLeft, 0, control_keys::kRightCtrl), 0, 0,
       "press left at 3,4 +ctrl", kLeft},
      {"all, and NumLock", 0,
       Record(2, 3, kLeft, 0,
              control_keys::kShift | control_keys::kRightAlt | control_keys::kLeftCtrl | 0x20),
       0, 0, "press left at 3,4 +shift +alt +ctrl", kLeft},
      {"wheel with ctrl", 0, Record(2, 3, Turn(-120), kWheeled, control_keys::kLeftCtrl), 0, 0,
       "wheel-down - at 3,4 +ctrl", 0},
      // The visible window further down and right in a larger buffer: its top left cell
      // is 1,1; a cell left of or above it is 0 or less.
      {"window scrolled down", 0, Record(9, 304, kLeft), 0, 300, "press left at 10,5", kLeft},
      {"window scrolled right", 0, Record(29, 4, kLeft), 20, 0, "press left at 10,5", kLeft},
      {"above the window", 0, Record(0, 299, kLeft), 0, 300, "press left at 1,0", kLeft},
      {"wheel in a scrolled window", 0, Record(9, 304, Turn(120), kWheeled), 0, 300,
       "wheel-up - at 10,5", 0},
      // A cell before the buffer's first is none a console gives: nothing, nothing let go.
      {"negative column", kRight, Record(-1, 4, kLeft), 0, 0, "", kRight},
      {"negative row", 0, Record(3, -300, kLeft), 0, 0, "", 0},
      {"negative row, wheel", 0, Record(3, -1, Turn(120), kWheeled), 0, 0, "", 0},
  };
  for (const auto& c : cases) {
    const MouseRecordEvents result = MouseEventsForRecord(c.record, c.held_before, c.left, c.top);
    EXPECT_EQ(Describe(result), c.expected) << c.what;
    EXPECT_EQ(result.held, c.held_after) << c.what;
  }
}

TEST(MouseRecordTest, AClickThroughTheHeldStateIsOnePressAndOneRelease) {
  // As the console sends a click with a little shake: down, moved, up.
  uint32_t held = 0;
  std::string out;
  for (const ConsoleMouseEvent& record :
       {Record(3, 3, kLeft), Record(4, 3, kLeft, kMoved), Record(4, 3, 0)}) {
    const MouseRecordEvents result = MouseEventsForRecord(record, held, 0, 0);
    held = result.held;
    out += Describe(result) + "; ";
  }
  EXPECT_EQ(out, "press left at 4,4; drag left at 5,4; release left at 5,4; ");
}

}  // namespace
}  // namespace term
