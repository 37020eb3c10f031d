// What the program's end needs from the system's signals, one implementation per system
// (signals_posix.cpp, signals_win.cpp): holding them off while the list of pending files
// changes, removing a file from within a handler, and ending as a signal ends a process.
#pragma once

namespace platform {

// Holds every signal off until the matching ReleaseSignals; holds nest, the outermost
// release gives back the signal mask found. Windows has no signals to hold: its console's
// control handler runs on a thread of its own and only sets the break flag.
void HoldSignals() noexcept;
void ReleaseSignals() noexcept;

// Signals held off while alive.
class SignalsHeld {
 public:
  SignalsHeld() { HoldSignals(); }
  ~SignalsHeld() { ReleaseSignals(); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// Removes the file `path`, ignoring any failure. Async-signal-safe.
void RemoveFileNow(const char* path) noexcept;

// Ends the process at once, no exit handlers run, as `signal_number` ends it by default:
// the status its parent sees is that of the signal (a core dump where the signal makes
// one), even when the process had the signal blocked or handled. SIGTERM and SIGHUP end
// with 128 + their number as exit code instead, as does a signal whose default is not to
// end a process, and every signal on a system without them.
[[noreturn]] void EndAsSignal(int signal_number);

}  // namespace platform
