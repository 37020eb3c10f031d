// Terminal input bytes in, DOS key codes out. Pure: fed bytes and elapsed time, no clock
// and no file descriptor inside. A plain key is its code; an extended key is 0 followed by
// its scan code (Up is 0, 72). Ctrl+C is the break key, not a key.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace platform {

class KeyDecoder {
 public:
  // A lone ESC becomes the Esc key when no further byte follows within this time.
  static constexpr int kEscTimeoutMs = 25;

  // One byte from the terminal.
  void Add(uint8_t byte);
  // `elapsed_ms` have passed since the last byte was added, with no new byte. Resolves a
  // pending ESC (or ESC prefix) once the timeout is reached.
  void Elapsed(int elapsed_ms);
  // True while an incomplete sequence waits for more bytes or for the timeout.
  bool Waiting() const;

  bool HasCode() const { return !codes_.empty(); }
  uint8_t NextCode();  // Pre: HasCode()

  // True once a Ctrl+C byte has been seen (cleared by reading it).
  bool TakeBreak();

 private:
  // implementation state may be added
  std::deque<uint8_t> codes_;
  std::string pending_;
  bool break_ = false;
};

}  // namespace platform
