// A test tool for the Windows programs under wine, whose console turns a terminal's mouse
// reports into keys: it runs a program in its own console and writes the mouse events a
// test asks for into that console's input, as the console itself does for a real mouse.
//
//   mouse_feeder.exe COMMAND-FILE [--title TITLE] [--modes FILE] PROGRAM [ARGUMENT...]
//
// The console's title is set to TITLE first (as a shell would have it). With --modes, FILE
// gets the console's input mode before the program, when the last event was written and
// after the program, as one line "before 0x1f7 fed 0x1b8 after 0x1f7". Each line the test
// appends to COMMAND-FILE is one mouse event, five numbers (0x for hex):
//   COLUMN ROW BUTTON-STATE EVENT-FLAGS CONTROL-KEY-STATE
// COLUMN and ROW count from 1 in the console's visible window; the event gets that cell's
// place in the screen buffer. Ends when the program ends, with its exit code.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Ctrl+C and Ctrl+Break are the program's to act on; the feeder waits for it to end.
BOOL WINAPI KeepRunning(DWORD /*type*/) { return TRUE; }

std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
    return argument;
  }
  std::string out = "\"";
  for (const char c : argument) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Writes the mouse event of one command line; false if the line is not five numbers.
bool Feed(HANDLE input, HANDLE output, const std::string& line) {
  std::istringstream in(line);
  std::string fields[5];
  for (std::string& field : fields) {
    if (!(in >> field)) return false;
  }
  unsigned long numbers[5];
  for (int i = 0; i < 5; ++i) numbers[i] = std::strtoul(fields[i].c_str(), nullptr, 0);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  INPUT_RECORD record{};
  record.EventType = MOUSE_EVENT;
  MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
  mouse.dwMousePosition.X = static_cast<SHORT>(info.srWindow.Left + numbers[0] - 1);
  mouse.dwMousePosition.Y = static_cast<SHORT>(info.srWindow.Top + numbers[1] - 1);
  mouse.dwButtonState = static_cast<DWORD>(numbers[2]);
  mouse.dwEventFlags = static_cast<DWORD>(numbers[3]);
  mouse.dwControlKeyState = static_cast<DWORD>(numbers[4]);
  DWORD written = 0;
  return WriteConsoleInputW(input, &record, 1, &written) != 0 && written == 1;
}

}  // namespace

int main(int argc, char** argv) {
  int next = 2;
  const char* title = nullptr;
  const char* modes = nullptr;
  for (; next + 1 < argc; next += 2) {
    if (std::strcmp(argv[next], "--title") == 0) {
      title = argv[next + 1];
    } else if (std::strcmp(argv[next], "--modes") == 0) {
      modes = argv[next + 1];
    } else {
      break;
    }
  }
  if (argc < 2 || next >= argc) {
    std::fprintf(stderr, "usage: mouse_feeder COMMAND-FILE [--title TITLE] [--modes FILE] "
                         "PROGRAM [ARG...]\n");
    return 2;
  }
  const char* commands = argv[1];
  if (title != nullptr) SetConsoleTitleA(title);
  SetConsoleCtrlHandler(KeepRunning, TRUE);

  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   0, nullptr);
  const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "mouse_feeder: no console\n");
    return 2;
  }

  DWORD mode_before = 0;
  DWORD mode_fed = 0;
  DWORD mode_after = 0;
  GetConsoleMode(input, &mode_before);

  std::string command_line;
  for (int i = next; i < argc; ++i) {
    if (!command_line.empty()) command_line += ' ';
    command_line += Quoted(argv[i]);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &startup, &process) == 0) {
    std::fprintf(stderr, "mouse_feeder: cannot start %s (error %lu)\n", command_line.c_str(),
                 GetLastError());
    return 2;
  }
  CloseHandle(process.hThread);

  // The command file is read on from where the last complete line ended.
  long done = 0;
  while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
    std::FILE* file = std::fopen(commands, "rb");
    if (file == nullptr) continue;
    std::fseek(file, done, SEEK_SET);
    std::string line;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
      line += static_cast<char>(c);
      if (c != '\n') continue;
      done += static_cast<long>(line.size());
      if (!Feed(input, output, line)) {
        std::fprintf(stderr, "mouse_feeder: not a mouse event: %s", line.c_str());
      }
      GetConsoleMode(input, &mode_fed);
      line.clear();
    }
    std::fclose(file);
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  GetConsoleMode(input, &mode_after);
  if (modes != nullptr) {
    if (std::FILE* file = std::fopen(modes, "w")) {
      std::fprintf(file, "before 0x%lx fed 0x%lx after 0x%lx\n", mode_before, mode_fed,
                   mode_after);
      std::fclose(file);
    }
  }
  return static_cast<int>(exit_code);
}
