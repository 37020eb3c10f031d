// Start-up of pelmora against the floor of this machine: the time from starting the program
// on a new pseudo-terminal (80 x 25) to its first complete screen, against a bare C program
// (bare_screen) writing the same bytes, started the same way, turn about, in one run.
// Medians and their ratio are printed (and the ratio of the fastest tenth, which a loaded
// machine moves less), the user-space instructions of both up to their first wait for a
// key, and the stripped size and relocation count of both.
// pelmora is also started, in the same turns, in a later game version's folder: a GRP of
// the Atomic Edition's size (44 MB: 2000 entries of padding, then the Atomic scripts read
// from ATOMIC_CON_DIR) and no values file, so that the editor starts from the GRP's
// USER.CON; its first screen is timed against pelmora's in the 1.3d folder.
//
// The first screen is what the program writes after its start until it waits for a key:
// captured once per program and folder (its output until 0.5 s of quiet), then each timed
// start ends when that many bytes have arrived. The 1.3d folder holds the factory values
// file only.
//
// Usage: startup_bench [pelmora] [starts]
//        (default: the pelmora of this build, 150 starts of each program)

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/pty_start.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

extern "C" char** environ;

// The scratch folder, removed on every way out.
fs::path scratch_folder;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "startup_bench: %s\n", message.c_str());
  std::error_code error;
  if (!scratch_folder.empty()) fs::remove_all(scratch_folder, error);
  std::exit(1);
}

using bench::Started;

// Starts `argv` in `folder` on its own pseudo-terminal (bench/pty_start.h); `traced`: it
// stops at its first instruction, traced by this process.
Started Start(const std::vector<std::string>& argv, const fs::path& folder,
              bool traced = false) {
  const Started started = bench::StartOnTerminal(argv, folder.string(), traced);
  if (started.error != nullptr) Fail(started.error);
  return started;
}

void Stop(Started& started) {
  ::kill(started.pid, SIGKILL);
  int status = 0;
  ::waitpid(started.pid, &status, 0);
  ::close(started.master);
  started = Started();
}

// Reads from the terminal until `count` bytes have come (count > 0) or, for count 0, until
// `quiet` has passed with nothing new. Gives up after 20 s.
std::string Read(int master, size_t count, std::chrono::milliseconds quiet) {
  std::string got;
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(20);
  char buffer[65536];
  while (count == 0 || got.size() < count) {
    if (Clock::now() > limit) break;
    pollfd p = {master, POLLIN, 0};
    const int wait = count == 0 ? static_cast<int>(quiet.count()) : 1000;
    const int ready = ::poll(&p, 1, wait);
    if (ready == 0 && count == 0) break;
    if (ready <= 0) continue;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

struct Timed {
  std::string name;
  std::vector<std::string> argv;
  fs::path folder;
  size_t screen_bytes = 0;
  std::vector<double> ms;
};

std::string LittleEndian32(uint32_t n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF),
          static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 24 & 0xFF)};
}

// A GRP of the Atomic Edition's size, about 44 MB: 2000 entries of padding first, then
// the three scripts of `scripts`, as the game's own holds its art before its scripts.
void WriteAtomicGrp(const fs::path& path, const fs::path& scripts) {
  constexpr int kPaddingEntries = 2000;
  constexpr uint32_t kPaddingBytes = 22000;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : {"DEFS.CON", "GAME.CON", "USER.CON"}) {
    std::ifstream in(scripts / name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) Fail("no " + std::string(name) + " in " + scripts.string());
    entries.emplace_back(name, std::move(text));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "KenSilverman" << LittleEndian32(kPaddingEntries + 3);
  for (int i = 0; i < kPaddingEntries; ++i) {
    char name[13];
    std::snprintf(name, sizeof name, "TILE%04d.ART", i);
    out << std::string(name, 12) << LittleEndian32(kPaddingBytes);
  }
  for (const auto& [name, data] : entries) {
    out << name << std::string(12 - name.size(), '\0')
        << LittleEndian32(static_cast<uint32_t>(data.size()));
  }
  const std::string padding(kPaddingBytes, '\x7f');
  for (int i = 0; i < kPaddingEntries; ++i) out << padding;
  for (const auto& entry : entries) out << entry.second;
  if (!out.flush()) Fail("cannot write " + path.string());
}

// The user-space instructions a program runs from its first one (the dynamic loader's) to
// its first wait for a key (a read of standard input, or a poll that watches it), counted
// by single-stepping it: exact, and with no hardware counter, which virtual machines often
// lack (perf's instructions:u counts the same). An instruction repeated in place (rep movsb)
// counts once, as a processor's counter counts it. -1 where this cannot be followed, or
// when the whole first screen (`screen_bytes`) has not come by then.
long InstructionsToFirstWait(const std::vector<std::string>& argv, const fs::path& folder,
                             size_t screen_bytes) {
#if defined(__x86_64__)
  Started s = Start(argv, folder, /*traced=*/true);
  int status = 0;
  if (::waitpid(s.pid, &status, 0) != s.pid || !WIFSTOPPED(status)) {
    Stop(s);
    return -1;
  }
  // Whether the instruction at an address is `syscall` (0F 05), asked once per address.
  std::unordered_map<uint64_t, bool> is_syscall;
  auto at_syscall = [&](uint64_t address) {
    const auto [it, inserted] = is_syscall.try_emplace(address, false);
    if (inserted) {
      errno = 0;
      const long word = ::ptrace(PTRACE_PEEKTEXT, s.pid, reinterpret_cast<void*>(address), nullptr);
      it->second = errno == 0 && (word & 0xFFFF) == 0x050F;
    }
    return it->second;
  };
  // Whether the system call about to run waits for a key.
  auto waits_for_key = [&](const user_regs_struct& r) {
    if (r.rax == SYS_read) return r.rdi == STDIN_FILENO;
    if (r.rax != SYS_poll && r.rax != SYS_ppoll) return false;
    for (uint64_t i = 0; i < r.rsi && i < 64; ++i) {
      errno = 0;
      const long word = ::ptrace(PTRACE_PEEKDATA, s.pid,
                                 reinterpret_cast<void*>(r.rdi + i * sizeof(pollfd)), nullptr);
      if (errno != 0) return false;
      pollfd p;
      std::memcpy(&p, &word, sizeof p);
      if (p.fd == STDIN_FILENO && (p.events & POLLIN)) return true;
    }
    return false;
  };
  std::string out;
  auto drain = [&] {
    char buffer[4096];
    pollfd p = {s.master, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) {
      const ssize_t n = ::read(s.master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
  };
  long count = 0;
  uint64_t last_rip = 0;
  bool waiting = false;
  for (long steps = 0; steps < 500'000'000; ++steps) {
    user_regs_struct regs;
    if (::ptrace(PTRACE_GETREGS, s.pid, nullptr, &regs) != 0) break;
    if (regs.rip != last_rip) ++count;
    last_rip = regs.rip;
    if (at_syscall(regs.rip) && waits_for_key(regs)) {
      waiting = true;
      break;
    }
    if (steps % 4096 == 0) drain();  // the terminal's buffer never fills
    if (::ptrace(PTRACE_SINGLESTEP, s.pid, nullptr, nullptr) != 0 ||
        ::waitpid(s.pid, &status, 0) != s.pid || !WIFSTOPPED(status)) {
      break;
    }
  }
  drain();
  Stop(s);
  // The first instruction was counted on arrival, before any ran; the waiting one has not run.
  return waiting && out.size() >= screen_bytes ? count - 1 : -1;
#else
  (void)argv;
  (void)folder;
  (void)screen_bytes;
  return -1;
#endif
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// Relocations the dynamic loader applies: the entries of every SHT_RELA and SHT_REL
// section, and those a SHT_RELR section packs.
long Relocations(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < sizeof(Elf64_Ehdr) || std::memcmp(data.data(), ELFMAG, SELFMAG) != 0 ||
      data[EI_CLASS] != ELFCLASS64) {
    return -1;
  }
  Elf64_Ehdr header;
  std::memcpy(&header, data.data(), sizeof header);
  long count = 0;
  for (int i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    const size_t at = header.e_shoff + static_cast<size_t>(i) * header.e_shentsize;
    if (at + sizeof section > data.size()) return -1;
    std::memcpy(&section, data.data() + at, sizeof section);
    if ((section.sh_type == SHT_RELA || section.sh_type == SHT_REL) && section.sh_entsize) {
      count += static_cast<long>(section.sh_size / section.sh_entsize);
    } else if (section.sh_type == 19 /* SHT_RELR */) {
      for (size_t k = 0; k + 8 <= section.sh_size; k += 8) {
        uint64_t word;
        std::memcpy(&word, data.data() + section.sh_offset + k, sizeof word);
        count += (word & 1) ? __builtin_popcountll(word >> 1) : 1;
      }
    }
  }
  return count;
}

// The size of the program once stripped (strip -o to a scratch file), or -1.
long StrippedSize(const std::string& path, const fs::path& scratch) {
  const std::string out = (scratch / "stripped").string();
  const char* args[] = {"strip", "-o", out.c_str(), path.c_str(), nullptr};
  pid_t pid;
  if (::posix_spawnp(&pid, "strip", nullptr, nullptr, const_cast<char**>(args), environ) != 0) {
    return -1;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::error_code error;
  const auto size = fs::file_size(out, error);
  fs::remove(out, error);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !error ? static_cast<long>(size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string pelmora = argc > 1 && *argv[1] ? argv[1] : PELMORA_PROGRAM;
  const int starts = argc > 2 ? std::atoi(argv[2]) : 150;
  if (starts < 1) Fail("the number of starts must be positive");
  if (::access(pelmora.c_str(), X_OK) != 0) Fail("no program to start at " + pelmora);
  ::signal(SIGPIPE, SIG_IGN);

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/startup-bench-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) Fail("no scratch folder");
  const fs::path scratch = name.data();
  scratch_folder = scratch;
  const fs::path folder = scratch / "game";
  fs::create_directory(folder);
  fs::copy_file(FACTORY_VALUES, folder / "pelmora.val");
  const fs::path later_folder = scratch / "atomic";
  fs::create_directory(later_folder);
  WriteAtomicGrp(later_folder / "DUKE3D.GRP", ATOMIC_CON_DIR);

  // The first screen of pelmora, the bytes the floor writes.
  Started first = Start({pelmora}, folder);
  const std::string screen = Read(first.master, 0, std::chrono::milliseconds(500));
  Stop(first);
  if (screen.empty()) Fail(pelmora + " wrote nothing on its terminal");
  if (fs::exists(folder / "user.con")) Fail("pelmora wrote into the folder");
  const fs::path screen_file = scratch / "screen.bin";
  std::ofstream(screen_file, std::ios::binary).write(screen.data(),
                                                     static_cast<long>(screen.size()));

  std::vector<Timed> programs = {{"pelmora", {pelmora}, folder, 0, {}},
                                 {"bare C", {BARE_SCREEN, screen_file.string()}, folder, 0, {}},
                                 {"later", {pelmora}, later_folder, 0, {}}};
  for (Timed& t : programs) {
    Started s = Start(t.argv, t.folder);
    const std::string first_screen = Read(s.master, 0, std::chrono::milliseconds(500));
    Stop(s);
    t.screen_bytes = first_screen.size();
    if (t.screen_bytes == 0) Fail(t.name + " wrote nothing");
    // A refusal on the terminal would be timed as a screen: the later folder must be served.
    const bool labelled = first_screen.find("Atomic Edition scripts") != std::string::npos;
    if ((&t == &programs[2]) != labelled) {
      Fail(t.name + ": not the first screen of its folder");
    }
  }
  if (fs::exists(later_folder / "user.con") || fs::exists(later_folder / "pelmora.val")) {
    Fail("pelmora wrote into the later version's folder");
  }

  for (int round = 0; round < starts; ++round) {
    for (Timed& t : programs) {
      const Clock::time_point begin = Clock::now();
      Started s = Start(t.argv, t.folder);
      const size_t got = Read(s.master, t.screen_bytes, {}).size();
      const Clock::time_point end = Clock::now();
      Stop(s);
      if (got < t.screen_bytes) Fail(t.name + ": the first screen did not come whole");
      t.ms.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
  }

  std::printf("Start-up to the first complete screen (%zu bytes), %d starts each, "
              "on a pseudo-terminal of 80 x 25:\n", screen.size(), starts);
  for (size_t i = 0; i < 2; ++i) {
    const Timed& t = programs[i];
    std::printf("  %-8s median %.3f ms   (10%% %.3f, 90%% %.3f)\n", t.name.c_str(),
                Median(t.ms), Percentile(t.ms, 0.1), Percentile(t.ms, 0.9));
  }
  // Each start of pelmora against the floor's start right after it: the two share the
  // machine's load of that moment.
  std::vector<double> paired;
  for (size_t i = 0; i < programs[0].ms.size(); ++i) {
    paired.push_back(programs[0].ms[i] / programs[1].ms[i]);
  }
  std::printf("  ratio    %.2f times the floor (of the medians)\n"
              "           %.2f at the fastest tenth, %.2f start by start (median)\n",
              Median(programs[0].ms) / Median(programs[1].ms),
              Percentile(programs[0].ms, 0.1) / Percentile(programs[1].ms, 0.1), Median(paired));
  // pelmora in the later version's folder against its start in the 1.3d folder just before.
  const Timed& later = programs[2];
  std::vector<double> later_paired;
  for (size_t i = 0; i < later.ms.size(); ++i) {
    later_paired.push_back(later.ms[i] / programs[0].ms[i]);
  }
  std::printf("In a later version's folder (44 MB DUKE3D.GRP with the Atomic scripts, no "
              "pelmora.val; first screen %zu bytes):\n"
              "  later    median %.3f ms   (10%% %.3f, 90%% %.3f)\n"
              "  ratio    %.2f times the 1.3d folder's (of the medians)\n"
              "           %.2f at the fastest tenth, %.2f start by start (median)\n",
              later.screen_bytes, Median(later.ms), Percentile(later.ms, 0.1),
              Percentile(later.ms, 0.9), Median(later.ms) / Median(programs[0].ms),
              Percentile(later.ms, 0.1) / Percentile(programs[0].ms, 0.1),
              Median(later_paired));
  // On a shared machine the load moves the medians more than anything the programs do.
  double load[3];
  if (::getloadavg(load, 3) == 3) {
    std::printf("  load     %.2f %.2f %.2f on %ld processors\n", load[0], load[1], load[2],
                ::sysconf(_SC_NPROCESSORS_ONLN));
  }
  // Stepping costs some microseconds an instruction: the 1.3d folder's starts only.
  std::printf("User-space instructions to the first wait for a key (single-stepped):\n");
  for (size_t i = 0; i < 2; ++i) {
    const Timed& t = programs[i];
    std::printf("  %-8s %ld\n", t.name.c_str(),
                InstructionsToFirstWait(t.argv, t.folder, t.screen_bytes));
  }
  std::printf("Programs:\n");
  for (const auto& [label, path] : {std::pair<std::string, std::string>{"pelmora", pelmora},
                                    {"bare C", BARE_SCREEN}}) {
    std::printf("  %-8s stripped %ld bytes, %ld relocations  (%s)\n", label.c_str(),
                StrippedSize(path, scratch), Relocations(path), path.c_str());
  }
  std::error_code error;
  fs::remove_all(scratch, error);
  return 0;
}
