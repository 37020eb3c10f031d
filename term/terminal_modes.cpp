// The bytes that switch the terminal's modes on and off.

#include "term/terminal_modes.h"

namespace term {
namespace {

// xterm's title stack: 22 saves the current title and 23 restores it, so ModesOff can give the
// shell its title back.
constexpr std::string_view kTitlePush = "\x1B[22;0t";
constexpr std::string_view kTitlePop = "\x1B[23;0t";
// Button reports, then drag reports, then SGR coordinates; the off string undoes them in reverse
// order.
constexpr std::string_view kMouseOn = "\x1B[?1000h\x1B[?1002h\x1B[?1006h";
constexpr std::string_view kMouseOff = "\x1B[?1006l\x1B[?1002l\x1B[?1000l";
constexpr std::string_view kPasteOn = "\x1B[?2004h";
constexpr std::string_view kPasteOff = "\x1B[?2004l";
// Keyboard protocol: query the flags, push flag 1, pop back to the flags before the push.
constexpr std::string_view kKeyboardQuery = "\x1B[?u";
constexpr std::string_view kKeyboardPush = "\x1B[>1u";
constexpr std::string_view kKeyboardPop = "\x1B[<u";

void AppendTitle(std::string_view title, std::string& out) {
  out += "\x1B]2;";
  for (const char c : title) {
    // Only printable bytes: nothing in a name may end the title's string early.
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so a UTF-8 name keeps its characters.
    if (b >= 0x20 && b != 0x7F) out += c;
  }
  out += "\x1B\\";
}

}  // namespace

// A push is sent in place of the query, never both.
std::string ModesOn(std::string_view title, bool query_keyboard, bool push_keyboard) {
  std::string out;
  if (!title.empty()) {
    out += kTitlePush;
    AppendTitle(title, out);
  }
  out += kMouseOn;
  out += kPasteOn;
  if (push_keyboard) {
    out += kKeyboardPush;
  } else if (query_keyboard) {
    out += kKeyboardQuery;
  }
  return out;
}

// Pushes neither the title nor keyboard flags, so ModesOff still pops only what ModesOn pushed.
std::string ModesAgain(std::string_view title) {
  std::string out;
  if (!title.empty()) AppendTitle(title, out);
  out += kMouseOn;
  out += kPasteOn;
  return out;
}

std::string KeyboardFlagsPush() { return std::string(kKeyboardPush); }

// Steps undo ModesOn's in reverse order; `title` should be true only if ModesOn had a title to
// push.
std::string ModesOff(bool keyboard_pushed, bool title) {
  std::string out;
  if (keyboard_pushed) out += kKeyboardPop;
  out += kPasteOff;
  out += kMouseOff;
  if (title) out += kTitlePop;
  return out;
}

}  // namespace term
