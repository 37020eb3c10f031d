// A console device for tests: keys come from a list given up front (running out of them
// fails the test loudly instead of hanging), and every screen presented, flush and tone is
// recorded.
// Also reads a TextScreen as plain text rows and colour grids, and names key codes.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "term/mouse_event.h"
#include "term/paste.h"
#include "term/scan_codes.h"
#include "term/text_screen.h"

namespace testing_support {

// Key codes as the console delivers them: a plain key is its code, an extended key is 0
// followed by its scan code.
using KeyCodes = std::vector<uint8_t>;

// The codes of several keys one after the other: Keys({kDown, kDown, kEnter}).
KeyCodes Keys(std::initializer_list<KeyCodes> keys);
// Typed characters, each its own code: Keys({Text("150"), kEnter}).
KeyCodes Text(std::string_view characters);
// One plain code, for keys without a name below: Key('Q').
inline KeyCodes Key(uint8_t code) { return {code}; }
// One extended key: Extended(59) is F1.
inline KeyCodes Extended(uint8_t scan) { return {0, scan}; }

inline const KeyCodes kEnter = {13};
inline const KeyCodes kEsc = {27};
inline const KeyCodes kBackspace = {8};
inline const KeyCodes kTab = {9};
inline const KeyCodes kShiftTab = Extended(term::scan_codes::kShiftTab);
inline const KeyCodes kUp = Extended(term::scan_codes::kUp);
inline const KeyCodes kDown = Extended(term::scan_codes::kDown);
inline const KeyCodes kLeft = Extended(term::scan_codes::kLeft);
inline const KeyCodes kRight = Extended(term::scan_codes::kRight);
inline const KeyCodes kHome = Extended(term::scan_codes::kHome);
inline const KeyCodes kEnd = Extended(term::scan_codes::kEnd);
inline const KeyCodes kPgUp = Extended(term::scan_codes::kPgUp);
inline const KeyCodes kPgDn = Extended(term::scan_codes::kPgDn);
inline const KeyCodes kIns = Extended(term::scan_codes::kIns);
inline const KeyCodes kDel = Extended(term::scan_codes::kDel);
inline const KeyCodes kF1 = Extended(term::scan_codes::kF1);
inline const KeyCodes kF2 = Extended(term::scan_codes::kF2);
inline const KeyCodes kF10 = Extended(term::scan_codes::kF10);
inline const KeyCodes kShiftF6 = {0, 89};
inline const KeyCodes kAlt2 = {0, 121};
inline const KeyCodes kAltF7 = {0, 110};

// A mouse event among the keys: the mouse's extended code (0, kMouseScanCode) followed by
// the event's data, which the scripted console takes as the event (LastMouseEvent) and
// does not deliver as codes. Screen coordinates, 1-based.
KeyCodes Mouse(term::MouseEvent::Action action, term::MouseEvent::Button button,
               int column, int row);
KeyCodes Click(int column, int row);       // the left button pressed
KeyCodes RightClick(int column, int row);  // the right button pressed
KeyCodes WheelUp(int column, int row);
KeyCodes WheelDown(int column, int row);
// A paste among the keys: the paste's extended code (0, kPasteScanCode) followed by the
// text's length (at most 255) and its bytes, which the scripted console takes as the paste
// (LastPaste) and does not deliver as codes.
KeyCodes Paste(std::string_view text);

// Key codes by name, for failure messages: {0, 89, 13, 'a'} is "Shift+F6, Enter, 'a'".
// A 0 with nothing after it is "0 (alone)"; an unnamed scan code is "Ext(200)".
std::string DescribeKeys(const KeyCodes& codes);
// The name of one extended key's scan code ("Shift+F6"), or "" when it has none.
std::string ScanCodeName(uint8_t scan);

// Thrown (after a test failure is recorded) when the program asks for more keys than the
// test gave it, so that the program under test stops instead of waiting forever.
struct KeysExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedConsole : public platform::ConsoleDevice {
 public:
  struct ToneCall {
    int hz;
    int ms;
    friend bool operator==(const ToneCall&, const ToneCall&) = default;
  };

  explicit ScriptedConsole(KeyCodes keys = {});

  // More keys after those already given.
  void AddKeys(const KeyCodes& keys);

  void Present(const term::TextScreen& screen) override;
  void Flush() override { ++flushes_; }
  uint8_t ReadKeyCode() override;
  void Tone(int hz, int ms) override;
  term::MouseEvent LastMouseEvent() const override { return last_mouse_; }
  bool PasteNext() const override;
  std::string LastPaste() const override { return last_paste_; }

  // Called on every Present with the screen presented (before each key read, and with
  // each of the console's flushes), e.g. to keep snapshots.
  void OnPresent(std::function<void(const term::TextScreen&)> observer) {
    on_present_ = std::move(observer);
  }

  int present_count() const { return present_count_; }
  // The screen as last presented (a blank screen before the first Present).
  const term::TextScreen& last_presented() const { return last_presented_; }
  // The console's calls to show what it presented at once: its flushes, its last words,
  // and one before each tone.
  int flush_count() const { return flushes_; }
  const std::vector<ToneCall>& tones() const { return tones_; }
  size_t keys_read() const { return next_key_; }
  size_t keys_left() const { return keys_.size() - next_key_; }

 private:
  static constexpr size_t kMouseDataBytes = 4;
  KeyCodes keys_;
  size_t next_key_ = 0;
  bool after_zero_ = false;  // the last code delivered was the 0 of an extended key
  term::MouseEvent last_mouse_;
  std::string last_paste_;
  int present_count_ = 0;
  int flushes_ = 0;
  term::TextScreen last_presented_;
  std::vector<ToneCall> tones_;
  std::function<void(const term::TextScreen&)> on_present_;
};

// The characters of a rectangle of the screen (screen coordinates, 1-based, inclusive),
// one row per line, each line ending in '\n'. Bytes as stored (code page 437).
std::string ScreenText(const term::TextScreen& screen, int left = 1, int top = 1,
                       int right = term::kScreenWidth,
                       int bottom = term::kScreenHeight);
// The same with every byte shown as its glyph in UTF-8 (═ for 205), for readable goldens.
std::string ScreenGlyphs(const term::TextScreen& screen, int left = 1, int top = 1,
                         int right = term::kScreenWidth,
                         int bottom = term::kScreenHeight);
// The colours of a rectangle, one hex digit per cell, laid out like ScreenText: the
// foreground (0-F) or the background (0-7) of each cell.
std::string ForegroundGrid(const term::TextScreen& screen, int left = 1, int top = 1,
                           int right = term::kScreenWidth,
                           int bottom = term::kScreenHeight);
std::string BackgroundGrid(const term::TextScreen& screen, int left = 1, int top = 1,
                           int right = term::kScreenWidth,
                           int bottom = term::kScreenHeight);
// Both colours, two hex digits per cell (background then foreground, the DOS attribute
// byte: "70" is black on light grey).
std::string ColorGrid(const term::TextScreen& screen, int left = 1, int top = 1,
                      int right = term::kScreenWidth,
                      int bottom = term::kScreenHeight);

}  // namespace testing_support
