// The terminal on a pseudo-terminal: a real fault, and keys that arrive together drawn as
// one frame with nothing held back on the way out. (The terminal itself runs end to end in
// tmux: tests/e2e/test_terminal.py.)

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

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/program_end.h"
#include "platform/program_end_capture.h"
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
    terminal->Present(term::TextScreen());
    terminal->Flush();  // raw mode entered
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

// A child process with a pseudo-terminal of 80 x 25 as its controlling terminal and its
// standard input and output, and two pipes between it and the test: the test sends keys
// as the terminal's user would, reads everything the child writes to the terminal (so
// the child never waits for it), and the two tell each other when to go on.
class PtyChildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_name_ = ::ptsname(master_);
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
    // Kept open here so that the test can see how much input waits for the child.
    slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(::pipe(to_test_), 0);
    ASSERT_EQ(::pipe(to_child_), 0);
  }

  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    for (const int fd : {master_, slave_, to_test_[0], to_test_[1], to_child_[0], to_child_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Runs `body` in the child on the terminal; the child ends with exit code 0 after it.
  void Start(const std::function<void()>& body) {
    std::fflush(stdout);
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ != 0) return;
    ::setsid();
    const int tty = ::open(slave_name_.c_str(), O_RDWR);
    ::dup2(tty, STDIN_FILENO);
    ::dup2(tty, STDOUT_FILENO);
    body();
    ::_exit(0);
  }

  // In the child: tells the test `message`; waits for the test's word to go on.
  void Tell(std::string_view message) {
    [[maybe_unused]] const ssize_t n = ::write(to_test_[1], message.data(), message.size());
  }
  void AwaitGo() {
    char go = 0;
    if (::read(to_child_[0], &go, 1) != 1) ::_exit(80);
  }

  // In the test: reads the terminal until the child tells something; returns what it told.
  std::string AwaitChild() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      pollfd fds[2] = {{master_, POLLIN, 0}, {to_test_[0], POLLIN, 0}};
      if (::poll(fds, 2, 100) <= 0) continue;
      if ((fds[0].revents & POLLIN) != 0) ReadTerminal();
      if ((fds[1].revents & POLLIN) != 0) {
        char told[256];
        const ssize_t n = ::read(to_test_[0], told, sizeof told);
        if (n > 0) return std::string(told, static_cast<size_t>(n));
      }
    }
    ADD_FAILURE() << "the child told nothing; it wrote: " << output_;
    return "";
  }
  // Reads the terminal until `text` shows in what the child wrote from `from` on.
  bool AwaitOutput(std::string_view text, size_t from) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > limit) return false;
      pollfd in{master_, POLLIN, 0};
      if (::poll(&in, 1, 100) > 0) ReadTerminal();
    }
    return true;
  }
  // Writes `keys` to the terminal in one write and waits until all of them wait in its
  // input for the child to read; then lets the child go on.
  void SendTogether(std::string_view keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int waiting = 0;
    while (::ioctl(slave_, FIONREAD, &waiting) == 0 &&
           waiting < static_cast<int>(keys.size()) &&
           std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(waiting, static_cast<int>(keys.size())) << "bytes waiting for the child";
    ASSERT_EQ(::write(to_child_[1], "g", 1), 1);
  }
  int AwaitExit() {
    int status = 0;
    while (::waitpid(child_, &status, WNOHANG) == 0) {
      pollfd in{master_, POLLIN, 0};
      if (::poll(&in, 1, 50) > 0) ReadTerminal();
    }
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& output() const { return output_; }
  int master() const { return master_; }

 private:
  void ReadTerminal() {
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<size_t>(n));
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  int to_test_[2] = {-1, -1};
  int to_child_[2] = {-1, -1};
  pid_t child_ = -1;
  std::string output_;
};

// The write() calls this process has made, or -1 where the system does not count them.
long long WritesSoFar() {
  std::FILE* file = std::fopen("/proc/self/io", "r");
  if (file == nullptr) return -1;
  long long writes = -1;
  char name[64];
  long long value = 0;
  while (std::fscanf(file, "%63[^:]: %lld\n", name, &value) == 2) {
    if (std::string_view(name) == "syscw") writes = value;
  }
  std::fclose(file);
  return writes;
}

// Up, then Down, in the xterm form, `count` times: more bytes than one read of the
// terminal takes.
std::string UpsAndDowns(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += "\x1b[A\x1b[B";
  return keys;
}

// Keys that are all there when the program reads make one frame: the last one, drawn in
// one write once nothing more is ready, however many reads of the terminal they take.
TEST_F(PtyChildTest, KeysArrivingTogetherAreDrawnAsOneFrame) {
  constexpr int kPairs = 150;  // 1,800 bytes, 600 key codes
  Start([&] {
    const auto terminal = OpenTerminal();
    Console console(*terminal);
    console.Write("ready");
    console.Flush();  // raw mode entered, the first frame shown
    Tell("ready");
    AwaitGo();
    const long long before = WritesSoFar();
    for (int code = 1; code <= 4 * kPairs; ++code) {
      console.ReadKey();
      console.GotoXY(1, 2);
      console.Write("codes read: " + std::to_string(code));
    }
    console.GotoXY(1, 3);
    console.Write("all read");
    const long long during = WritesSoFar();
    console.ReadKey();  // nothing more is ready: the frame is drawn, then a key awaited
    const long long after = WritesSoFar();
    Tell(before < 0 ? "uncounted"
                    : std::to_string(during - before) + " " + std::to_string(after - during));
  });
  ASSERT_EQ(AwaitChild(), "ready");
  const size_t start = output().size();
  SendTogether(UpsAndDowns(kPairs));
  ASSERT_TRUE(AwaitOutput("all read", start)) << "the last frame never came: " << output();
  EXPECT_NE(output().find("600", start), std::string::npos) << "the last key's count";
  ASSERT_EQ(::write(master(), "q", 1), 1);
  const std::string writes = AwaitChild();
  EXPECT_EQ(AwaitExit(), 0);
  if (writes == "uncounted") GTEST_SKIP() << "this system does not count write() calls";
  EXPECT_EQ(writes, "0 1") << "writes while keys were ready, then at the wait";
}

// A screen held back because another key was ready is shown before every way out that
// does not wait for a key: the end of the program, the device's destruction, a tone.
struct WayOutCase {
  const char* name;
  std::function<void(std::unique_ptr<ConsoleDevice>&, std::unique_ptr<Console>&)> take;
  std::string_view after;  // what must follow the held-back screen in the output, if any
  friend void PrintTo(const WayOutCase& c, std::ostream* out) { *out << c.name; }
};

class HeldBackScreen : public PtyChildTest,
                       public ::testing::WithParamInterface<WayOutCase> {};

TEST_P(HeldBackScreen, IsShownOnTheWayOut) {
  Start([&] {
    std::unique_ptr<ConsoleDevice> terminal = OpenTerminal();
    auto console = std::make_unique<Console>(*terminal);
    console->Flush();
    Tell("ready");
    AwaitGo();
    console->ReadKey();  // 'a', with 'b' ready behind it
    console->GotoXY(10, 5);
    console->Write("held back");
    console->ReadKey();  // 'b': the screen with "held back" is not drawn
    GetParam().take(terminal, console);
    std::fflush(stdout);
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, "<gone>", 6);
    Tell("done");
  });
  ASSERT_EQ(AwaitChild(), "ready");
  const size_t start = output().size();
  SendTogether("ab");
  ASSERT_EQ(AwaitChild(), "done");
  ASSERT_TRUE(AwaitOutput("<gone>", start));
  const size_t shown = output().find("held back", start);
  ASSERT_NE(shown, std::string::npos) << "never shown: " << output().substr(start);
  const size_t after = output().find(GetParam().after, shown);
  EXPECT_LT(after, output().find("<gone>", start)) << output().substr(start);
  EXPECT_EQ(AwaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HeldBackScreen,
    ::testing::Values(
        WayOutCase{"EndProgram",
                   [](auto&, auto&) {
                     ScopedEndCapture capture;
                     try {
                       EndProgram(0);
                     } catch (const ProgramEnded&) {
                     }
                   },
                   ""},
        WayOutCase{"DeviceDestroyed",
                   [](auto& terminal, auto& console) {
                     console.reset();
                     terminal.reset();
                   },
                   ""},
        WayOutCase{"Tone", [](auto&, auto& console) { console->Tone(440, 1); }, "\a"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace platform
