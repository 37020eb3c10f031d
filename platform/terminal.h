// The real console on a POSIX terminal: raw mode entered lazily and restored on every way
// out, the TextScreen shown by sending only the cells that changed (ECMA-48/xterm
// sequences, code page 437 as UTF-8), keys through the KeyDecoder. On Windows
// (terminal_win.cpp) the same Terminal is the console: cells written with their attributes,
// key events read with their scan codes (key_record.h), mouse events as the console reports
// them (mouse_record.h), Ctrl+C from the console's handler.
#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "term/key_decoder.h"
#include "term/renderer.h"

namespace platform {

// The colour depth to draw with, from the terminal's names: COLORTERM set, or a TERM of a
// known 16-colour family (xterm*, screen*, tmux*, rxvt*, kitty, alacritty, foot, ... and
// every *256color/*direct/*16color), gives 16 colours; the Linux console ("linux", where
// bold is bright, as on DOS) and anything unknown (vt100, ansi, dumb, unset) get 8 colours
// with bold for bright.
term::ColorDepth ColorDepthFor(std::string_view term, std::string_view colorterm);
// True for the terminal families named above (COLORTERM set, or TERM of an xterm-like
// family): those also get the window title. The Linux console would print a title's text.
bool XtermFamily(std::string_view term, std::string_view colorterm);

class Terminal : public ConsoleDevice {
 public:
  struct Options {
    // Show light grey on black (the attribute of a screen nobody coloured) in the
    // terminal's own default colours. The reset tool sets no colours and uses this.
    bool default_colors = false;
    // The colour depth; unset: ColorDepthFor($TERM, $COLORTERM).
    std::optional<term::ColorDepth> depth;
  };

  // Exit code when standard input or output is not a terminal.
  static constexpr int kNoTerminalExitCode = 1;

  // The controlling terminal on standard input and output. Without one, the program ends
  // at once (EndProgram) with a message on standard error and kNoTerminalExitCode. Nothing
  // is sent to the terminal until the first Present or key read, so a program that ends
  // before drawing leaves the terminal exactly as it found it. Arms the break key (SIGINT
  // sets the break flag) and watches SIGTERM, SIGHUP, SIGTSTP, SIGCONT and SIGWINCH, and
  // every other signal that ends a process by default (see ReadKeyCode); SIGPIPE is
  // ignored.
  // Installs an end hook that restores the terminal. One Terminal at a time.
  // While raw, mouse reports are on, the window title is the program's name and, on a
  // terminal that answers the keyboard protocol's query, Esc needs no timeout; every way
  // out switches them off and gives the old title back. On a Windows console the same:
  // its own mouse events on (and QuickEdit's selection off, which would take the mouse),
  // the console's title the program's name, Esc a key event of its own with no timeout.
  static std::unique_ptr<Terminal> Open(Options options);
  static std::unique_ptr<Terminal> Open() { return Open(Options{}); }

  // Restores the terminal (see Restore) and gives back the signals and the end hook.
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Shows `screen` in one write, entering raw mode first if need be. On a terminal
  // smaller than 80 x 25 a notice of the sizes is shown instead, until it is resized.
  void Present(const term::TextScreen& screen) override;
  // Waits for the next key code. Keys wait while the terminal is too small. Returns 0 at
  // once when a break is pending (Ctrl+C): the console acts on it (CheckBreak) right after
  // the read, before using the code. SIGTERM and SIGHUP end the program here (and in
  // Present) with 128 + the signal's number; every other ending signal (SIGQUIT, SIGUSR1,
  // SIGALRM, real-time signals, ...) ends it here as that signal does, after the same
  // restore and cleanup; a fault (SIGSEGV, SIGABRT, ...) cannot wait and restores the
  // terminal settings at once from its handler. Ctrl+Z suspends with the terminal restored,
  // and a continue enters raw mode again and repaints everything (after a stop from
  // outside, the mouse mode and the title are given again too); a resize repaints.
  uint8_t ReadKeyCode() override;
  // The terminal bell, then the full wait (a terminal has no tone of its own).
  void Tone(int hz, int ms) override;
  term::MouseEvent LastMouseEvent() const override;

  // Hands the terminal back: colours reset, cursor shown where the console's cursor is,
  // a line end when that is not the start of a line (so the shell's prompt starts on a
  // fresh line), terminal settings exactly as they were. Idempotent; does nothing if raw
  // mode was never entered.
  void Restore() { Restore(term::Renderer::Exit::kAtCursor); }

 private:
  explicit Terminal(Options options);
  void Restore(term::Renderer::Exit exit);
  void EnterRawMode();
  // The terminal answered the keyboard protocol's query: its flags are pushed.
  void KeyboardProtocolAnswered();
  void ReadTerminalSize();
  void HandleSignals();
  void Suspend();
  void RepaintLast();
  // All of `bytes` to the terminal; false once it takes no more (then it is gone_), or
  // when a terminal that does not take them (stalled: its reader stopped reading) is left
  // because an ending signal or the break came (then it is stalled_).
  bool WriteOut(std::string_view bytes);
  // Waits until the terminal takes output. Without stalled_, as long as it takes, unless
  // an ending signal or the break comes; with stalled_, a second at most. False: give up.
  bool WaitWritable();
  // WriteOut, ending the program as on a hang-up when the terminal is gone.
  void Write(std::string_view bytes);
  [[noreturn]] void EndBySignal(int signal_number);

  term::Renderer renderer_;
  term::KeyDecoder decoder_;
  std::optional<term::TextScreen> last_screen_;
  std::chrono::steady_clock::time_point last_byte_time_;
#ifdef _WIN32
  // The Windows console (terminal_win.cpp): its handles and what was found in it.
  struct WindowsConsole;
  std::unique_ptr<WindowsConsole> console_;
#else
  termios saved_{};         // as found, put back on every way out
  termios raw_settings_{};  // as set on entering raw mode
#endif
  bool raw_ = false;
  bool gone_ = false;
  bool stalled_ = false;
  // The keyboard protocol: asked about once, with the first paint; pushed while raw once
  // the terminal has answered.
  bool keyboard_queried_ = false;
  bool keyboard_answered_ = false;
  bool keyboard_pushed_ = false;
  bool titled_ = false;  // the window title is set (xterm-like terminals only)
  int wake_read_ = -1;
};

}  // namespace platform
