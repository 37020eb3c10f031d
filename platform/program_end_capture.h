// For tests and fuzz targets: the program's end observed without exiting. While a
// ScopedEndCapture lives, every end (EndProgram, EndProgramBySignal, a run-time error, the
// break key) throws ProgramEnded after its cleanup instead of ending the process.
#pragma once

#include <string>

#include "platform/program_end.h"

namespace platform {

// Thrown at the end of an ending program while the end is captured (or by a test's own
// end hook).
struct ProgramEnded {
  int exit_code;       // EndProgramBySignal's: 128 + the signal's number
  std::string report;  // the report line shown before the end, if any
};

// While alive, EndProgram throws ProgramEnded instead of exiting, after the pending files
// are removed and the end hook has run, and the report is captured instead of printed
// (an installed report writer still shows it). Captures nest.
class ScopedEndCapture {
 public:
  ScopedEndCapture();
  ~ScopedEndCapture();
  ScopedEndCapture(const ScopedEndCapture&) = delete;
  ScopedEndCapture& operator=(const ScopedEndCapture&) = delete;
};

}  // namespace platform
