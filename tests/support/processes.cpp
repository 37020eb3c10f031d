// Processes for the tests (see processes.h).

#include "tests/support/processes.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace testing_support {

#ifdef _WIN32

// This test program again, suspended before it starts.
LiveProcess::LiveProcess() {
  // The child is this test executable with --gtest_list_tests, created suspended so it never runs.
  wchar_t self[MAX_PATH];
  if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) throw std::runtime_error("no self");
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &child)) {
    throw std::runtime_error("CreateProcess");
  }
  // The thread handle is closed at once; only the process handle is kept, for the destructor.
  CloseHandle(child.hThread);
  handle_ = child.hProcess;
  id_ = child.dwProcessId;
}

LiveProcess::~LiveProcess() {
  TerminateProcess(static_cast<HANDLE>(handle_), 0);
  // Waiting after terminating means the process is gone by the time the destructor returns.
  WaitForSingleObject(static_cast<HANDLE>(handle_), INFINITE);
  CloseHandle(static_cast<HANDLE>(handle_));
}

#else

// A child that waits for its end.
LiveProcess::LiveProcess() {
  // Flushing before fork keeps buffered output from being written by both parent and child.
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    // The child does nothing but wait for signals. The destructor's SIGKILL ends it, and waitpid
    // reaps it.
    for (;;) ::pause();
  }
  id_ = static_cast<uint32_t>(child);
}

LiveProcess::~LiveProcess() {
  ::kill(static_cast<pid_t>(id_), SIGKILL);
  ::waitpid(static_cast<pid_t>(id_), nullptr, 0);
}

#endif

}  // namespace testing_support
