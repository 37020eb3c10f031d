// The queue of key codes with the mouse events on their scan codes (see code_queue.h).

#include "term/code_queue.h"

namespace term {

void CodeQueue::AddCodes(const std::vector<uint8_t>& codes) {
  for (const uint8_t code : codes) Add(code);
}

void CodeQueue::AddMouse(const MouseEvent& event) {
  codes_.push_back({0, std::nullopt});
  codes_.push_back({kMouseScanCode, event});
}

uint8_t CodeQueue::Take() {
  const Code next = codes_.front();
  codes_.pop_front();
  if (next.mouse) last_mouse_ = *next.mouse;
  return next.code;
}

}  // namespace term
