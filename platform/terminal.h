// The real console on a POSIX terminal: raw mode entered lazily and restored on every way
// out, the TextScreen shown by sending only the cells that changed (ECMA-48/xterm
// sequences, code page 437 as UTF-8), keys through the KeyDecoder.
#pragma once

#include <memory>

#include "platform/console.h"

namespace platform {

class Terminal : public ConsoleDevice {
 public:
  struct Options {
    // Show light grey on black (the attribute of a screen nobody coloured) in the
    // terminal's own default colours. The reset tool sets no colours and uses this.
    bool default_colors = false;
  };

  // The controlling terminal on standard input and output. Without one, the program ends
  // at once with a message on standard error and a non-zero exit code. Nothing is sent to
  // the terminal until the first Present or key read, so a program that ends before
  // drawing leaves the terminal exactly as it found it.
  static std::unique_ptr<Terminal> Open(Options options);
  static std::unique_ptr<Terminal> Open() { return Open(Options{}); }

  ~Terminal() override = default;
};

}  // namespace platform
