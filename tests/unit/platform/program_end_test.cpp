// The run-time error report and the ways a program ends.

#include "platform/program_end_capture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gtest/gtest.h"

namespace platform {
namespace {

// The number is padded to three decimal digits and each half of the site to four uppercase hex
// digits, first value before the colon: 5 with {0x1A2B, 0x0042} gives "Runtime error 005 at
// 1A2B:0042.", and 2 with zeros gives "002 at 0000:0000.".
TEST(FormatRunTimeErrorTest, ThreeDigitNumberAndFourHexDigitsEach) {
  struct Case {
    int number;
    CheckSite site;
    const char* expected;
  };
  const Case cases[] = {
      {5, {0x1A2B, 0x0042}, "Runtime error 005 at 1A2B:0042."},
      {2, {0x0000, 0x0000}, "Runtime error 002 at 0000:0000."},
      {101, {0xFFFF, 0xABCD}, "Runtime error 101 at FFFF:ABCD."},
      {162, {0x00F0, 0x0F00}, "Runtime error 162 at 00F0:0F00."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRunTimeError(c.number, c.site), c.expected) << c.number;
  }
}

TEST(CheckSiteTest, OffsetIsTheLineAndSegmentTheFile) {
  // first_line names the line of the first Here() call, so the two calls must stay on adjacent
  // lines; the test expects their offsets to differ by exactly one.
  const int first_line = __LINE__ + 1;
  const CheckSite first = CheckSite::Here();
  const CheckSite second = CheckSite::Here();
  EXPECT_EQ(first.offset, first_line);
  EXPECT_EQ(second.offset, first_line + 1);
  EXPECT_EQ(first.segment, second.segment);
}

TEST(CheckSiteTest, DefaultArgumentNamesTheCaller) {
  // A default argument is evaluated at the call site, so the offset is the line of callee(), which
  // the check on the following line reads as __LINE__ - 1.
  auto callee = [](CheckSite site = CheckSite::Here()) { return site; };
  const CheckSite site = callee();
  EXPECT_EQ(site.offset, __LINE__ - 1);
}

TEST(EndCaptureTest, RunTimeErrorThrowsWithReportAndRemovesPendingFiles) {
  char path[] = "/tmp/pelmora-pending-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // Registered before the capture starts, so the ending below is expected to delete it.
  RegisterPendingFile(path);

  int hook_code = -1;
  // With the capture in scope RunTimeError throws instead of exiting, yet the hook is still
  // expected to see 101.
  SetEndHook([&hook_code](int code) { hook_code = code; });
  {
    ScopedEndCapture capture;
    try {
      RunTimeError(101, CheckSite{0x1234, 0x0056});
      FAIL() << "RunTimeError returned";
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.exit_code, 101);
      EXPECT_EQ(ended.report, "Runtime error 101 at 1234:0056.");
    }
  }
  // The hook captures a local, so it is removed before the test returns.
  SetEndHook(nullptr);
  EXPECT_EQ(hook_code, 101);
  EXPECT_NE(::access(path, F_OK), 0) << "pending file left behind";
}

TEST(EndCaptureTest, UnregisteredFileStays) {
  char path[] = "/tmp/pelmora-pending-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  RegisterPendingFile(path);
  // Unregistering takes the path off the pending list, so EndProgram leaves it and the test
  // deletes it itself.
  UnregisterPendingFile(path);
  ScopedEndCapture capture;
  EXPECT_THROW(EndProgram(255), ProgramEnded);
  EXPECT_EQ(::access(path, F_OK), 0);
  ::unlink(path);
}

TEST(EndCaptureTest, InstalledWriterStillSeesTheReport) {
  ScopedEndCapture capture;
  std::string shown;
  // Installed inside a capture; it captures a local, so it is reset to nullptr before the check.
  SetReportWriter([&shown](std::string_view line) { shown = line; });
  EXPECT_THROW(ReportAndEnd("^C", 255), ProgramEnded);
  SetReportWriter(nullptr);
  EXPECT_EQ(shown, "^C");
}

TEST(EndHookTest, HookThatThrowsStaysInstalledForTheNextEnd) {
  int calls = 0;
  // A hook that throws must not be dropped: both EndProgram calls reach it, making calls 2.
  SetEndHook([&calls](int code) {
    ++calls;
    throw ProgramEnded{code, ""};
  });
  EXPECT_THROW(EndProgram(3), ProgramEnded);
  EXPECT_THROW(EndProgram(4), ProgramEnded);
  SetEndHook(nullptr);
  EXPECT_EQ(calls, 2);
}

// The real way out: the report and a line end on standard output, the number as exit code,
// pending files gone.
TEST(RunTimeErrorTest, RealProcessPrintsReportAndExitsWithNumber) {
  char path[] = "/tmp/pelmora-pending-XXXXXX";
  const int temp = ::mkstemp(path);
  ASSERT_GE(temp, 0);
  ::close(temp);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // Flushed before fork so buffered output is not written twice, once by each process.
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    // The child runs without a capture, so RunTimeError really exits with 150 and writes the
    // report to the pipe now on its standard output.
    RegisterPendingFile(path);
    RunTimeError(150, CheckSite{0xBEEF, 0x0007});
  }
  ::close(pipe_fds[1]);
  std::string output;
  char buffer[256];
  ssize_t n;
  // EOF comes only when the child exits, because the parent has closed its own write end.
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 150);
  EXPECT_EQ(output, "Runtime error 150 at BEEF:0007.\n");
  EXPECT_NE(::access(path, F_OK), 0) << "pending file left behind";
  ::unlink(path);
}

// Ended by a signal: pending files gone, then the signal's own end, even
// for a signal the process had blocked or handled (as the signal handlers of a terminal do).
TEST(EndProgramBySignalTest, RemovesPendingFilesThenEndsAsTheSignal) {
  char path[] = "/tmp/pelmora-pending-XXXXXX";
  const int temp = ::mkstemp(path);
  ASSERT_GE(temp, 0);
  ::close(temp);
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A no-op handler plus a blocked signal would normally keep SIGUSR1 from killing the child;
    // EndProgramBySignal must still end it by that signal.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    ::sigaction(SIGUSR1, &action, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    RegisterPendingFile(path);
    EndProgramBySignal(SIGUSR1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGUSR1);
  EXPECT_NE(::access(path, F_OK), 0) << "pending file left behind";
  ::unlink(path);
}

TEST(BreakFlagTest, SetBySignalHandlerAndCleared) {
  // Cleared first so a flag left by another test cannot pass the check.
  ClearBreak();
  struct sigaction action {};
  // raise returns only after the handler has run, so the flag is set before the old handler is
  // restored.
  action.sa_handler = [](int) { RequestBreak(); };
  struct sigaction old {};
  ASSERT_EQ(::sigaction(SIGINT, &action, &old), 0);
  ::raise(SIGINT);
  ::sigaction(SIGINT, &old, nullptr);
  EXPECT_TRUE(BreakRequested());
  ClearBreak();
  EXPECT_FALSE(BreakRequested());
}

}  // namespace
}  // namespace platform
