// A real fault on a pseudo-terminal. (The terminal itself runs end to end in tmux:
// tests/e2e/test_terminal.py.)

#include "platform/terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/program_end.h"
#include "term/text_screen.h"

namespace platform {
namespace {

// A real fault (not a signal sent from outside) in the middle of a save: the pending
// temporary file goes and the terminal gets its settings back from the fault's handler,
// and the program then dies of the fault itself.
TEST(TerminalFaultTest, RealFaultRestoresTheTerminalAndRemovesThePendingFile) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave_name = ::ptsname(master);
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);
  const int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  char path[] = "/tmp/pelmora-pending-XXXXXX";
  const int temp = ::mkstemp(path);
  ASSERT_GE(temp, 0);
  ::close(temp);

  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();
    const int tty = ::open(slave_name.c_str(), O_RDWR);
    ::dup2(tty, STDIN_FILENO);
    ::dup2(tty, STDOUT_FILENO);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const auto terminal = OpenTerminal();
    terminal->Present(term::TextScreen());  // raw mode entered
    termios raw{};
    ::tcgetattr(STDIN_FILENO, &raw);
    if ((raw.c_lflag & ICANON) != 0) ::_exit(90);
    RegisterPendingFile(path);
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
    ::_exit(91);
  }
  // Read what the child writes, so that it never waits for the pseudo-terminal.
  char buffer[4096];
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    pollfd in{master, POLLIN, 0};
    if (::poll(&in, 1, 50) > 0) [[maybe_unused]] ssize_t n = ::read(master, buffer, sizeof buffer);
  }
  ASSERT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 90 || WEXITSTATUS(status) == 91))
      << "90: raw mode not entered; 91: no fault";
  // A sanitizer that had the signal before reports the fault and exits instead.
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) ||
              (WIFEXITED(status) && WEXITSTATUS(status) != 0));
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_NE(::access(path, F_OK), 0) << "pending file left behind";
  ::unlink(path);
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace platform
