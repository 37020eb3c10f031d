// The DOS CRT over a console device: the screen, key reads, the speaker and the break key.

#include "platform/console.h"

#include <cstdio>
#include <string>

#include "platform/program_end.h"

namespace platform {

namespace {

void WritePlainLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

Console::Console(ConsoleDevice& device)
    : device_(device), self_(std::make_shared<Console*>(this)) {
  SetReportWriter([self = self_](std::string_view line) {
    if (*self != nullptr) {
      (*self)->WriteReport(line);
    } else {
      WritePlainLine(line);
    }
  });
}

// The writer may outlive this console (a test's end capture can put it back later), so
// it is disarmed rather than removed.
Console::~Console() { *self_ = nullptr; }

void Console::WriteReport(std::string_view line) {
  if (!touched_) {
    // Nothing drawn yet: the terminal is as the program found it, so the report goes
    // out as plain text.
    WritePlainLine(line);
    return;
  }
  WriteLastWords(line);
}

void Console::WriteLastWords(std::string_view text) {
  // At the cursor across the whole screen: a dialog's one-row window would scroll the text
  // away at its line end. Where the current colours hide text (foreground equal to
  // background, as a parked cursor leaves them), it is light grey on black.
  const int column = screen_.cursor_column();
  const int row = screen_.cursor_row();
  screen_.SetWindow(1, 1, term::kScreenWidth, term::kScreenHeight);
  screen_.GotoXY(column, row);
  if (term::Foreground(screen_.attribute()) == term::Background(screen_.attribute())) {
    screen_.SetColors(7, 0);
  }
  screen_.Write(text);
  screen_.NewLine();
  Present();
  device_.Flush();
}

void Console::CheckBreak() {
  if (!BreakRequested()) return;
  ClearBreak();
  WriteLastWords("^C");
  EndProgram(255);
}

void Console::Present() {
  touched_ = true;
  device_.Present(screen_);
}

void Console::SetWindow(int left, int top, int right, int bottom) {
  CheckBreak();
  screen_.SetWindow(left, top, right, bottom);
}

void Console::SetColors(int fg, int bg) {
  CheckBreak();
  screen_.SetColors(fg, bg);
}

void Console::ClearWindow() {
  CheckBreak();
  touched_ = true;
  screen_.ClearWindow();
}

void Console::GotoXY(int x, int y) {
  CheckBreak();
  screen_.GotoXY(x, y);
}

void Console::Write(uint8_t ch) {
  CheckBreak();
  touched_ = true;
  screen_.Write(ch);
}

void Console::Write(std::string_view text) {
  CheckBreak();
  touched_ = true;
  screen_.Write(text);
}

void Console::NewLine() {
  CheckBreak();
  touched_ = true;
  screen_.NewLine();
}

uint8_t Console::ReadKey(Pastes pastes) {
  CheckBreak();
  Present();
  mouse_.reset();
  paste_.reset();
  for (;;) {
    const uint8_t code = device_.ReadKeyCode();
    CheckBreak();
    if (!after_zero_ && code == 0 && pastes == Pastes::kDrop && device_.PasteNext()) {
      device_.ReadKeyCode();  // the paste's scan code: the paste is dropped unseen
      CheckBreak();
      continue;
    }
    if (after_zero_ && code == term::kMouseScanCode) mouse_ = device_.LastMouseEvent();
    if (after_zero_ && code == term::kPasteScanCode) paste_ = device_.LastPaste();
    after_zero_ = !after_zero_ && code == 0;
    return code;
  }
}

void Console::Flush() {
  CheckBreak();
  Present();
  device_.Flush();
}

void Console::Tone(int hz, int ms) {
  CheckBreak();
  device_.Flush();
  device_.Tone(hz, ms);
}

}  // namespace platform
