// What a burst of keys costs on the terminal: pelmora on a new pseudo-terminal (80 x 25)
// at its main menu, then 1,000 Down presses written in one write; once its output has
// fallen quiet, the bytes it wrote, its write() and read() calls (from /proc/<pid>/io).
// Then 10,000 Down presses written as fast as the terminal takes them (the program reads
// them 256 bytes at a time, about 120 reads), counted the same way. The menu has nine
// entries, so the last screen differs from the first by one highlight move: a program that
// draws a frame per batch of input writes about that much; one that draws every key's
// frame writes every intermediate highlight.
//
// Usage: burst_bench [pelmora ...]
//        (default: the pelmora of this build; several programs are measured in turn, e.g.
//        an older build beside this one)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/pty_start.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string scratch_folder;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "burst_bench: %s\n", message.c_str());
  if (!scratch_folder.empty()) {
    ::unlink((scratch_folder + "/pelmora.val").c_str());
    ::rmdir(scratch_folder.c_str());
  }
  std::exit(1);
}

using bench::Started;

// Starts `program` in `folder` on its own pseudo-terminal (bench/pty_start.h), read
// without waiting.
Started Start(const std::string& program, const std::string& folder) {
  const Started started = bench::StartOnTerminal({program}, folder);
  if (started.error != nullptr) Fail(started.error);
  ::fcntl(started.master, F_SETFL, ::fcntl(started.master, F_GETFL) | O_NONBLOCK);
  return started;
}

void Stop(Started& started) {
  ::kill(started.pid, SIGKILL);
  int status = 0;
  ::waitpid(started.pid, &status, 0);
  ::close(started.master);
}

// The program's system-call figures.
struct Io {
  long long written = 0;  // wchar: bytes passed to write()
  long long writes = 0;   // syscw
  long long reads = 0;    // syscr
};

Io ReadIo(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/io";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) Fail("cannot read " + path);
  Io io;
  char name[64];
  long long value = 0;
  while (std::fscanf(file, "%63[^:]: %lld\n", name, &value) == 2) {
    if (std::strcmp(name, "wchar") == 0) io.written = value;
    if (std::strcmp(name, "syscw") == 0) io.writes = value;
    if (std::strcmp(name, "syscr") == 0) io.reads = value;
  }
  std::fclose(file);
  return io;
}

// Writes all of `keys` to the terminal as fast as it takes them, reading what the program
// writes meanwhile (so that neither side waits for the other), then reads on until nothing
// has come for `quiet`. Returns what the program wrote. Gives up after 60 s.
std::string Exchange(int master, const std::string& keys, std::chrono::milliseconds quiet) {
  std::string got;
  size_t sent = 0;
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
  char buffer[65536];
  for (;;) {
    if (Clock::now() > limit) Fail("the program never fell quiet");
    const bool sending = sent < keys.size();
    pollfd p = {master, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    const int ready = ::poll(&p, 1, sending ? 1000 : static_cast<int>(quiet.count()));
    if (ready == 0 && !sending) return got;
    if (ready <= 0) continue;
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == POLLHUP ||
        (p.revents & POLLERR) != 0) {
      Fail("the program ended");
    }
    if ((p.revents & POLLIN) != 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) Fail("the program ended");
    }
    if (sending && (p.revents & POLLOUT) != 0) {
      const ssize_t n = ::write(master, keys.data() + sent, keys.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
    }
  }
}

std::string Downs(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += "\x1b[B";
  return keys;
}

void Report(const char* what, const Io& before, const Io& after, size_t received) {
  std::printf("  %-48s %7lld bytes in %5lld writes (%lld reads); %zu bytes came\n", what,
              after.written - before.written, after.writes - before.writes,
              after.reads - before.reads, received);
}

void Measure(const std::string& program) {
  Started started = Start(program, scratch_folder);
  const std::string first = Exchange(started.master, "", std::chrono::milliseconds(500));
  if (first.find("Exit Pelmora") == std::string::npos) {
    Stop(started);
    Fail(program + " showed no main menu");
  }
  std::printf("%s\n", program.c_str());
  const Io start = ReadIo(started.pid);
  const std::string keys = Downs(1000);
  const std::string burst = Exchange(started.master, keys, std::chrono::milliseconds(500));
  const Io after_burst = ReadIo(started.pid);
  Report("1,000 Down presses in one write:", start, after_burst, burst.size());
  const std::string stream =
      Exchange(started.master, Downs(10000), std::chrono::milliseconds(500));
  const Io after_stream = ReadIo(started.pid);
  Report("10,000 Down presses as the terminal takes them:", after_burst, after_stream,
         stream.size());
  Stop(started);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> programs;
  for (int i = 1; i < argc; ++i) {
    char* path = ::realpath(argv[i], nullptr);  // the program runs in the scratch folder
    if (path == nullptr) Fail(std::string("no program ") + argv[i]);
    programs.push_back(path);
    std::free(path);
  }
  if (programs.empty()) programs.push_back(PELMORA_PROGRAM);
  char folder[] = "/tmp/burst-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) Fail("no scratch folder");
  scratch_folder = folder;
  {
    std::FILE* in = std::fopen(FACTORY_VALUES, "rb");
    std::FILE* out = std::fopen((scratch_folder + "/pelmora.val").c_str(), "wb");
    if (in == nullptr || out == nullptr) Fail("cannot copy " + std::string(FACTORY_VALUES));
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    std::fclose(out);
  }
  for (const std::string& program : programs) Measure(program);
  ::unlink((scratch_folder + "/pelmora.val").c_str());
  ::rmdir(scratch_folder.c_str());
  return 0;
}
