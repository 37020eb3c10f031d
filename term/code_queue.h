// The key codes a device has read and not yet delivered, each mouse event among them as the
// extended key 0, kMouseScanCode with the event kept on its scan code: one queue for the
// whole stream, so that a code and the event it stands for can never fall out of step.
// Used by the key decoder (terminal bytes) and by the Windows console (its input records).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "term/mouse_event.h"

namespace term {

// LastMouseEvent is the event of the last mouse pair taken; a plain code that happens to
// be 0 or 255, or an extended key whose scan code is 255, carries none.
class CodeQueue {
 public:
  void Add(uint8_t code) { codes_.push_back({code, std::nullopt}); }
  void AddCodes(const std::vector<uint8_t>& codes);
  void AddMouse(const MouseEvent& event);
  bool Empty() const { return codes_.empty(); }
  // REQUIRES: !Empty().
  uint8_t Take();
  const MouseEvent& LastMouseEvent() const { return last_mouse_; }

 private:
  struct Code {
    uint8_t code;
    std::optional<MouseEvent> mouse;  // on the scan code of a mouse pair: its event
  };
  std::deque<Code> codes_;
  MouseEvent last_mouse_;
};

}  // namespace term
