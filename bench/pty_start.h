// Starting a program for a benchmark as a terminal starts it: on a new pseudo-terminal of
// 80 x 25 that is its controlling terminal, with a fixed environment (TERM
// xterm-256color, UTF-8 locale), so that every benchmark times the same start.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace bench {

struct Started {
  pid_t pid = -1;
  int master = -1;         // this side of the pseudo-terminal
  const char* error = nullptr;  // set when nothing was started
};

// Starts `argv` in `folder`. `traced`: the program stops at its first instruction, traced
// by this process (ptrace).
inline Started StartOnTerminal(const std::vector<std::string>& argv, const std::string& folder,
                               bool traced = false) {
  Started started;
  started.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (started.master < 0 || ::grantpt(started.master) != 0 || ::unlockpt(started.master) != 0) {
    started.error = "no pseudo-terminal";
    return started;
  }
  const std::string slave = ::ptsname(started.master);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const char* env[] = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                       "PATH=/usr/bin:/bin", nullptr};
  started.pid = ::fork();
  if (started.pid < 0) {
    started.error = "fork failed";
    return started;
  }
  if (started.pid == 0) {
    ::setsid();
    const int fd = ::open(slave.c_str(), O_RDWR);
    if (fd < 0) ::_exit(126);
    const winsize size = {25, 80, 0, 0};
    ::ioctl(fd, TIOCSWINSZ, &size);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    if (fd > 2) ::close(fd);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
    ::execve(args[0], args.data(), const_cast<char**>(env));
    ::_exit(127);
  }
  return started;
}

}  // namespace bench
