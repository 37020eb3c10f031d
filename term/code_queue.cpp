// The queue of key codes with the mouse events and pastes on their scan codes (see
// code_queue.h).

#include "term/code_queue.h"

#include <utility>

namespace term {

void CodeQueue::AddCodes(const std::vector<uint8_t>& codes) {
  for (const uint8_t code : codes) Add(code);
}

void CodeQueue::AddMouse(const MouseEvent& event) {
  codes_.push_back({0, std::nullopt, std::nullopt});
  codes_.push_back({kMouseScanCode, event, std::nullopt});
}

void CodeQueue::AddPaste(std::string text) {
  codes_.push_back({0, std::nullopt, std::nullopt});
  codes_.push_back({kPasteScanCode, std::nullopt, std::move(text)});
}

uint8_t CodeQueue::Take() {
  Code next = std::move(codes_.front());
  codes_.pop_front();
  if (next.mouse) last_mouse_ = *next.mouse;
  if (next.paste) last_paste_ = std::move(*next.paste);
  return next.code;
}

}  // namespace term
