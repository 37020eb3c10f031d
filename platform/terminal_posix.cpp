// The terminal on a POSIX system: raw mode entered lazily and restored on every way out,
// the TextScreen shown once per batch of input by sending only the cells that changed
// (ECMA-48/xterm sequences, code page 437 as UTF-8) in one write, keys through the
// KeyDecoder, and the signals that break, suspend, resize or end the program.

#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/program_end.h"
#include "platform/signals.h"
#include "term/key_decoder.h"
#include "term/renderer.h"
#include "term/terminal_family.h"
#include "term/terminal_modes.h"
#include "term/text_screen.h"

namespace platform {
namespace {

// Set by the signal handlers, acted on by the terminal at its next update or key read.
volatile std::sig_atomic_t ending_signal = 0;
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t resized = 0;
// The write end of the pipe that wakes a waiting key read when a signal comes.
volatile std::sig_atomic_t wake_write = -1;

constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGINT:
      RequestBreak();
      break;
    case SIGTERM:
    case SIGHUP:
      ending_signal = signal_number;
      break;
    case SIGTSTP:
      stop_requested = 1;
      break;
    case SIGCONT:
      continued = 1;
      break;
    case SIGWINCH:
      resized = 1;
      break;
    default:
      break;
  }
  if (wake_write >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_write, &byte, 1);
  }
  errno = saved_errno;
}

// What each watched signal did before the terminal took it, given back at the end.
struct sigaction previous_actions[std::size(kWatchedSignals)];

struct sigaction HandlerAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted file writes go on; poll and nanosleep return EINTR regardless.
  action.sa_flags = SA_RESTART;
  return action;
}

void Handle(int signal_number, void (*handler)(int)) {
  const struct sigaction action = HandlerAction(handler);
  ::sigaction(signal_number, &action, nullptr);
}

// Gives `signal_number` `action`, keeping the action it had in `previous`, in one call; a
// signal ignored from the start (a program started with nohup keeps ignoring SIGHUP; one
// started in the background of a script, SIGINT) gets its SIG_IGN back. True when the
// signal is now taken. Called with every signal held (SignalsHeld), so that no signal meets
// `action` in between: a held one that was ignored is discarded as SIG_IGN comes back.
bool TakeAction(int signal_number, const struct sigaction& action, struct sigaction* previous) {
  if (::sigaction(signal_number, &action, previous) != 0) return false;
  if (previous->sa_handler != SIG_IGN) return true;
  if (action.sa_handler != SIG_IGN) ::sigaction(signal_number, previous, nullptr);
  return false;
}

// Takes the watched signals, except those ignored from the start.
void TakeSignals() {
  const struct sigaction action = HandlerAction(OnSignal);
  for (size_t i = 0; i < std::size(kWatchedSignals); ++i) {
    TakeAction(kWatchedSignals[i], action, &previous_actions[i]);
  }
}

void GiveBackSignals() {
  for (size_t i = 0; i < std::size(kWatchedSignals); ++i) {
    ::sigaction(kWatchedSignals[i], &previous_actions[i], nullptr);
  }
}

// ---- Every other signal that ends a process by default ends the program the same way:
// the terminal restored and pending temporary files removed first, then the end that the
// signal itself would have made (its status, a core where it dumps one).

// Acted on at the next key read or screen update, like SIGTERM.
constexpr int kEndingSignals[] = {
    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults cannot wait: the faulting instruction would run again. Their handler restores
// what it can at once, with async-signal-safe calls only, and gives the signal back.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};
// A write to a closed pipe is an ordinary failed write (EPIPE), never an end.
constexpr int kIgnoredSignals[] = {SIGPIPE};

struct sigaction taken_actions[NSIG];
bool taken[NSIG];

// The settings to put back from a fault handler, valid while fault_restore_raw is set,
// and the bytes to send first (every mode off, colours reset, cursor shown), made before
// any fault can come.
termios fault_restore_settings;
volatile std::sig_atomic_t fault_restore_raw = 0;
char fault_leave_bytes[128];
size_t fault_leave_size = 0;

void PrepareFaultLeave() {
  // Popping keyboard flags that were never pushed is harmless; not popping pushed ones
  // would leave the keyboard changed.
  const std::string leave = term::ModesOff(/*keyboard_pushed=*/true) + "\x1b[0m\x1b[?25h\r\n";
  fault_leave_size = std::min(leave.size(), sizeof fault_leave_bytes);
  std::copy_n(leave.data(), fault_leave_size, fault_leave_bytes);
}

void WakeKeyRead() {
  if (wake_write >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_write, &byte, 1);
  }
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (ending_signal == 0) ending_signal = signal_number;
  WakeKeyRead();
  errno = saved_errno;
}

void OnFault(int signal_number, siginfo_t* info, void* /*context*/) {
  RemovePendingFilesNow();
  if (fault_restore_raw != 0) {
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDOUT_FILENO, fault_leave_bytes, fault_leave_size);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &fault_restore_settings);
    fault_restore_raw = 0;
  }
  // Whoever had the signal before (the system's default, a sanitizer) gets it. A fault of
  // the instruction itself happens again as this handler returns, with its own details
  // for that handler; any other (sent by kill or abort, a trap, a refused system call,
  // which would not happen again) is raised anew and delivered as this handler returns.
  ::sigaction(signal_number, &taken_actions[signal_number], nullptr);
  const bool happens_again =
      info != nullptr && info->si_code > 0 &&
      (signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE ||
       signal_number == SIGILL);
  if (!happens_again) ::raise(signal_number);
}

// Takes `signal_number` for `handler` (or `fault_handler`, given the signal's details),
// unless it is ignored from the start (nohup, a parent's choice): then it stays ignored.
// With every signal held (see TakeAction).
void TakeOne(int signal_number, void (*handler)(int),
             void (*fault_handler)(int, siginfo_t*, void*) = nullptr) {
  if (signal_number <= 0 || signal_number >= NSIG) return;
  struct sigaction action {};
  if (fault_handler != nullptr) {
    action.sa_sigaction = fault_handler;
    action.sa_flags = SA_SIGINFO;
  } else {
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
  }
  sigemptyset(&action.sa_mask);
  taken[signal_number] = TakeAction(signal_number, action, &taken_actions[signal_number]);
}

void TakeEndingSignals() {
  PrepareFaultLeave();
  for (const int signal_number : kEndingSignals) TakeOne(signal_number, OnEndingSignal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    TakeOne(signal_number, OnEndingSignal);
  }
#endif
  for (const int signal_number : kFaultSignals) TakeOne(signal_number, nullptr, OnFault);
  for (const int signal_number : kIgnoredSignals) TakeOne(signal_number, SIG_IGN);
}

void GiveBackEndingSignals() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!taken[signal_number]) continue;
    ::sigaction(signal_number, &taken_actions[signal_number], nullptr);
    taken[signal_number] = false;
  }
}

// The pipe that wakes a waiting key read, both ends non-blocking and closed on exec: in
// one call where the system has pipe2.
bool OpenWakePipe(int fds[2]) {
#if defined(__APPLE__)
  if (::pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[i], F_SETFL, ::fcntl(fds[i], F_GETFL) | O_NONBLOCK);
  }
  return true;
#else
  return ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
#endif
}

const char* ProgramName() {
#if defined(__APPLE__) || defined(__FreeBSD__)
  const char* name = ::getprogname();
#else
  const char* name = program_invocation_short_name;
#endif
  return name != nullptr && *name != '\0' ? name : "This program";
}

std::string GetEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The controlling terminal, raw while the program draws on it (see OpenTerminal).
class PosixTerminal final : public ConsoleDevice {
 public:
  // Arms the break key (SIGINT sets the break flag) and watches SIGTERM, SIGHUP, SIGTSTP,
  // SIGCONT and SIGWINCH, and every other signal that ends a process by default (see
  // ReadKeyCode); SIGPIPE is ignored. Installs an end hook that restores the terminal.
  explicit PosixTerminal(const TerminalOptions& options);
  // Restores the terminal (see Restore) and gives back the signals and the end hook.
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  // Holds `screen` back until the input has nothing more ready (see ReadKeyCode), Flush,
  // or a way out; then shows it in one write, entering raw mode first if need be. On a
  // terminal smaller than 80 x 25 a notice of the sizes is shown instead, until it is
  // resized.
  void Present(const term::TextScreen& screen) override;
  void Flush() override;
  // The next key code: one the decoder holds, else one from the bytes the terminal has
  // ready; only when there are none does it show the screen held back (the first screen
  // at once), then wait. Keys wait while the terminal is too small. Returns 0 at once when
  // a break is pending (Ctrl+C): the console acts on it (CheckBreak) right after the read,
  // before using the code. SIGTERM and SIGHUP end the program here (and in Flush) with
  // 128 + the signal's number; every other ending signal (SIGQUIT, SIGUSR1, SIGALRM,
  // real-time signals, ...) ends it here as that signal does, after the same restore and
  // cleanup; a fault (SIGSEGV, SIGABRT, ...) cannot wait and restores the terminal
  // settings at once from its handler. Ctrl+Z suspends with the terminal restored, and a
  // continue enters raw mode again and repaints everything (after a stop from outside,
  // the mouse mode and the title are given again too); a resize repaints.
  uint8_t ReadKeyCode() override;
  // The terminal bell, then the full wait (a terminal has no tone of its own).
  void Tone(int hz, int ms) override;
  term::MouseEvent LastMouseEvent() const override;
  bool PasteNext() const override { return decoder_.PasteNext(); }
  std::string LastPaste() const override { return decoder_.LastPaste(); }

 private:
  // Hands the terminal back: the screen held back shown, modes off, colours reset, cursor
  // shown where `exit` says (at the console's cursor, or below the screen), a line end when
  // that is not the start of a line (so the shell's prompt starts on a fresh line),
  // terminal settings exactly as they were, all in one write. Idempotent; does nothing if
  // raw mode was never entered.
  void Restore(term::Renderer::Exit exit = term::Renderer::Exit::kAtCursor);
  void EnterRawMode();
  // The terminal answered the keyboard protocol's query: its flags are pushed.
  void KeyboardProtocolAnswered();
  void ReadTerminalSize();
  void HandleSignals();
  void Suspend();
  void RepaintLast();
  // Shows the screen held back, if any, in one write (after acting on the signals).
  void ShowHeldBack();
  // All of `bytes` to the terminal; false once it takes no more (then it is gone_), or
  // when a terminal that does not take them (stalled: its reader stopped reading) is left
  // because an ending signal or the break came (then it is stalled_).
  bool WriteOut(std::string_view bytes);
  // Waits until the terminal takes output. Without stalled_, as long as it takes, unless
  // an ending signal or the break comes; with stalled_, a second at most. False: give up.
  bool WaitWritable();
  // WriteOut, ending the program as on a hang-up when the terminal is gone.
  void Write(std::string_view bytes);
  [[noreturn]] void EndBySignal(int signal_number);

  term::Renderer renderer_;
  term::KeyDecoder decoder_;
  std::optional<term::TextScreen> last_screen_;  // the screen last presented
  bool held_back_ = false;  // last_screen_ is not shown yet
  std::chrono::steady_clock::time_point last_byte_time_;
  termios saved_{};         // as found, put back on every way out
  termios raw_settings_{};  // as set on entering raw mode
  bool raw_ = false;
  bool gone_ = false;
  bool stalled_ = false;
  // The keyboard protocol: asked about once, with the first paint; pushed while raw once
  // the terminal has answered.
  bool keyboard_queried_ = false;
  bool keyboard_answered_ = false;
  bool keyboard_pushed_ = false;
  bool titled_ = false;  // the window title is set (xterm-like terminals only)
  std::string title_;    // the window title while raw
  int wake_read_ = -1;
};

PosixTerminal::PosixTerminal(const TerminalOptions& options)
    : renderer_(term::RenderOptions{
          options.depth.value_or(term::ColorDepthFor(GetEnv("TERM"), GetEnv("COLORTERM"))),
          options.default_colors, ProgramName()}),
      titled_(term::XtermFamily(GetEnv("TERM"), GetEnv("COLORTERM"))),
      title_(options.title.empty() ? std::string(ProgramName()) : options.title) {
  int fds[2];
  if (OpenWakePipe(fds)) {
    wake_read_ = fds[0];
    wake_write = fds[1];
  }
  ending_signal = 0;
  stop_requested = 0;
  continued = 0;
  resized = 0;
  {
    // One call a signal: each is set and its old action read at once (TakeAction).
    SignalsHeld held;
    TakeSignals();
    TakeEndingSignals();
  }
  SetEndHook([this](int /*exit_code*/) { Restore(); });
}

PosixTerminal::~PosixTerminal() {
  Restore();
  SetEndHook(nullptr);
  GiveBackSignals();
  GiveBackEndingSignals();
  if (wake_read_ >= 0) {
    const int write_end = wake_write;
    wake_write = -1;
    ::close(write_end);
    ::close(wake_read_);
  }
}

void PosixTerminal::EnterRawMode() {
  if (raw_) return;
  if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios raw = saved_;
  // No echo, no line editing, no literal-next or discard keys; ISIG stays, so Ctrl+C is
  // SIGINT (the break key) and Ctrl+Z suspends. Ctrl+\ is a key here, not SIGQUIT: a quit
  // would leave the terminal raw.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  raw_settings_ = raw;
  raw_ = true;
  fault_restore_settings = saved_;
  fault_restore_raw = 1;
  ReadTerminalSize();
  // Nothing waits for the keyboard protocol's answer: it is read with the keys.
  WriteOut(term::ModesOn(titled_ ? title_ : "", !keyboard_queried_, keyboard_answered_));
  keyboard_queried_ = true;
  keyboard_pushed_ = keyboard_answered_;
}

void PosixTerminal::KeyboardProtocolAnswered() {
  keyboard_answered_ = true;
  if (raw_ && !keyboard_pushed_) keyboard_pushed_ = WriteOut(term::KeyboardFlagsPush());
}

void PosixTerminal::ReadTerminalSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    renderer_.SetTerminalSize(size.ws_col, size.ws_row);
  }
}

void PosixTerminal::Restore(term::Renderer::Exit exit) {
  if (!raw_) return;
  std::string out;
  if (held_back_) renderer_.Update(*last_screen_, out);
  held_back_ = false;
  out += term::ModesOff(keyboard_pushed_, titled_);
  keyboard_pushed_ = false;
  if (renderer_.Leave(exit, out)) out += "\r\n";
  WriteOut(out);  // a failure here changes nothing: the settings go back regardless
  fault_restore_raw = 0;
  // Raw mode changes no output flags, so the settings need not wait for the output to
  // drain; a stalled terminal would never drain.
  ::tcsetattr(STDIN_FILENO, stalled_ ? TCSANOW : TCSADRAIN, &saved_);
  raw_ = false;
}

bool PosixTerminal::WaitWritable() {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(1);
  for (;;) {
    int timeout_ms = -1;
    if (stalled_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      timeout_ms = static_cast<int>(left.count());
    }
    pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {wake_read_, POLLIN, 0}};
    const int count = ::poll(fds, wake_read_ >= 0 ? 2 : 1, timeout_ms);
    if (count > 0 && fds[0].revents != 0) return true;  // writable, or an error to see
    if ((fds[1].revents & POLLIN) != 0) {
      char drain[64];
      while (::read(wake_read_, drain, sizeof drain) > 0) {
      }
    }
    if (!stalled_ && (ending_signal != 0 || BreakRequested())) {
      stalled_ = true;
      return false;
    }
    if (count == 0) return false;  // the second is up
  }
}

bool PosixTerminal::WriteOut(std::string_view bytes) {
  if (gone_) return false;
  while (!bytes.empty()) {
    if (!WaitWritable()) return false;
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};  // someone made the terminal non-blocking
      ::poll(&out, 1, 1000);
    } else if (errno != EINTR) {
      gone_ = true;
      return false;
    }
  }
  return true;
}

void PosixTerminal::Write(std::string_view bytes) {
  if (WriteOut(bytes)) return;
  // A terminal that takes no more output is gone: the program ends as on a hang-up. One
  // that stalled is left as soon as a signal ends the program; after the break, the
  // console's own ^C and end follow (each write then waits a second at most).
  if (gone_) EndBySignal(SIGHUP);
  if (ending_signal != 0) EndBySignal(ending_signal);
}

void PosixTerminal::Present(const term::TextScreen& screen) {
  last_screen_ = screen;
  held_back_ = true;
}

void PosixTerminal::Flush() { ShowHeldBack(); }

void PosixTerminal::ShowHeldBack() {
  if (!held_back_) return;
  HandleSignals();
  EnterRawMode();
  if (!held_back_) return;  // a repaint after a resize or a continue showed it
  held_back_ = false;
  std::string out;
  renderer_.Update(*last_screen_, out);
  Write(out);
}

void PosixTerminal::RepaintLast() {
  ReadTerminalSize();
  renderer_.Invalidate();
  if (!last_screen_) return;
  held_back_ = false;
  std::string out;
  renderer_.Update(*last_screen_, out);
  Write(out);
}

void PosixTerminal::EndBySignal(int signal_number) {
  // A program ended from outside leaves its picture whole, the prompt below it.
  Restore(term::Renderer::Exit::kBelowScreen);
  EndProgramBySignal(signal_number);
}

void PosixTerminal::Suspend() {
  Restore(term::Renderer::Exit::kBelowScreen);
  Handle(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);  // stops here until a continue
  Handle(SIGTSTP, OnSignal);
  continued = 1;
}

void PosixTerminal::HandleSignals() {
  if (ending_signal != 0) EndBySignal(ending_signal);
  if (stop_requested != 0) {
    stop_requested = 0;
    if (raw_) Suspend();
  }
  if (continued != 0 || resized != 0) {
    const bool was_continued = continued != 0;
    continued = 0;
    resized = 0;
    if (was_continued && raw_) {
      // Stopped from outside: whoever ran meanwhile may have changed the settings, the
      // mouse mode and the title.
      ::tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings_);
      WriteOut(term::ModesAgain(titled_ ? title_ : ""));
    } else if (was_continued && last_screen_) {
      EnterRawMode();  // after our own suspension, which restored the terminal
    }
    if (raw_) RepaintLast();
  }
}

uint8_t PosixTerminal::ReadKeyCode() {
  EnterRawMode();
  // The first screen follows the modes at once, before any input is looked at: nothing
  // waits for the terminal's answer to the keyboard protocol's query, nor for keys typed
  // ahead.
  if (!renderer_.Shown()) ShowHeldBack();
  using Clock = std::chrono::steady_clock;
  for (;;) {
    HandleSignals();
    if (BreakRequested()) return 0;
    const bool keys_wait = renderer_.TooSmall();
    if (!keys_wait && decoder_.HasCode()) return decoder_.NextCode();

    int timeout_ms = -1;
    if (!keys_wait && decoder_.Waiting()) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                              Clock::now() - last_byte_time_)
                              .count();
      const int settles = decoder_.SettlesAfterMs();
      if (waited >= settles) {
        decoder_.Elapsed(static_cast<int>(std::min<int64_t>(waited, 1 << 30)));
        continue;
      }
      timeout_ms = settles - static_cast<int>(waited);
    }

    // The screen held back is shown only when nothing more is ready to be read: keys that
    // arrive together are all handled first, and only their last frame is drawn.
    pollfd fds[2] = {{wake_read_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int count = ::poll(fds, keys_wait ? 1 : 2, held_back_ ? 0 : timeout_ms);
    if (count == 0 && held_back_) {
      ShowHeldBack();
      continue;
    }
    if (count < 0) continue;  // EINTR: the signal flags are looked at first
    if ((fds[0].revents & POLLIN) != 0) {
      char drain[64];
      while (::read(wake_read_, drain, sizeof drain) > 0) {
      }
    }
    if (!keys_wait && fds[1].revents != 0) {
      uint8_t bytes[256];
      const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
      if (got > 0) {
        // The decoder learns of the pause before these bytes: an Enter typed after a
        // pause is never taken for the LF of an earlier CR LF, and a sequence split by a
        // slow link counts its pauses.
        const auto now = Clock::now();
        const auto pause =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - last_byte_time_);
        decoder_.Elapsed(static_cast<int>(std::min<int64_t>(pause.count(), 1 << 30)));
        for (ssize_t i = 0; i < got; ++i) decoder_.Add(bytes[i]);
        last_byte_time_ = now;
        if (decoder_.TakeBreak()) RequestBreak();
        if (decoder_.TakeSuspend()) stop_requested = 1;
        if (decoder_.TakeKeyboardProtocolAnswer()) KeyboardProtocolAnswered();
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        EndBySignal(SIGHUP);  // the terminal is gone
      }
    }
  }
}

term::MouseEvent PosixTerminal::LastMouseEvent() const { return decoder_.LastMouseEvent(); }

void PosixTerminal::Tone(int /*hz*/, int ms) {
  Write("\a");
  timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  timespec left{};
  // A break or an ending signal cuts the wait short: the next read or update acts on it.
  while (::nanosleep(&wait, &left) != 0 && errno == EINTR && ending_signal == 0 &&
         !BreakRequested()) {
    wait = left;
  }
}

}  // namespace

std::unique_ptr<ConsoleDevice> OpenTerminal(const TerminalOptions& options) {
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr,
                 "%s: standard input and output must be a terminal: it draws a full "
                 "screen and reads single keys.\n",
                 ProgramName());
    EndProgram(kNoTerminalExitCode);
  }
  return std::make_unique<PosixTerminal>(options);
}

}  // namespace platform
