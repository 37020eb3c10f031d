// The terminal on a Windows console: the screen's cells written with their attributes (a
// DOS attribute is a console attribute, bit for bit) once per batch of input, the cursor
// set through the console,
// keys read as key events and mapped to DOS codes, mouse events mapped to the programs'
// MouseEvents, Ctrl+C and Ctrl+Break from the console's control handler, the console's
// title the program's name while raw. Works alike in conhost, Windows Terminal and wine's
// console (which passes the title on to its terminal but turns a terminal's mouse reports
// into keys).

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/paths.h"
#include "platform/program_end.h"
#include "platform/program_path.h"
#include "platform/terminal.h"
#include "term/code_queue.h"
#include "term/cp437.h"
#include "term/key_record.h"
#include "term/mouse_record.h"
#include "term/renderer.h"
#include "term/text_screen.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif
#ifndef ENABLE_QUICK_EDIT_MODE
#define ENABLE_QUICK_EDIT_MODE 0x0040
#endif
#ifndef ENABLE_INSERT_MODE
#define ENABLE_INSERT_MODE 0x0020
#endif
#ifndef ENABLE_EXTENDED_FLAGS
#define ENABLE_EXTENDED_FLAGS 0x0080
#endif

namespace platform {
namespace {

// Exit code when the console goes away under the program, as after a hang-up.
constexpr int kConsoleGoneExitCode = 129;
// How often a waiting key read looks whether the console's window changed size (a window
// that is only resized sends no event in every console).
constexpr DWORD kSizeCheckMs = 250;

// Set by the control handler so that a waiting key read wakes for the break.
HANDLE wake_event = nullptr;

BOOL WINAPI OnControl(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
    RequestBreak();
    if (wake_event != nullptr) SetEvent(wake_event);
    return TRUE;
  }
  return FALSE;  // closing, logging off: the system's own handling
}

std::string ProgramName() {
  const std::string name = StemOfPath(ProgramPath());
  return name.empty() ? "This program" : name;
}

// The window title: `title`, else the program's file name without the extension.
std::wstring WindowTitle(const std::string& title) {
  const std::string name = title.empty() ? StemOfPath(ProgramPath()) : title;
  const int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                      length);
  return wide;
}

// The longest title the console keeps, in UTF-16 units.
constexpr DWORD kTitleLimit = 32768;

// The console, raw while the program draws on it (see OpenTerminal).
class WindowsConsole final : public ConsoleDevice {
 public:
  // Takes Ctrl+C and Ctrl+Break (the break key) through the console's control handler,
  // and installs an end hook that restores the console.
  explicit WindowsConsole(const TerminalOptions& options);
  // Restores the console and gives back the control handler and the end hook.
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  // Holds `screen` back until the input has nothing more ready (see ReadKeyCode), Flush,
  // or a way out; then shows it, entering raw mode first if need be: only the rows that
  // changed, as one block; on a window smaller than 80 x 25 a notice of the sizes
  // instead, until it is resized.
  void Present(const term::TextScreen& screen) override;
  void Flush() override;
  // The next key code: one already read, else one from the input events waiting; only
  // when none wait does it show the screen held back, then wait. Keys wait while the
  // window is too small. Returns 0 at once when a break is pending (Ctrl+C, Ctrl+Break).
  // A resize repaints. A console that goes away ends the program as a hang-up does
  // (kConsoleGoneExitCode).
  uint8_t ReadKeyCode() override;
  // The speaker's tone where the system has one; the full wait regardless.
  void Tone(int hz, int ms) override;
  term::MouseEvent LastMouseEvent() const override { return codes_.LastMouseEvent(); }

 private:
  // Hands the console back: the screen held back shown, the cursor where the screen's is
  // (or under the notice), a line end when that is not the start of a line, and the
  // colours, cursor, modes and title as found. Idempotent; does nothing if raw mode was
  // never entered.
  void Restore();
  void EnterRawMode();
  // Reads where the console's visible window lies and its size; a change means repainting.
  void ReadWindowSize();
  void RepaintLast();
  // Shows the screen held back, if any.
  void ShowHeldBack();
  [[noreturn]] void EndConsoleGone();

  bool TooSmall() const {
    return columns_ < term::kScreenWidth || rows_ < term::kScreenHeight;
  }
  WORD AttributeFor(uint8_t attr) const {
    if (default_colors_ && attr == term::MakeAttribute(7, 0)) return saved_attributes_;
    return attr;
  }
  // Blanks in the console's own colours over its whole window.
  void ClearWindow();
  void ShowCursor(bool visible);
  void ShowNotice();
  void Show(const term::TextScreen& screen);

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  bool default_colors_ = false;
  std::string program_;
  std::wstring title_;  // while raw
  bool raw_ = false;
  std::optional<term::TextScreen> last_screen_;  // the screen last presented
  bool held_back_ = false;                       // last_screen_ is not shown yet

  // As found on entering, put back on every way out.
  DWORD saved_input_mode_ = 0;
  DWORD saved_output_mode_ = 0;
  CONSOLE_CURSOR_INFO saved_cursor_{};
  WORD saved_attributes_ = 0x07;
  std::wstring saved_title_;
  bool titled_ = false;  // the title was read, so it is set while raw and given back

  // The console's visible window: where the screen's top left goes, and its size.
  SHORT left_ = 0;
  SHORT top_ = 0;
  int columns_ = term::kScreenWidth;
  int rows_ = term::kScreenHeight;

  // What the console shows: the screen (valid while painted) or the size notice.
  bool painted_ = false;
  std::vector<CHAR_INFO> front_;
  bool notice_ = false;
  int notice_rows_ = 0;

  term::CodeQueue codes_;     // keys and mouse events read, not yet delivered
  uint32_t mouse_held_ = 0;  // the mouse buttons held, as the last mouse event told
};

WindowsConsole::WindowsConsole(const TerminalOptions& options)
    : input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      default_colors_(options.default_colors),
      program_(ProgramName()),
      title_(WindowTitle(options.title)) {
  wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
  SetEndHook([this](int /*exit_code*/) { Restore(); });
}

WindowsConsole::~WindowsConsole() {
  Restore();
  SetEndHook(nullptr);
  SetConsoleCtrlHandler(OnControl, FALSE);
  if (wake_event != nullptr) {
    CloseHandle(wake_event);
    wake_event = nullptr;
  }
}

void WindowsConsole::ClearWindow() {
  const DWORD count = static_cast<DWORD>(columns_) * static_cast<DWORD>(rows_);
  DWORD done = 0;
  FillConsoleOutputCharacterW(output_, L' ', count, COORD{left_, top_}, &done);
  FillConsoleOutputAttribute(output_, saved_attributes_, count, COORD{left_, top_}, &done);
}

void WindowsConsole::ShowCursor(bool visible) {
  CONSOLE_CURSOR_INFO info = saved_cursor_;
  if (info.dwSize == 0) info.dwSize = 25;
  info.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(output_, &info);
}

void WindowsConsole::ShowNotice() {
  if (notice_) return;
  ShowCursor(false);
  ClearWindow();
  const std::vector<std::string> lines = term::SizeNoticeLines(program_, columns_, rows_);
  int row = 0;
  for (const std::string& line : lines) {
    if (row >= rows_) break;
    const std::wstring wide(line.begin(), line.end());
    DWORD done = 0;
    WriteConsoleOutputCharacterW(output_, wide.data(), static_cast<DWORD>(wide.size()),
                                 COORD{left_, static_cast<SHORT>(top_ + row)}, &done);
    ++row;
  }
  notice_ = true;
  notice_rows_ = row;
  painted_ = false;
}

void WindowsConsole::Show(const term::TextScreen& screen) {
  held_back_ = false;
  if (TooSmall()) {
    ShowNotice();
    return;
  }
  notice_ = false;
  std::vector<CHAR_INFO> cells(term::kScreenWidth * term::kScreenHeight);
  for (int row = 1; row <= term::kScreenHeight; ++row) {
    for (int column = 1; column <= term::kScreenWidth; ++column) {
      const term::Cell& cell = screen.At(column, row);
      CHAR_INFO& info = cells[(row - 1) * term::kScreenWidth + (column - 1)];
      const char32_t glyph = cell.ch == 0 ? U' ' : term::Cp437ToUnicode(cell.ch);
      info.Char.UnicodeChar = static_cast<WCHAR>(glyph);
      info.Attributes = AttributeFor(cell.attr);
    }
  }
  // Only the rows that changed, as one block from the first to the last of them.
  int first = 0;
  int last = term::kScreenHeight - 1;
  if (painted_) {
    auto same = [&](int row) {
      return std::equal(cells.begin() + row * term::kScreenWidth,
                        cells.begin() + (row + 1) * term::kScreenWidth,
                        front_.begin() + row * term::kScreenWidth,
                        [](const CHAR_INFO& a, const CHAR_INFO& b) {
                          return a.Char.UnicodeChar == b.Char.UnicodeChar &&
                                 a.Attributes == b.Attributes;
                        });
    };
    while (first < term::kScreenHeight && same(first)) ++first;
    while (last >= first && same(last)) --last;
  } else {
    ClearWindow();
  }
  const int cursor_column = screen.cursor_column();
  const int cursor_row = screen.cursor_row();
  const uint8_t under_cursor = screen.At(cursor_column, cursor_row).attr;
  const bool cursor_visible = term::Foreground(under_cursor) != term::Background(under_cursor);
  if (!cursor_visible) ShowCursor(false);
  if (first <= last) {
    SMALL_RECT region{left_, static_cast<SHORT>(top_ + first),
                      static_cast<SHORT>(left_ + term::kScreenWidth - 1),
                      static_cast<SHORT>(top_ + last)};
    WriteConsoleOutputW(output_, cells.data(), COORD{term::kScreenWidth, term::kScreenHeight},
                        COORD{0, static_cast<SHORT>(first)}, &region);
  }
  SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(left_ + cursor_column - 1),
                                          static_cast<SHORT>(top_ + cursor_row - 1)});
  if (cursor_visible) ShowCursor(true);
  front_ = std::move(cells);
  painted_ = true;
}

void WindowsConsole::EnterRawMode() {
  if (raw_) return;
  if (GetConsoleMode(input_, &saved_input_mode_) == 0) return;
  GetConsoleMode(output_, &saved_output_mode_);
  GetConsoleCursorInfo(output_, &saved_cursor_);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(output_, &info) != 0) saved_attributes_ = info.wAttributes;
  // Single key events: no line editing, no echo, Ctrl+C as a key event (the control
  // handler still takes Ctrl+Break), size changes and the mouse reported. QuickEdit (an
  // extended flag, changed only with ENABLE_EXTENDED_FLAGS) would take the mouse for
  // selecting text: off while raw.
  const DWORD raw = (saved_input_mode_ & ~static_cast<DWORD>(
                                             ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                             ENABLE_ECHO_INPUT | ENABLE_QUICK_EDIT_MODE |
                                             ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                    ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;
  SetConsoleMode(input_, raw);
  mouse_held_ = 0;
  // The title: an empty one is a title too (wine's console starts with none).
  if (!title_.empty()) {
    std::wstring found(kTitleLimit, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetConsoleTitleW(found.data(), kTitleLimit);
    titled_ = length > 0 || GetLastError() == ERROR_SUCCESS;
    if (titled_) {
      found.resize(std::min<DWORD>(length, kTitleLimit - 1));
      saved_title_ = std::move(found);
      SetConsoleTitleW(title_.c_str());
    }
  }
  raw_ = true;
  painted_ = false;
  notice_ = false;
  ReadWindowSize();
}

void WindowsConsole::ReadWindowSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(output_, &info) == 0) return;
  const SMALL_RECT& window = info.srWindow;
  const int columns = window.Right - window.Left + 1;
  const int rows = window.Bottom - window.Top + 1;
  if (columns == columns_ && rows == rows_ && window.Left == left_ && window.Top == top_) {
    return;
  }
  left_ = window.Left;
  top_ = window.Top;
  columns_ = columns;
  rows_ = rows;
  painted_ = false;
  notice_ = false;
}

void WindowsConsole::RepaintLast() {
  ReadWindowSize();
  if (last_screen_ && !painted_) Show(*last_screen_);
}

void WindowsConsole::Present(const term::TextScreen& screen) {
  last_screen_ = screen;
  held_back_ = true;
}

void WindowsConsole::Flush() { ShowHeldBack(); }

void WindowsConsole::ShowHeldBack() {
  if (!held_back_) return;
  EnterRawMode();
  ReadWindowSize();
  Show(*last_screen_);
}

void WindowsConsole::Restore() {
  if (!raw_) return;
  if (held_back_) {
    ReadWindowSize();
    Show(*last_screen_);
  }
  // The cursor where the screen's is (or under the notice), and the prompt on a fresh line.
  bool line_end = false;
  if (notice_) {
    SetConsoleCursorPosition(output_,
                             COORD{left_, static_cast<SHORT>(top_ + notice_rows_ - 1)});
    line_end = true;
  } else if (painted_ && last_screen_) {
    SetConsoleCursorPosition(
        output_, COORD{static_cast<SHORT>(left_ + last_screen_->cursor_column() - 1),
                       static_cast<SHORT>(top_ + last_screen_->cursor_row() - 1)});
    line_end = last_screen_->cursor_column() != 1;
  }
  // Text written after the program comes in the colours found (a console does not reset
  // them by itself).
  SetConsoleTextAttribute(output_, saved_attributes_);
  SetConsoleCursorInfo(output_, &saved_cursor_);
  SetConsoleMode(output_, saved_output_mode_);
  if (line_end) {
    DWORD done = 0;
    WriteConsoleW(output_, L"\r\n", 2, &done, nullptr);
  }
  if (titled_) {
    SetConsoleTitleW(saved_title_.c_str());
    titled_ = false;
  }
  // A console that keeps its extended flags (QuickEdit, insert) to itself reads without
  // ENABLE_EXTENDED_FLAGS; raw mode changed them all the same, so they go back to the
  // console's own defaults (both on) before the mode goes back as found.
  if ((saved_input_mode_ & ENABLE_EXTENDED_FLAGS) == 0) {
    SetConsoleMode(input_, saved_input_mode_ | ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE |
                               ENABLE_INSERT_MODE);
  }
  SetConsoleMode(input_, saved_input_mode_);
  raw_ = false;
  painted_ = false;
  notice_ = false;
}

void WindowsConsole::EndConsoleGone() {
  Restore();
  EndProgram(kConsoleGoneExitCode);
}

uint8_t WindowsConsole::ReadKeyCode() {
  EnterRawMode();
  for (;;) {
    if (BreakRequested()) return 0;
    if (!TooSmall() && !codes_.Empty()) return codes_.Take();
    DWORD pending = 0;
    if (GetNumberOfConsoleInputEvents(input_, &pending) == 0) EndConsoleGone();
    if (pending == 0) {
      // The screen held back is shown only when no more input waits: events that arrive
      // together are all read first, and only their last frame is drawn.
      ShowHeldBack();
      const HANDLE waits[2] = {wake_event, input_};
      const DWORD woken = WaitForMultipleObjects(wake_event != nullptr ? 2 : 1,
                                                 wake_event != nullptr ? waits : waits + 1,
                                                 FALSE, kSizeCheckMs);
      if (woken == WAIT_FAILED) EndConsoleGone();
      RepaintLast();  // the window may have changed size meanwhile
      continue;
    }
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (ReadConsoleInputW(input_, records, 64, &got) == 0) EndConsoleGone();
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
        RepaintLast();
        continue;
      }
      if (records[i].EventType == MOUSE_EVENT) {
        const MOUSE_EVENT_RECORD& mouse = records[i].Event.MouseEvent;
        term::ConsoleMouseEvent event;
        event.x = mouse.dwMousePosition.X;
        event.y = mouse.dwMousePosition.Y;
        event.button_state = mouse.dwButtonState;
        event.control_keys = mouse.dwControlKeyState;
        event.event_flags = mouse.dwEventFlags;
        const term::MouseRecordEvents events =
            term::MouseEventsForRecord(event, mouse_held_, left_, top_);
        mouse_held_ = events.held;
        for (const term::MouseEvent& e : events.events) codes_.AddMouse(e);
        continue;
      }
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      term::ConsoleKeyEvent event;
      event.key_down = key.bKeyDown != 0;
      event.repeat_count = key.wRepeatCount;
      event.virtual_key = key.wVirtualKeyCode;
      event.scan_code = key.wVirtualScanCode;
      event.character = static_cast<char16_t>(key.uChar.UnicodeChar);
      event.control_keys = key.dwControlKeyState;
      const term::DosKeyCodes codes = term::DosCodesForKeyEvent(event);
      if (codes.break_key) RequestBreak();
      codes_.AddCodes(codes.codes);
    }
  }
}

void WindowsConsole::Tone(int hz, int ms) {
  const auto start = std::chrono::steady_clock::now();
  if (hz >= 37 && hz <= 32767 && ms > 0) Beep(static_cast<DWORD>(hz), static_cast<DWORD>(ms));
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  if (spent < ms) Sleep(static_cast<DWORD>(ms - spent));
}

}  // namespace

std::unique_ptr<ConsoleDevice> OpenTerminal(const TerminalOptions& options) {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == 0 ||
      GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0) {
    std::fprintf(stderr,
                 "%s: standard input and output must be a console: it draws a full "
                 "screen and reads single keys.\n",
                 ProgramName().c_str());
    EndProgram(kNoTerminalExitCode);
  }
  return std::make_unique<WindowsConsole>(options);
}

}  // namespace platform
