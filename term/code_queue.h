// The key codes a device has read and not yet delivered, each mouse event among them as the
// extended key 0, kMouseScanCode with the event kept on its scan code, and each paste as
// 0, kPasteScanCode with its text kept the same way: one queue for the whole stream, so
// that a code and the event it stands for can never fall out of step. Used by the key
// decoder (terminal bytes) and by the Windows console (its input records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "term/mouse_event.h"
#include "term/paste.h"

namespace term {

// LastMouseEvent is the event of the last mouse pair taken, LastPaste the text of the last
// paste pair taken; a plain code that happens to be 0, 254 or 255 carries neither.
// Once the queue has held as many codes as it holds at once, adding and taking allocate
// nothing (a paste's text aside).
class CodeQueue {
 public:
  void Add(uint8_t code) { codes_.PushBack({code, Carries::kNothing}); }
  void AddCodes(const std::vector<uint8_t>& codes);
  void AddMouse(const MouseEvent& event);
  void AddPaste(std::string text);
  bool Empty() const { return codes_.Empty(); }
  // REQUIRES: !Empty().
  uint8_t Take();
  const MouseEvent& LastMouseEvent() const { return last_mouse_; }
  const std::string& LastPaste() const { return last_paste_; }
  // True when the code Take gives next is the scan code of a paste pair.
  bool PasteNext() const { return !codes_.Empty() && codes_.Front().carries == Carries::kPaste; }

 private:
  // A first-in first-out queue in one block of a power of two slots, used round and
  // doubled when full: its slots are reused as it empties.
  template <typename T>
  class Ring {
   public:
    bool Empty() const { return size_ == 0; }
    // REQUIRES: !Empty().
    T& Front() { return slots_[head_]; }
    const T& Front() const { return slots_[head_]; }
    void PopFront() {
      head_ = (head_ + 1) & (slots_.size() - 1);
      --size_;
    }
    void PushBack(T value) {
      if (size_ == slots_.size()) Grow();
      slots_[(head_ + size_) & (slots_.size() - 1)] = std::move(value);
      ++size_;
    }

   private:
    void Grow() {
      std::vector<T> grown(slots_.empty() ? kFirstSlots : 2 * slots_.size());
      for (std::size_t i = 0; i < size_; ++i) {
        grown[i] = std::move(slots_[(head_ + i) & (slots_.size() - 1)]);
      }
      slots_ = std::move(grown);
      head_ = 0;
    }

    static constexpr std::size_t kFirstSlots = 16;
    std::vector<T> slots_;  // empty, or a power of two of them
    std::size_t head_ = 0;  // the slot of the first
    std::size_t size_ = 0;
  };

  // What a code's scan code stands for: the next of mice_ or pastes_.
  enum class Carries : uint8_t { kNothing, kMouse, kPaste };
  struct Code {
    uint8_t code = 0;
    Carries carries = Carries::kNothing;
  };

  Ring<Code> codes_;
  Ring<MouseEvent> mice_;     // the events of the mouse pairs in codes_, in order
  Ring<std::string> pastes_;  // the texts of the paste pairs in codes_, in order
  MouseEvent last_mouse_;
  std::string last_paste_;
};

}  // namespace term
