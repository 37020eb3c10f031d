// The Terminal on a Windows console: the screen's cells written with their attributes (a
// DOS attribute is a console attribute, bit for bit), the cursor set through the console,
// keys read as key events and mapped to DOS codes, mouse events mapped to the programs'
// MouseEvents, Ctrl+C and Ctrl+Break from the console's control handler, the console's
// title the program's name while raw. Works alike in conhost, Windows Terminal and wine's
// console (which passes the title on to its terminal but turns a terminal's mouse reports
// into keys).

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "term/code_queue.h"
#include "term/cp437.h"
#include "term/key_record.h"
#include "term/mouse_record.h"
#include "platform/program_end.h"
#include "platform/program_path.h"
#include "platform/terminal.h"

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
  const std::string name = ProgramPath().stem().string();
  return name.empty() ? "This program" : name;
}

// The longest title the console keeps, in UTF-16 units.
constexpr DWORD kTitleLimit = 32768;

}  // namespace

struct Terminal::WindowsConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool default_colors = false;
  std::string program;
  std::wstring title;  // while raw: the program's name

  // As found on entering, put back on every way out.
  DWORD saved_input_mode = 0;
  DWORD saved_output_mode = 0;
  CONSOLE_CURSOR_INFO saved_cursor{};
  WORD saved_attributes = 0x07;
  std::wstring saved_title;
  bool titled = false;  // the title was read, so it is set while raw and given back

  // The console's visible window: where the screen's top left goes, and its size.
  SHORT left = 0;
  SHORT top = 0;
  int columns = term::kScreenWidth;
  int rows = term::kScreenHeight;

  // What the console shows: the screen (valid while painted) or the size notice.
  bool painted = false;
  std::vector<CHAR_INFO> front;
  bool notice = false;
  int notice_rows = 0;

  term::CodeQueue codes;  // keys and mouse events read, not yet delivered
  uint32_t mouse_held = 0;  // the mouse buttons held, as the last mouse event told

  bool TooSmall() const { return columns < term::kScreenWidth || rows < term::kScreenHeight; }

  WORD AttributeFor(uint8_t attr) const {
    if (default_colors && attr == term::MakeAttribute(7, 0)) return saved_attributes;
    return attr;
  }

  // Blanks in the console's own colours over its whole window.
  void ClearWindow() {
    const DWORD count = static_cast<DWORD>(columns) * static_cast<DWORD>(rows);
    DWORD done = 0;
    FillConsoleOutputCharacterW(output, L' ', count, COORD{left, top}, &done);
    FillConsoleOutputAttribute(output, saved_attributes, count, COORD{left, top}, &done);
  }

  void ShowCursor(bool visible) {
    CONSOLE_CURSOR_INFO info = saved_cursor;
    if (info.dwSize == 0) info.dwSize = 25;
    info.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(output, &info);
  }

  void ShowNotice() {
    if (notice) return;
    ShowCursor(false);
    ClearWindow();
    const std::vector<std::string> lines = term::SizeNoticeLines(program, columns, rows);
    int row = 0;
    for (const std::string& line : lines) {
      if (row >= rows) break;
      const std::wstring wide(line.begin(), line.end());
      DWORD done = 0;
      WriteConsoleOutputCharacterW(output, wide.data(), static_cast<DWORD>(wide.size()),
                                   COORD{left, static_cast<SHORT>(top + row)}, &done);
      ++row;
    }
    notice = true;
    notice_rows = row;
    painted = false;
  }

  void Show(const term::TextScreen& screen) {
    if (TooSmall()) {
      ShowNotice();
      return;
    }
    notice = false;
    std::vector<CHAR_INFO> cells(term::kScreenWidth * term::kScreenHeight);
    for (int row = 1; row <= term::kScreenHeight; ++row) {
      for (int column = 1; column <= term::kScreenWidth; ++column) {
        const term::Cell& cell = screen.At(column, row);
        CHAR_INFO& info = cells[(row - 1) * term::kScreenWidth + (column - 1)];
        const char32_t glyph = cell.ch == 0 ? U' ' : Cp437ToUnicode(cell.ch);
        info.Char.UnicodeChar = static_cast<WCHAR>(glyph);
        info.Attributes = AttributeFor(cell.attr);
      }
    }
    // Only the rows that changed, as one block from the first to the last of them.
    int first = 0;
    int last = term::kScreenHeight - 1;
    if (painted) {
      auto same = [&](int row) {
        return std::equal(cells.begin() + row * term::kScreenWidth,
                          cells.begin() + (row + 1) * term::kScreenWidth,
                          front.begin() + row * term::kScreenWidth,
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
      SMALL_RECT region{left, static_cast<SHORT>(top + first),
                        static_cast<SHORT>(left + term::kScreenWidth - 1),
                        static_cast<SHORT>(top + last)};
      WriteConsoleOutputW(output, cells.data(), COORD{term::kScreenWidth, term::kScreenHeight},
                          COORD{0, static_cast<SHORT>(first)}, &region);
    }
    SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(left + cursor_column - 1),
                                           static_cast<SHORT>(top + cursor_row - 1)});
    if (cursor_visible) ShowCursor(true);
    front = std::move(cells);
    painted = true;
  }
};

term::ColorDepth ColorDepthFor(std::string_view /*term*/, std::string_view /*colorterm*/) {
  return term::ColorDepth::kSixteen;  // the console has its 16 colours
}

std::unique_ptr<Terminal> Terminal::Open(Options options) {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == 0 ||
      GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0) {
    std::fprintf(stderr,
                 "%s: standard input and output must be a console: it draws a full "
                 "screen and reads single keys.\n",
                 ProgramName().c_str());
    EndProgram(kNoTerminalExitCode);
  }
  return std::unique_ptr<Terminal>(new Terminal(std::move(options)));
}

Terminal::Terminal(Options options) : console_(std::make_unique<WindowsConsole>()) {
  console_->input = GetStdHandle(STD_INPUT_HANDLE);
  console_->output = GetStdHandle(STD_OUTPUT_HANDLE);
  console_->default_colors = options.default_colors;
  console_->program = ProgramName();
  console_->title = ProgramPath().stem().wstring();
  wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
  SetEndHook([this](int /*exit_code*/) { Restore(); });
}

Terminal::~Terminal() {
  Restore();
  SetEndHook(nullptr);
  SetConsoleCtrlHandler(OnControl, FALSE);
  if (wake_event != nullptr) {
    CloseHandle(wake_event);
    wake_event = nullptr;
  }
}

void Terminal::EnterRawMode() {
  if (raw_) return;
  WindowsConsole& con = *console_;
  if (GetConsoleMode(con.input, &con.saved_input_mode) == 0) return;
  GetConsoleMode(con.output, &con.saved_output_mode);
  GetConsoleCursorInfo(con.output, &con.saved_cursor);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(con.output, &info) != 0) con.saved_attributes = info.wAttributes;
  // Single key events: no line editing, no echo, Ctrl+C as a key event (the control
  // handler still takes Ctrl+Break), size changes and the mouse reported. QuickEdit (an
  // extended flag, changed only with ENABLE_EXTENDED_FLAGS) would take the mouse for
  // selecting text: off while raw.
  const DWORD raw = (con.saved_input_mode & ~static_cast<DWORD>(
                                                ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                                ENABLE_ECHO_INPUT | ENABLE_QUICK_EDIT_MODE |
                                                ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                    ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;
  SetConsoleMode(con.input, raw);
  con.mouse_held = 0;
  // The title: an empty one is a title too (wine's console starts with none).
  if (!con.title.empty()) {
    std::wstring found(kTitleLimit, L'\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetConsoleTitleW(found.data(), kTitleLimit);
    con.titled = length > 0 || GetLastError() == ERROR_SUCCESS;
    if (con.titled) {
      found.resize(std::min<DWORD>(length, kTitleLimit - 1));
      con.saved_title = std::move(found);
      SetConsoleTitleW(con.title.c_str());
    }
  }
  raw_ = true;
  con.painted = false;
  con.notice = false;
  ReadTerminalSize();
}

void Terminal::ReadTerminalSize() {
  WindowsConsole& con = *console_;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(con.output, &info) == 0) return;
  const SMALL_RECT& window = info.srWindow;
  const int columns = window.Right - window.Left + 1;
  const int rows = window.Bottom - window.Top + 1;
  if (columns == con.columns && rows == con.rows && window.Left == con.left &&
      window.Top == con.top) {
    return;
  }
  con.left = window.Left;
  con.top = window.Top;
  con.columns = columns;
  con.rows = rows;
  con.painted = false;
  con.notice = false;
}

void Terminal::RepaintLast() {
  ReadTerminalSize();
  if (last_screen_ && !console_->painted) console_->Show(*last_screen_);
}

void Terminal::Present(const term::TextScreen& screen) {
  EnterRawMode();
  last_screen_ = screen;
  ReadTerminalSize();
  console_->Show(screen);
}

void Terminal::Restore(term::Renderer::Exit /*exit*/) {
  if (!raw_) return;
  WindowsConsole& con = *console_;
  // The cursor where the screen's is (or under the notice), and the prompt on a fresh line.
  bool line_end = false;
  if (con.notice) {
    SetConsoleCursorPosition(con.output,
                             COORD{con.left, static_cast<SHORT>(con.top + con.notice_rows - 1)});
    line_end = true;
  } else if (con.painted && last_screen_) {
    SetConsoleCursorPosition(
        con.output, COORD{static_cast<SHORT>(con.left + last_screen_->cursor_column() - 1),
                          static_cast<SHORT>(con.top + last_screen_->cursor_row() - 1)});
    line_end = last_screen_->cursor_column() != 1;
  }
  // Text written after the program comes in the colours found (a console does not reset
  // them by itself).
  SetConsoleTextAttribute(con.output, con.saved_attributes);
  SetConsoleCursorInfo(con.output, &con.saved_cursor);
  SetConsoleMode(con.output, con.saved_output_mode);
  if (line_end) {
    DWORD done = 0;
    WriteConsoleW(con.output, L"\r\n", 2, &done, nullptr);
  }
  if (con.titled) {
    SetConsoleTitleW(con.saved_title.c_str());
    con.titled = false;
  }
  // A console that keeps its extended flags (QuickEdit, insert) to itself reads without
  // ENABLE_EXTENDED_FLAGS; raw mode changed them all the same, so they go back to the
  // console's own defaults (both on) before the mode goes back as found.
  if ((con.saved_input_mode & ENABLE_EXTENDED_FLAGS) == 0) {
    SetConsoleMode(con.input, con.saved_input_mode | ENABLE_EXTENDED_FLAGS |
                                  ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
  }
  SetConsoleMode(con.input, con.saved_input_mode);
  raw_ = false;
  con.painted = false;
  con.notice = false;
}

uint8_t Terminal::ReadKeyCode() {
  EnterRawMode();
  WindowsConsole& con = *console_;
  for (;;) {
    if (BreakRequested()) return 0;
    if (!con.TooSmall() && !con.codes.Empty()) return con.codes.Take();
    const HANDLE waits[2] = {wake_event, con.input};
    const DWORD woken = WaitForMultipleObjects(wake_event != nullptr ? 2 : 1,
                                               wake_event != nullptr ? waits : waits + 1,
                                               FALSE, kSizeCheckMs);
    if (woken == WAIT_FAILED) {
      Restore();
      EndProgram(kConsoleGoneExitCode);
    }
    RepaintLast();  // the window may have changed size meanwhile
    DWORD pending = 0;
    if (GetNumberOfConsoleInputEvents(con.input, &pending) == 0) {
      Restore();
      EndProgram(kConsoleGoneExitCode);
    }
    if (pending == 0) continue;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (ReadConsoleInputW(con.input, records, 64, &got) == 0) {
      Restore();
      EndProgram(kConsoleGoneExitCode);
    }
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
            term::MouseEventsForRecord(event, con.mouse_held, con.left, con.top);
        con.mouse_held = events.held;
        for (const term::MouseEvent& e : events.events) con.codes.AddMouse(e);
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
      con.codes.AddCodes(codes.codes);
    }
  }
}

term::MouseEvent Terminal::LastMouseEvent() const { return console_->codes.LastMouseEvent(); }

void Terminal::Tone(int hz, int ms) {
  // The speaker's tone where the system has one; the full wait regardless.
  const auto start = std::chrono::steady_clock::now();
  if (hz >= 37 && hz <= 32767 && ms > 0) Beep(static_cast<DWORD>(hz), static_cast<DWORD>(ms));
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  if (spent < ms) Sleep(static_cast<DWORD>(ms - spent));
}

}  // namespace platform
