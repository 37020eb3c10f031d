// How a program ends before its normal end: the run-time error report, the break key,
// a fatal signal. Everything funnels through EndProgram so that pending temporary files
// are removed and the terminal is restored on every way out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A stable identification of one check in the program, shown as "SSSS:OOOO" in the
// run-time error report: the segment is a hash of the source file's name, the offset its
// line. Pass CheckSite::Here() as a default argument to get the caller's site.
struct CheckSite {
  uint16_t segment = 0;
  uint16_t offset = 0;
  // Cheap enough to run on every line written: the file name's hash is remembered.
  // The compilers' builtins rather than std::source_location, which clang 14 cannot
  // compile with libstdc++ 12; as default arguments they name the caller's file and line.
  static CheckSite Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());
};

// "Runtime error 005 at 1A2B:0042." (no line end).
std::string FormatRunTimeError(int number, CheckSite site);

// Shows a report line where the user sees it. The default writes it and a line end to
// standard output; a running console installs one that writes at its cursor.
using ReportWriter = std::function<void(std::string_view line)>;
void SetReportWriter(ReportWriter writer);

// Runs just before the process exits (the terminal installs one that restores it). A hook
// that throws is put back for the next end.
using EndHook = std::function<void(int exit_code)>;
void SetEndHook(EndHook hook);

// Temporary files that must vanish if the program ends before they are committed.
// Signals are held off while the list changes, so that a signal handler may walk it.
void RegisterPendingFile(const std::string& path);
void UnregisterPendingFile(const std::string& path);
// Removes the pending files at once. Async-signal-safe: for a handler of a signal that
// cannot wait for the program to act on it (a fault).
void RemovePendingFilesNow() noexcept;

// Removes pending files, runs the end hook, and exits with `exit_code`.
[[noreturn]] void EndProgram(int exit_code);

// The same, but no exit handlers run and the program ends as `signal_number` ends it by
// default (the status its parent sees is that of the signal; a core dump where the signal
// makes one), except SIGTERM and SIGHUP, which end with 128 + their number as exit code,
// as they always did.
[[noreturn]] void EndProgramBySignal(int signal_number);

// Shows `report` through the report writer, then EndProgram(exit_code).
[[noreturn]] void ReportAndEnd(std::string_view report, int exit_code);

// The I/O failure report: FormatRunTimeError, then ReportAndEnd with `number` as exit code.
[[noreturn]] void RunTimeError(int number, CheckSite site);

// The break key (Ctrl+C). The signal handler only sets the flag; the console acts on it at
// the next key read or console write.
void RequestBreak() noexcept;  // async-signal-safe
bool BreakRequested() noexcept;
void ClearBreak() noexcept;

}  // namespace platform
