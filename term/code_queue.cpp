// The queue of key codes with the mouse events and pastes on their scan codes (see
// code_queue.h).

#include "term/code_queue.h"

#include <utility>

namespace term {

void CodeQueue::AddCodes(const std::vector<uint8_t>& codes) {
  for (const uint8_t code : codes) Add(code);
}

void CodeQueue::AddMouse(const MouseEvent& event) {
  codes_.PushBack({0, Carries::kNothing});
  codes_.PushBack({kMouseScanCode, Carries::kMouse});
  mice_.PushBack(event);
}

void CodeQueue::AddPaste(std::string text) {
  codes_.PushBack({0, Carries::kNothing});
  codes_.PushBack({kPasteScanCode, Carries::kPaste});
  pastes_.PushBack(std::move(text));
}

uint8_t CodeQueue::Take() {
  const Code next = codes_.Front();
  codes_.PopFront();
  if (next.carries == Carries::kMouse) {
    last_mouse_ = mice_.Front();
    mice_.PopFront();
  } else if (next.carries == Carries::kPaste) {
    last_paste_ = std::move(pastes_.Front());
    pastes_.PopFront();
  }
  return next.code;
}

}  // namespace term
