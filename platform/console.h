// The console the programs draw on and read keys from: a TextScreen shown on a device
// (the real terminal, or a scripted one in tests) once per batch of keys, DOS key codes,
// the speaker, and the break key, acted on at the next key read or console write.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "term/mouse_event.h"
#include "term/paste.h"
#include "term/text_screen.h"

namespace platform {

// What shows the screen and delivers keys. Implemented by each system's terminal (see
// OpenTerminal in terminal.h) and by the scripted console of the tests.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Makes `screen` (cells and cursor) what the user is to see. A device may hold it back
  // while more input is ready, so that keys arriving together make one frame: it is shown
  // at the latest before ReadKeyCode waits for anything (no key ready, an unfinished
  // sequence's timeout), on Flush, and on every way out (the end hook, the device's
  // destruction, a suspension). A screen replaced before then is never shown.
  virtual void Present(const term::TextScreen& screen) = 0;
  // Shows the screen last presented now, if it is held back.
  virtual void Flush() {}
  // The next key code, waiting for one. A plain key is its code; an extended key is 0,
  // then its scan code on the next call. Called after Present. When a break is requested
  // while it waits (BreakRequested()), it returns at once with any code: the Console acts
  // on the break before the code is used.
  virtual uint8_t ReadKeyCode() = 0;
  // Sound `hz` for `ms` milliseconds; the caller waits with it. Called after Flush.
  virtual void Tone(int hz, int ms) = 0;
  // The mouse event that the last 0, kMouseScanCode delivered stands for (a device without
  // a mouse never delivers that pair).
  virtual term::MouseEvent LastMouseEvent() const { return {}; }
  // True when the code ReadKeyCode gives next is the scan code of a paste, whose 0 it has
  // just given: so that a paste can be dropped before a screen has seen any of it.
  virtual bool PasteNext() const { return false; }
  // The text of the paste that the last 0, term::kPasteScanCode delivered stands for (a
  // device that cannot tell a paste from typing never delivers that pair).
  virtual std::string LastPaste() const { return {}; }
};

// The DOS CRT unit over a device.
// REQUIRES: `device` outlives the Console.
// Every write and key read first acts on a pending break: "^C" and a line end at the
// cursor, shown at once, then the program ends with exit code 255.
// While a Console lives, a run-time error report appears where the user sees it: on the
// screen at the cursor once anything has been drawn, otherwise plainly on standard output
// (the terminal has not been touched yet). Only one Console is meant to live at a time.
// The "^C" and the report are written across the whole screen whatever the window, and in
// light grey on black where the current colours have the foreground equal to the
// background (a parked cursor's), so that they are always seen.
class Console {
 public:
  explicit Console(ConsoleDevice& device);
  ~Console();  // reports go plainly to standard output again
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void SetWindow(int left, int top, int right, int bottom);  // screen coordinates
  void SetColors(int fg, int bg);
  void ClearWindow();
  void GotoXY(int x, int y);  // inside the window
  void Write(uint8_t ch);
  void Write(std::string_view text);
  void NewLine();
  int WhereX() const { return screen_.WhereX(); }
  int WhereY() const { return screen_.WhereY(); }

  // What ReadKey does with a paste (text the terminal marked as pasted, never keys): drops
  // it unseen, or delivers it as the extended key 0, term::kPasteScanCode (see Paste).
  enum class Pastes { kDrop, kTake };

  // Presents the screen, then waits for one key code. The device shows it before it waits,
  // so a key that is already there is delivered without it: keys arriving together make
  // one frame, the last. A break that comes while waiting is acted on before the code is
  // delivered (the device may return any code then). With Pastes::kDrop a paste is never
  // delivered: the key after it is.
  uint8_t ReadKey(Pastes pastes = Pastes::kDrop);
  // The mouse event that the code just read by ReadKey stands for: set only when that code
  // is the second of the mouse's extended key (0, kMouseScanCode).
  const std::optional<term::MouseEvent>& Mouse() const { return mouse_; }
  // The text of the paste that the code just read by ReadKey stands for: set only when
  // that code is the second of the paste's extended key (0, term::kPasteScanCode).
  const std::optional<std::string>& Paste() const { return paste_; }
  // Shows the screen now (progress that must be seen while work goes on).
  void Flush();
  // Sounds the speaker once what the last key read presented is shown (what was written
  // since is not: it shows with the next key read or flush, as it always did).
  void Tone(int hz, int ms);

  const term::TextScreen& screen() const { return screen_; }

  // Acts on a pending break (see above); called by every operation.
  void CheckBreak();

 private:
  void Present();
  void WriteReport(std::string_view line);
  // The text and a line end at the cursor, seen whatever the window and colours, shown.
  void WriteLastWords(std::string_view text);

  ConsoleDevice& device_;
  term::TextScreen screen_;
  bool touched_ = false;
  bool after_zero_ = false;  // the last code read was the 0 of an extended key
  std::optional<term::MouseEvent> mouse_;  // something was drawn or shown since construction
  std::optional<std::string> paste_;
  // The installed report writer reaches this console through here; null once it is gone.
  std::shared_ptr<Console*> self_;
};

}  // namespace platform
