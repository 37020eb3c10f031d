// The one way out of the program before its normal end: report, cleanup, exit code.

#include "platform/program_end.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/program_end_capture.h"
#include "platform/signals.h"

namespace platform {
namespace {

struct EndState {
  ReportWriter writer;  // empty: the default (standard output), or none while capturing
  EndHook hook;
  std::vector<std::string> pending;
  bool capturing = false;
  std::string captured_report;
};

EndState& State() {
  static EndState state;
  return state;
}

volatile std::sig_atomic_t break_requested = 0;

void WriteToStandardOutput(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// FNV-1a over the bytes of the file's base name, folded to 16 bits: the same source file
// gets the same segment in every build, wherever the tree lies.
uint16_t HashBaseName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

}  // namespace

CheckSite CheckSite::Here(const char* file, unsigned line) {
  // A file name is a string with static storage: its address identifies it. Checks come
  // in runs from one file (the lines of a section), so one remembered entry does.
  static const char* last_file = nullptr;
  static uint16_t last_segment = 0;
  if (file != last_file) {
    last_segment = HashBaseName(file);
    last_file = file;
  }
  return CheckSite{last_segment, static_cast<uint16_t>(line)};
}

std::string FormatRunTimeError(int number, CheckSite site) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", number,
                static_cast<unsigned>(site.segment), static_cast<unsigned>(site.offset));
  return text;
}

void SetReportWriter(ReportWriter writer) { State().writer = std::move(writer); }

void SetEndHook(EndHook hook) { State().hook = std::move(hook); }

namespace {

// Runs everything an end does before the process goes: pending files removed, the end
// hook run; while tests capture the end, throws ProgramEnded{exit_code}.
void FinishEnd(int exit_code) {
  EndState& state = State();
  RemovePendingFilesNow();
  {
    SignalsHeld held;
    state.pending.clear();
  }
  if (state.hook) {
    // While the hook runs it is not installed, so a hook that itself ends the program does
    // not loop; it is put back afterwards, also when it throws (as tests' hooks do).
    struct Reinstall {
      EndHook hook;
      ~Reinstall() {
        if (!State().hook) State().hook = std::move(hook);
      }
    } running{std::move(state.hook)};
    state.hook = nullptr;
    running.hook(exit_code);
  }
  if (state.capturing) {
    std::string report = std::move(state.captured_report);
    state.captured_report.clear();
    throw ProgramEnded{exit_code, std::move(report)};
  }
}

}  // namespace

void RegisterPendingFile(const std::string& path) {
  EndState& state = State();
  std::string copy = path;
  SignalsHeld held;
  state.pending.push_back(std::move(copy));
}

void UnregisterPendingFile(const std::string& path) {
  auto& pending = State().pending;
  SignalsHeld held;
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (*it == path) {
      pending.erase(it);
      return;
    }
  }
}

void RemovePendingFilesNow() noexcept {
  // Only reads: the list changes with signals held off, so it is whole here.
  for (const std::string& path : State().pending) RemoveFileNow(path.c_str());
}

void EndProgram(int exit_code) {
  FinishEnd(exit_code);
  std::fflush(stdout);
  std::exit(exit_code);
}

void EndProgramBySignal(int signal_number) {
  FinishEnd(128 + signal_number);
  std::fflush(stdout);
  EndAsSignal(signal_number);
}

void ReportAndEnd(std::string_view report, int exit_code) {
  EndState& state = State();
  if (state.capturing) state.captured_report = std::string(report);
  if (state.writer) {
    state.writer(report);
  } else if (!state.capturing) {
    WriteToStandardOutput(report);
  }
  EndProgram(exit_code);
}

void RunTimeError(int number, CheckSite site) {
  ReportAndEnd(FormatRunTimeError(number, site), number);
}

void RequestBreak() noexcept { break_requested = 1; }
bool BreakRequested() noexcept { return break_requested != 0; }
void ClearBreak() noexcept { break_requested = 0; }

namespace {
// What a capture replaced, restored when it ends.
struct SavedEnd {
  ReportWriter writer;
  bool capturing = false;
};
std::vector<SavedEnd>& SavedEnds() {
  static std::vector<SavedEnd> saved;
  return saved;
}
}  // namespace

ScopedEndCapture::ScopedEndCapture() {
  EndState& state = State();
  SavedEnds().push_back(SavedEnd{std::move(state.writer), state.capturing});
  state.writer = nullptr;
  state.capturing = true;
  state.captured_report.clear();
}

ScopedEndCapture::~ScopedEndCapture() {
  EndState& state = State();
  SavedEnd saved = std::move(SavedEnds().back());
  SavedEnds().pop_back();
  state.writer = std::move(saved.writer);
  state.capturing = saved.capturing;
  state.captured_report.clear();
}

}  // namespace platform
