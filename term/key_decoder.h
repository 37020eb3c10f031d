// Terminal input bytes in, DOS key codes out. Pure: fed bytes and elapsed time, no clock
// and no file descriptor inside. A plain key is its code; an extended key is 0 followed by
// its scan code (Up is 0, 72). Ctrl+C is the break key, not a key.
// Reads the xterm CSI and SS3 forms with their modifier parameter, the Linux console's and
// rxvt's forms, Alt as an ESC prefix, and UTF-8 characters that code page 437 has. A
// sequence it does not know is swallowed whole, never delivered as Esc plus letters.
// Once ESC [ or ESC O has arrived together, the bytes up to the sequence's final byte
// belong to it however they are spaced (a slow link splits sequences), up to
// kSequenceLimitMs; a sequence broken by a control byte or a byte above ASCII is dropped
// whole at its final byte, so no part of it ever types.
// Also reads xterm's SGR mouse reports (a mouse event: 0, kMouseScanCode and the event)
// and the key reports of the progressive keyboard protocol (CSI code ; modifiers u, which
// a terminal sends once asked to), giving the same DOS codes as the legacy sequences.
// A report is checked whole: one whose numbers lie outside what its protocol allows (a
// field of more than seven digits, a key code above U+10FFFF, a modifier parameter of 0 or
// above 256, a mouse column or row of 0 or above 9999, a field too many) is dropped like an
// unknown sequence; no number is ever cut or masked into a key. The lock modifiers (Caps
// Lock, Num Lock) are ignored.
// Text between the bracketed paste marks (ESC [ 200 ~ and ESC [ 201 ~) is never keys: it
// comes out as one paste (0, kPasteScanCode, its text kept up to kPasteKeptBytes). A paste
// whose end mark has not come after kSequenceLimitMs without a byte ends there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "term/code_queue.h"
#include "term/mouse_event.h"
#include "term/paste.h"

namespace term {

class KeyDecoder {
 public:
  // A lone ESC becomes the Esc key when no further byte follows within this time.
  static constexpr int kEscTimeoutMs = 25;
  // A sequence (or UTF-8 character) still unfinished after this many milliseconds of
  // pauses between its bytes is dropped; a bare ESC [ or ESC O is then Alt+[ or Alt+O.
  static constexpr int kSequenceLimitMs = 1000;

  // One byte from the terminal.
  void Add(uint8_t byte);
  // `elapsed_ms` have passed since the last byte was added, with no new byte (may be told
  // again with a larger figure as the pause goes on). Resolves a pending ESC (or ESC
  // prefix) once kEscTimeoutMs is reached, and drops a sequence that has been unfinished
  // for kSequenceLimitMs.
  void Elapsed(int elapsed_ms);
  // True while an incomplete sequence waits for more bytes or for the timeout.
  bool Waiting() const;
  // While Waiting(): the pause since the last byte at which Elapsed settles what waits;
  // -1 when nothing waits.
  int SettlesAfterMs() const;

  bool HasCode() const { return !codes_.Empty(); }
  uint8_t NextCode() { return codes_.Take(); }  // Pre: HasCode()
  // The mouse event that the last 0, kMouseScanCode taken by NextCode stands for.
  const MouseEvent& LastMouseEvent() const { return codes_.LastMouseEvent(); }
  // The text of the paste that the last 0, kPasteScanCode taken by NextCode stands for:
  // the bytes between the marks as the terminal sent them, the first kPasteKeptBytes.
  const std::string& LastPaste() const { return codes_.LastPaste(); }
  // True when the code NextCode gives next is a paste's scan code.
  bool PasteNext() const { return codes_.PasteNext(); }

  // True once a Ctrl+C byte has been seen (cleared by reading it).
  bool TakeBreak();
  // True once Ctrl+Z came as a key report (where the terminal sends no byte for the
  // suspend character); cleared by reading it.
  bool TakeSuspend();
  // True once the terminal has answered the keyboard protocol's query (CSI ? flags u);
  // cleared by reading it.
  bool TakeKeyboardProtocolAnswer();

 private:
  enum class State {
    kGround,   // between keys
    kUtf8,     // inside a multi-byte UTF-8 character
    kEsc,      // after ESC
    kEscEsc,   // after ESC ESC: Alt on a sequence, or two Esc keys
    kCsi,      // after ESC [ (parameters in pending_)
    kLinuxF,   // after ESC [ [ (the Linux console's F1-F5)
    kSs3,      // after ESC O (parameters in pending_)
    kX10Mouse, // after ESC [ M: three raw bytes of a mouse report (pending_)
    kPaste,    // after ESC [ 200 ~: pasted text up to ESC [ 201 ~ (paste_)
  };

  void Ground(uint8_t byte);
  void Foreign(uint8_t byte);
  void AltKey(uint8_t byte);
  void StartUtf8(uint8_t lead, bool drop);
  void Utf8Byte(uint8_t byte);
  void Csi(uint8_t final_byte);
  void Mouse(uint8_t final_byte);
  void X10Mouse();
  void PushMouse(int bits, int column, int row, bool press);
  void KeyReport(int code, int parameter);
  void Ss3(uint8_t final_byte);
  void PasteByte(uint8_t byte);
  // The paste ends: its text (without the end mark, when `marked`) is delivered.
  void EndPaste(bool marked);
  bool InSequence() const;
  void StartSequence(State state, bool alt);
  // A pending sequence given up: a bare ESC [ or ESC O becomes Alt+[ or Alt+O.
  void DropSequence();
  void Emit(uint8_t code) { codes_.Add(code); }
  void EmitExtended(uint8_t scan);

  CodeQueue codes_;  // decoded, not yet taken; each mouse event on its pair's scan code
  std::string pending_;  // parameter bytes of a CSI or SS3 sequence
  std::vector<int> fields_;  // their numbers once read (kept for the next sequence's)
  bool break_ = false;
  bool suspend_ = false;
  bool protocol_answer_ = false;
  State state_ = State::kGround;
  bool alt_ = false;          // an ESC prefix came before the sequence
  bool broken_ = false;       // parameters too long or a foreign byte: dropped at the final
  int sequence_ms_ = 0;       // pauses between the bytes of the pending sequence
  int idle_ms_ = 0;           // the longest pause told by Elapsed since the last byte
  bool after_cr_ = false;     // an LF right after a CR is the same Enter
  char32_t utf8_code_ = 0;
  int utf8_left_ = 0;         // continuation bytes still to come
  int utf8_length_ = 0;
  bool utf8_drop_ = false;    // an Alt+character: consumed, not delivered
  std::string paste_;         // the pasted bytes so far, the first kPasteKeptBytes + a mark
  size_t paste_bytes_ = 0;    // how many bytes the paste has had, the kept and the rest
  size_t paste_end_seen_ = 0; // how many bytes of the end mark have just come
};

}  // namespace term
