// The queue of key codes that keeps each mouse event on the scan code of its pair.

#include "term/code_queue.h"

#include <gtest/gtest.h>

#include <iterator>

#include "tests/support/mouse_text.h"

namespace term {
namespace {

using testing_support::DescribeMouse;

TEST(CodeQueueTest, EachMousePairCarriesItsEventAndPlainCodesNone) {
  // The press is queued before the plain codes and the wheel after them, so each mouse pair must
  // report its own event.
  MouseEvent press;
  press.action = MouseEvent::Action::kPress;
  press.button = MouseEvent::Button::kLeft;
  press.column = 1;
  press.row = 1;
  MouseEvent wheel;
  wheel.action = MouseEvent::Action::kWheelDown;
  wheel.column = 2;
  wheel.row = 2;

  CodeQueue queue;
  // A new queue is empty.
  EXPECT_TRUE(queue.Empty());
  queue.AddMouse(press);
  // An extended key whose scan code is 255 and a plain 255 and 0 in between.
  queue.AddCodes({0, kMouseScanCode, 255, 0});
  queue.AddMouse(wheel);
  const struct {
    uint8_t code;
    const char* last_mouse;
  } expected[] = {
      {0, "none - at 0,0"},   {kMouseScanCode, "press left at 1,1"},
      {0, "press left at 1,1"}, {kMouseScanCode, "press left at 1,1"},
      {255, "press left at 1,1"}, {0, "press left at 1,1"},
      {0, "press left at 1,1"}, {kMouseScanCode, "wheel-down - at 2,2"},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    ASSERT_FALSE(queue.Empty()) << i;
    EXPECT_EQ(queue.Take(), expected[i].code) << i;
    EXPECT_EQ(DescribeMouse(queue.LastMouseEvent()), expected[i].last_mouse) << i;
  }
  // All eight codes have been taken, so the queue is empty again.
  EXPECT_TRUE(queue.Empty());
}

TEST(CodeQueueTest, EachPastePairCarriesItsTextAndPlainCodesNone) {
  // An empty paste still queues a pair, and its text replaces the last paste.
  CodeQueue queue;
  queue.AddPaste("250");
  queue.AddCodes({0, kPasteScanCode, 254});
  queue.AddPaste("");
  const struct {
    uint8_t code;
    // PasteNext is true only just before the scan code of a pair from AddPaste, never for the
    // lookalike from AddCodes.
    bool paste_next;  // before the code is taken
    const char* last_paste;
  } expected[] = {
      {0, false, ""},    {kPasteScanCode, true, "250"},    {0, false, "250"},
      {kPasteScanCode, false, "250"}, {254, false, "250"}, {0, false, "250"},
      {kPasteScanCode, true, ""},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    ASSERT_FALSE(queue.Empty()) << i;
    EXPECT_EQ(queue.PasteNext(), expected[i].paste_next) << i;
    EXPECT_EQ(queue.Take(), expected[i].code) << i;
    EXPECT_EQ(queue.LastPaste(), expected[i].last_paste) << i;
  }
  EXPECT_TRUE(queue.Empty());
  // An empty queue has no paste next.
  EXPECT_FALSE(queue.PasteNext());
}

}  // namespace
}  // namespace term
