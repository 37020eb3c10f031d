// The key codes a device has read and not yet delivered, each mouse event among them as the
// extended key 0, kMouseScanCode with the event kept on its scan code, and each paste as
// 0, kPasteScanCode with its text kept the same way: one queue for the whole stream, so
// that a code and the event it stands for can never fall out of step. Used by the key
// decoder (terminal bytes) and by the Windows console (its input records).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "term/mouse_event.h"
#include "term/paste.h"

namespace term {

// LastMouseEvent is the event of the last mouse pair taken, LastPaste the text of the last
// paste pair taken; a plain code that happens to be 0, 254 or 255 carries neither.
class CodeQueue {
 public:
  void Add(uint8_t code) { codes_.push_back({code, std::nullopt, std::nullopt}); }
  void AddCodes(const std::vector<uint8_t>& codes);
  void AddMouse(const MouseEvent& event);
  void AddPaste(std::string text);
  bool Empty() const { return codes_.empty(); }
  // REQUIRES: !Empty().
  uint8_t Take();
  const MouseEvent& LastMouseEvent() const { return last_mouse_; }
  const std::string& LastPaste() const { return last_paste_; }
  // True when the code Take gives next is the scan code of a paste pair.
  bool PasteNext() const { return !codes_.empty() && codes_.front().paste.has_value(); }

 private:
  struct Code {
    uint8_t code;
    std::optional<MouseEvent> mouse;  // on the scan code of a mouse pair: its event
    std::optional<std::string> paste;  // on the scan code of a paste pair: its text
  };
  std::deque<Code> codes_;
  MouseEvent last_mouse_;
  std::string last_paste_;
};

}  // namespace term
