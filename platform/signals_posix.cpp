// The program end's signals on a POSIX system: the signal mask, unlink and raise.

#include "platform/signals.h"

#include <unistd.h>

#include <csignal>

namespace platform {
namespace {

int hold_depth = 0;
sigset_t mask_before_hold;

}  // namespace

void HoldSignals() noexcept {
  if (hold_depth++ > 0) return;
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &mask_before_hold);
}

void ReleaseSignals() noexcept {
  if (--hold_depth > 0) return;
  ::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

void RemoveFileNow(const char* path) noexcept { ::unlink(path); }

void EndAsSignal(int signal_number) {
  // No exit handlers run, as when the signal itself ends a process: after a hang-up they
  // could meet a terminal that is gone (a leak checker at exit even waits for ever on a
  // process group that the hang-up continues).
  if (signal_number == SIGTERM || signal_number == SIGHUP) ::_exit(128 + signal_number);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
  // A signal whose default is not to end the program: end as a shell reports the signal.
  ::_exit(128 + signal_number);
}

}  // namespace platform
