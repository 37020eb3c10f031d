// The scripted console device and the screen and key readers of the tests.

#include "tests/support/scripted_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "term/cp437.h"

namespace testing_support {
namespace {

using term::TextScreen;

// Built once, on the first call, as a function-local static. Any scan code that no step below
// names keeps an empty string, which ScanCodeName returns as is and DescribeKeys shows as
// "Ext(n)".
const std::array<std::string, 256>& ScanNames() {
  static const std::array<std::string, 256> names = [] {
    std::array<std::string, 256> n;
    // The navigation and function keys (a navigation key with Shift is itself).
    for (const term::ExtendedKey& key : term::kExtendedKeys) {
      const std::string name(key.name);
      n[key.plain] = name;
      // A key whose Shift code equals its plain code would otherwise have its plain name
      // overwritten with "Shift+" and the name.
      if (key.shift != key.plain) n[key.shift] = "Shift+" + name;
      // Ctrl and Alt names are always written, so where two keys' codes meet, the later key in
      // kExtendedKeys wins.
      n[key.ctrl] = "Ctrl+" + name;
      n[key.alt] = "Alt+" + name;
    }
    // Each letter's scan code is its row's start plus its place in the row: Q is 16 and P is 25, A
    // is 30, and Z is 44 and M is 50.
    const std::string kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const int kRowStart[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r) {
      for (size_t i = 0; i < kRows[r].size(); ++i) {
        n[kRowStart[r] + static_cast<int>(i)] = std::string("Alt+") + kRows[r][i];
      }
    }
    const std::string kDigits = "1234567890";
    // Alt+1 lands at 120 and Alt+0 at 129, so the digits fill 120 to 129.
    for (int i = 0; i < 10; ++i) n[120 + i] = std::string("Alt+") + kDigits[i];
    n[130] = "Alt+-";
    n[131] = "Alt+=";
    // These single names come after the loops and so replace anything the loops left at the same
    // code.
    n[1] = "Alt+Esc";
    n[3] = "Ctrl+@";
    n[term::scan_codes::kCtrlTab] = "Ctrl+Tab";
    n[term::scan_codes::kAltTab] = "Alt+Tab";
    n[term::kMouseScanCode] = "Mouse";
    n[term::kPasteScanCode] = "Paste";
    n[14] = "Alt+Backspace";
    n[term::scan_codes::kShiftTab] = "Shift+Tab";
    n[26] = "Alt+[";
    n[27] = "Alt+]";
    n[28] = "Alt+Enter";
    n[39] = "Alt+;";
    n[40] = "Alt+'";
    n[41] = "Alt+`";
    n[43] = "Alt+\\";
    n[51] = "Alt+,";
    n[52] = "Alt+.";
    n[53] = "Alt+/";
    return n;
  }();
  return names;
}

std::string PlainName(uint8_t code) {
  switch (code) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 32: return "Space";
    default: break;
  }
  // Code 1 gives "Ctrl+A" and 26 gives "Ctrl+Z".
  if (code >= 1 && code <= 26) return std::string("Ctrl+") + static_cast<char>('A' + code - 1);
  // Only printable ASCII is quoted. 0, 127 and everything from 128 up fall through to "Code(n)".
  if (code > 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  return "Code(" + std::to_string(code) + ")";
}

// A rectangle of cells, one row per line; `cell` appends what one cell shows.
template <typename CellText>
std::string Grid(const term::TextScreen& screen, int left, int top, int right, int bottom,
                 CellText cell) {
  std::string out;
  // Both ends are inclusive. With top above bottom the result is "", and with left past right each
  // row is an empty line. Coordinates go straight to At, so At decides what is in range.
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) cell(screen.At(column, row), out);
    out += '\n';
  }
  return out;
}

// Only the low four bits count, so 14 gives 'E' and 16 gives '0'.
char HexDigit(int value) { return "0123456789ABCDEF"[value & 15]; }

}  // namespace

KeyCodes Keys(std::initializer_list<KeyCodes> keys) {
  KeyCodes all;
  for (const KeyCodes& key : keys) all.insert(all.end(), key.begin(), key.end());
  return all;
}

KeyCodes Text(std::string_view characters) {
  KeyCodes codes;
  // The cast to uint8_t keeps bytes above 127 as 128-255 rather than negative values.
  for (const char c : characters) codes.push_back(static_cast<uint8_t>(c));
  return codes;
}

// A uint8_t index always falls inside the table's 256 entries.
std::string ScanCodeName(uint8_t scan) { return ScanNames()[scan]; }

std::string DescribeKeys(const KeyCodes& codes) {
  std::string out;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (!out.empty()) out += ", ";
    // A 0 opens an extended key and takes the next code as its scan code. The data bytes that
    // follow Mouse or Paste are not grouped, so they are listed as ordinary codes.
    if (codes[i] != 0) {
      out += PlainName(codes[i]);
    } else if (i + 1 == codes.size()) {
      out += "0 (alone)";
    } else {
      // The pre-increment consumes the scan code so that the loop does not describe it a second
      // time.
      const uint8_t scan = codes[++i];
      const std::string& name = ScanNames()[scan];
      out += name.empty() ? "Ext(" + std::to_string(scan) + ")" : name;
    }
  }
  return out.empty() ? "(no keys)" : out;
}

ScriptedConsole::ScriptedConsole(KeyCodes keys) : keys_(std::move(keys)) {}

void ScriptedConsole::AddKeys(const KeyCodes& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void ScriptedConsole::Present(const term::TextScreen& screen) {
  // The screen is stored before the observer runs, so an observer that reads last_presented sees
  // this same screen.
  ++present_count_;
  last_presented_ = screen;
  if (on_present_) on_present_(screen);
}

uint8_t ScriptedConsole::ReadKeyCode() {
  // ADD_FAILURE records a non-fatal failure with the keys and the screen. The throw then unwinds
  // the program under test instead of leaving it waiting for input.
  if (next_key_ >= keys_.size()) {
    const std::string message =
        "ScriptedConsole: the program asked for another key, but all " +
        std::to_string(keys_.size()) + " key codes of the test were used (" +
        DescribeKeys(keys_) + "). Screen at that moment:\n" + ScreenGlyphs(last_presented_);
    ADD_FAILURE() << message;
    throw KeysExhausted(message);
  }
  const uint8_t code = keys_[next_key_++];
  // Mouse data is taken only for a scan code that follows a 0 and only when all four data bytes
  // remain. Otherwise the leftover bytes are later delivered as ordinary codes. last_mouse_ is
  // overwritten by each event and never cleared.
  if (after_zero_ && code == term::kMouseScanCode &&
      next_key_ + kMouseDataBytes <= keys_.size()) {
    last_mouse_.action = static_cast<term::MouseEvent::Action>(keys_[next_key_]);
    last_mouse_.button = static_cast<term::MouseEvent::Button>(keys_[next_key_ + 1]);
    last_mouse_.column = keys_[next_key_ + 2];
    last_mouse_.row = keys_[next_key_ + 3];
    next_key_ += kMouseDataBytes;
  }
  // For Paste("ab"), the codes are 0, the paste code, 2, 'a', 'b'. Reading the paste code takes
  // the 2 and then "ab", and next_key_ stops after 'b'. A length that runs past the end is clipped
  // to the codes left.
  if (after_zero_ && code == term::kPasteScanCode && next_key_ < keys_.size()) {
    const size_t length = keys_[next_key_++];
    const size_t end = std::min(next_key_ + length, keys_.size());
    last_paste_.assign(keys_.begin() + static_cast<std::ptrdiff_t>(next_key_),
                       keys_.begin() + static_cast<std::ptrdiff_t>(end));
    next_key_ = end;
  }
  // This alternates so that a 0 used as a scan code does not open a new extended key. For {0, 0,
  // 0} the flag goes true, then false, then true again.
  after_zero_ = !after_zero_ && code == 0;
  return code;
}

KeyCodes Mouse(term::MouseEvent::Action action, term::MouseEvent::Button button,
               int column, int row) {
  // The casts keep only 8 bits, so a column or row above 255 wraps.
  return {0,
          term::kMouseScanCode,
          static_cast<uint8_t>(action),
          static_cast<uint8_t>(button),
          static_cast<uint8_t>(column),
          static_cast<uint8_t>(row)};
}

KeyCodes Click(int column, int row) {
  return Mouse(term::MouseEvent::Action::kPress, term::MouseEvent::Button::kLeft,
               column, row);
}

KeyCodes RightClick(int column, int row) {
  return Mouse(term::MouseEvent::Action::kPress, term::MouseEvent::Button::kRight,
               column, row);
}

KeyCodes WheelUp(int column, int row) {
  return Mouse(term::MouseEvent::Action::kWheelUp, term::MouseEvent::Button::kNone,
               column, row);
}

KeyCodes WheelDown(int column, int row) {
  return Mouse(term::MouseEvent::Action::kWheelDown, term::MouseEvent::Button::kNone,
               column, row);
}

bool ScriptedConsole::PasteNext() const {
  // This peeks without consuming. It is true only between delivering a 0 and the paste scan code
  // that follows it.
  return after_zero_ && next_key_ < keys_.size() && keys_[next_key_] == term::kPasteScanCode;
}

KeyCodes Paste(std::string_view text) {
  // The length byte is text.size() cast to uint8_t, so the text must be at most 255 bytes for the
  // console to take exactly these bytes as the paste.
  KeyCodes codes = {0, term::kPasteScanCode, static_cast<uint8_t>(text.size())};
  for (const char c : text) codes.push_back(static_cast<uint8_t>(c));
  return codes;
}

// Only records the call; nothing is sounded.
void ScriptedConsole::Tone(int hz, int ms) { tones_.push_back(ToneCall{hz, ms}); }

std::string ScreenText(const term::TextScreen& screen, int left, int top, int right, int bottom) {
  return Grid(screen, left, top, right, bottom,
              [](const term::Cell& c, std::string& out) { out += static_cast<char>(c.ch); });
}

std::string ScreenGlyphs(const term::TextScreen& screen, int left, int top, int right, int bottom) {
  return Grid(screen, left, top, right, bottom, [](const term::Cell& c, std::string& out) {
    out += term::Cp437Utf8(c.ch);
  });
}

std::string ForegroundGrid(const term::TextScreen& screen, int left, int top, int right,
                           int bottom) {
  return Grid(screen, left, top, right, bottom, [](const term::Cell& c, std::string& out) {
    // The foreground covers 0-15, so every value has its own hex digit.
    out += HexDigit(term::Foreground(c.attr));
  });
}

std::string BackgroundGrid(const term::TextScreen& screen, int left, int top, int right,
                           int bottom) {
  return Grid(screen, left, top, right, bottom, [](const term::Cell& c, std::string& out) {
    out += HexDigit(term::Background(c.attr));
  });
}

std::string ColorGrid(const term::TextScreen& screen, int left, int top, int right, int bottom) {
  return Grid(screen, left, top, right, bottom, [](const term::Cell& c, std::string& out) {
    // Background comes first: background 7 and foreground 0 give "70".
    out += HexDigit(term::Background(c.attr));
    out += HexDigit(term::Foreground(c.attr));
  });
}

}  // namespace testing_support
