// The real console the programs draw on: the controlling terminal on a POSIX system
// (terminal_posix.cpp: raw mode, ECMA-48/xterm sequences, keys through the KeyDecoder) or
// the Windows console (terminal_win.cpp: cells with their attributes, key and mouse
// events), each behind the ConsoleDevice that the console kit draws on.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"
#include "term/renderer.h"

namespace platform {

struct TerminalOptions {
  // Show light grey on black (the attribute of a screen nobody coloured) in the
  // terminal's own default colours. The reset tool sets no colours and uses this.
  bool default_colors = false;
  // The colour depth on a terminal; unset: term::ColorDepthFor($TERM, $COLORTERM). The
  // Windows console always has its 16 colours.
  std::optional<term::ColorDepth> depth;
  // The window title while the program runs, where the terminal has one; empty: the
  // program's name.
  std::string title;
};

// Exit code when standard input or output is not a terminal (or console).
inline constexpr int kNoTerminalExitCode = 1;

// The terminal on standard input and output. Without one, the program ends at once
// (EndProgram) with a message on standard error and kNoTerminalExitCode. One at a time.
//
// Nothing is sent to the terminal until the first key read or Flush, so a program that
// ends before drawing leaves the terminal exactly as it found it. From then on it is raw:
// single keys, no echo, Ctrl+C the break key (RequestBreak), the mouse reported, pastes
// marked (bracketed paste: delivered as pastes, never keys; the Windows console cannot tell
// a paste from typing), the window title the program's name and, where the terminal (or
// console) has it, Esc a key of its own with no timeout. The screen presented is shown,
// cells and cursor, once per batch of input: when ReadKeyCode finds no more input ready and
// would wait, on Flush, and on every way out; each time only what changed (on a terminal,
// in one write), and on a terminal smaller than 80 x 25 a notice of both sizes instead,
// while keys wait. ReadKeyCode returns 0 at once when a break is pending; Tone sounds the
// speaker where there is one (on a terminal, the bell) and waits the full time.
//
// On every way out the screen held back is shown and the terminal handed back as it was
// found (its settings and modes, the cursor shown where the console's cursor is, the
// colours reset, the old title, a line end when that is not the start of a line): when the
// device is destroyed, and through the end hook (SetEndHook) that it installs, on every
// EndProgram. On a POSIX terminal also on every signal that ends a process: SIGTERM and
// SIGHUP end the program at the next key read or update with 128 + the signal's number,
// every other ending signal as that signal does, a fault restores the settings from its
// handler (and shows nothing more); Ctrl+Z suspends with the terminal restored, a continue
// repaints, a resize repaints; SIGPIPE is ignored.
std::unique_ptr<ConsoleDevice> OpenTerminal(const TerminalOptions& options = {});

}  // namespace platform
