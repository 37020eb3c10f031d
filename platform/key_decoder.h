// Terminal input bytes in, DOS key codes out. Pure: fed bytes and elapsed time, no clock
// and no file descriptor inside. A plain key is its code; an extended key is 0 followed by
// its scan code (Up is 0, 72). Ctrl+C is the break key, not a key.
// Reads the xterm CSI and SS3 forms with their modifier parameter, the Linux console's and
// rxvt's forms, Alt as an ESC prefix, and UTF-8 characters that code page 437 has. A
// sequence it does not know is swallowed whole, never delivered as Esc plus letters.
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
  enum class State {
    kGround,   // between keys
    kUtf8,     // inside a multi-byte UTF-8 character
    kEsc,      // after ESC
    kEscEsc,   // after ESC ESC: Alt on a sequence, or two Esc keys
    kCsi,      // after ESC [ (parameters in pending_)
    kLinuxF,   // after ESC [ [ (the Linux console's F1-F5)
    kSs3,      // after ESC O (parameters in pending_)
  };

  void Ground(uint8_t byte);
  void AltKey(uint8_t byte);
  void StartUtf8(uint8_t lead, bool drop);
  void Utf8Byte(uint8_t byte);
  void Csi(uint8_t final_byte);
  void Ss3(uint8_t final_byte);
  void Emit(uint8_t code) { codes_.push_back(code); }
  void EmitExtended(uint8_t scan);

  std::deque<uint8_t> codes_;
  std::string pending_;  // parameter bytes of a CSI or SS3 sequence
  bool break_ = false;
  State state_ = State::kGround;
  bool alt_ = false;          // an ESC prefix came before the sequence
  bool overlong_ = false;     // parameters too long to keep: swallowed at the final byte
  bool after_cr_ = false;     // an LF right after a CR is the same Enter
  char32_t utf8_code_ = 0;
  int utf8_left_ = 0;         // continuation bytes still to come
  int utf8_length_ = 0;
  bool utf8_drop_ = false;    // an Alt+character: consumed, not delivered
};

}  // namespace platform
