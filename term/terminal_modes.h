// The terminal modes a program switches on while it runs and off on every way out, as
// bytes: xterm's SGR mouse reports (buttons and drags, mode 1006 over 1000/1002), bracketed
// paste (mode 2004: pasted text comes between marks, never as keys), the window title (the
// old one kept on the terminal's title stack) and the flags of the progressive keyboard
// protocol (queried first, pushed only when the terminal answers, so that Esc arrives as a
// report of its own and needs no timeout). A terminal without a mode ignores it. Pure:
// strings only.
#pragma once

#include <string>
#include <string_view>

namespace term {

// On entering raw mode: the title saved and set to `title` (none when empty), mouse
// reports and bracketed paste on; then the keyboard protocol's query (`query_keyboard`) or, where the
// terminal has answered it before (after a suspension), its flags pushed again
// (`push_keyboard`).
std::string ModesOn(std::string_view title, bool query_keyboard, bool push_keyboard);
// After a stop from outside (SIGSTOP, then a continue) while raw: whatever ran meanwhile may
// have switched the mouse reports or bracketed paste off or set a title of its own. They
// are given again;
// nothing is pushed (the title and the keyboard flags were pushed once, and are popped once).
std::string ModesAgain(std::string_view title);
// Once the terminal has answered the query: flag 1, "disambiguate", pushed.
std::string KeyboardFlagsPush();
// On every way out: the pushed keyboard flags popped (when `keyboard_pushed`), bracketed
// paste and mouse reports off, the saved title back (when `title`: one was set).
std::string ModesOff(bool keyboard_pushed, bool title = true);

}  // namespace term
