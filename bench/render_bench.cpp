// What the terminal is sent per interaction, and how fast keys go through the menu.
//
// First a table: the bytes the renderer sends for the first paint of the editor's main
// screen, one highlight move in its nine-item menu, and one keystroke echoed in an entry
// field, each beside the number of cells that changed (goals: a highlight move under 160
// bytes, a full paint under 10 KB). Next the user-space instructions the renderer spends
// on the first paint and on a highlight move, counted by the processor (perf_event_open;
// "not available" where the system gives no counter). Then Google Benchmark timings: key
// codes per second through console::MenuChoose on the scripted console, and the same with
// every update rendered into bytes as the real terminal would send them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "console/kit.h"
#include "editor/main_screen.h"
#include "platform/console.h"
#include "term/renderer.h"
#include "term/text_screen.h"
#include "tests/support/scripted_console.h"

namespace {

using term::TextScreen;

constexpr int kMenuCount = 9;

int ChangedCells(const TextScreen& before, const TextScreen& after) {
  int changed = 0;
  for (int row = 1; row <= term::kScreenHeight; ++row) {
    for (int column = 1; column <= term::kScreenWidth; ++column) {
      if (!(before.At(column, row) == after.At(column, row))) ++changed;
    }
  }
  return changed;
}

// The main menu's items as the main screen shows them: each label with a blank on either
// side, read back from the panel (labels at screen column 3, rows 3 to 11).
console::MenuItemList MainMenuItems(const TextScreen& screen) {
  console::MenuItemList items;
  for (int i = 0; i < kMenuCount; ++i) {
    std::string label = screen.RowText(3 + i).substr(2, 15);
    label.erase(label.find_last_not_of(' ') + 1);
    items[static_cast<size_t>(i)] = " " + label + " ";
  }
  return items;
}

// The main screen, then its menu run on `device` until the keys end it.
template <typename Device>
void RunMenu(Device& device) {
  platform::Console con(device);
  editor::DrawMainScreen(con);
  const console::MenuItemList items = MainMenuItems(con.screen());
  uint8_t selection = 1;
  uint8_t key = 0;
  console::MenuChoose(con, 0, 7, 14, 0, 1, 2, kMenuCount, selection, key, items);
  benchmark::DoNotOptimize(selection);
}

// The screens the user sees while the main menu runs for `keys`: one per key read.
std::vector<TextScreen> MenuScreens(const testing_support::KeyCodes& keys) {
  testing_support::ScriptedConsole device(keys);
  std::vector<TextScreen> shown;
  device.OnPresent([&shown](const TextScreen& screen) { shown.push_back(screen); });
  RunMenu(device);
  return shown;
}

struct Figure {
  const char* what;
  size_t bytes;
  int cells;
  const char* goal;
};

void PrintFigures() {
  std::vector<Figure> figures;
  term::Renderer renderer;
  std::string out;

  // The main screen with the menu's first item highlighted, then Down (0, then 80).
  const std::vector<TextScreen> menu =
      MenuScreens(testing_support::Keys({testing_support::kDown, testing_support::kEnter}));
  renderer.Update(menu[0], out);
  figures.push_back({"first paint of the main screen (every cell)", out.size(),
                     term::kScreenWidth * term::kScreenHeight, "< 10240"});
  out.clear();
  renderer.Update(menu[1], out);  // the 0 of the extended key redraws the item in place
  renderer.Update(menu[2], out);
  figures.push_back({"one highlight move (Down) in the nine-item menu", out.size(),
                     ChangedCells(menu[0], menu[2]), "< 160"});

  // A digit typed into a white-on-cyan entry field in a box over the main screen.
  testing_support::ScriptedConsole device;
  platform::Console con(device);
  editor::DrawMainScreen(con);
  console::DrawBox(con, 0, 7, 21, 8, 30, 5, true, true);
  console::WriteAt(con, 2, 2, "New value:");
  console::ClearWindow(con, 15, 3, 34, 10, 38, 10);
  con.Flush();
  const TextScreen field = device.last_presented();
  renderer.Repaint(field, out);
  con.Write('7');
  con.Flush();
  out.clear();
  renderer.Update(device.last_presented(), out);
  figures.push_back({"one keystroke echoed in an entry field", out.size(),
                     ChangedCells(field, device.last_presented()), ""});

  std::printf("%-50s %8s %8s %8s\n", "bytes sent to the terminal", "bytes", "cells",
              "goal");
  for (const Figure& f : figures) {
    std::printf("%-50s %8zu %8d %8s\n", f.what, f.bytes, f.cells, f.goal);
  }
  std::printf("\n");
}

// Key codes for `moves` highlight moves (Down, each two codes) and a closing Enter.
testing_support::KeyCodes MenuKeys(int moves) {
  testing_support::KeyCodes keys;
  for (int i = 0; i < moves; ++i) {
    keys.insert(keys.end(), testing_support::kDown.begin(), testing_support::kDown.end());
  }
  keys.insert(keys.end(), testing_support::kEnter.begin(), testing_support::kEnter.end());
  return keys;
}

// Shows each update as the bytes the terminal would get (kept in memory, not written).
class RenderingDevice : public platform::ConsoleDevice {
 public:
  explicit RenderingDevice(testing_support::KeyCodes keys) : keys_(std::move(keys)) {}
  void Present(const TextScreen& screen) override {
    out_.clear();
    renderer_.Update(screen, out_);
    bytes_ += out_.size();
  }
  uint8_t ReadKeyCode() override { return keys_[next_++]; }
  void Tone(int, int) override {}
  size_t bytes() const { return bytes_; }

 private:
  testing_support::KeyCodes keys_;
  size_t next_ = 0;
  term::Renderer renderer_;
  std::string out_;
  size_t bytes_ = 0;
};

// The user-space instructions this thread retires between Start and Stop, counted by the
// processor through the kernel (Linux); absent where the system gives no such counter.
class InstructionCounter {
 public:
  InstructionCounter() {
#if defined(__linux__)
    perf_event_attr attr{};
    attr.size = sizeof(attr);
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
#endif
  }
  ~InstructionCounter() {
#if defined(__linux__)
    if (fd_ >= 0) close(fd_);
#endif
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;

  bool available() const { return fd_ >= 0; }

  // Both do nothing without a counter.
  void Start() {
#if defined(__linux__)
    if (fd_ < 0) return;
    ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
#endif
  }
  uint64_t Stop() {
    uint64_t count = 0;
#if defined(__linux__)
    if (fd_ < 0) return 0;
    ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    if (read(fd_, &count, sizeof(count)) != static_cast<ssize_t>(sizeof(count))) count = 0;
#endif
    return count;
  }

 private:
  int fd_ = -1;
};

constexpr int kMoves = 90;  // ten rounds of the nine-item menu

// The work of each figure, out of line and by name, so that where the system gives no
// counter a profiler can count the same: under valgrind --tool=callgrind, the inclusive
// cost of PaintFirst per call, and of MoveHighlight per call divided by kMoves.
[[gnu::noinline]] void PaintFirst(term::Renderer& renderer, const TextScreen& screen,
                                  std::string& out) {
  renderer.Update(screen, out);
}
[[gnu::noinline]] void MoveHighlight(term::Renderer& renderer,
                                     const std::vector<TextScreen>& menu, std::string& out) {
  for (size_t i = 1; i <= 2 * kMoves; ++i) {
    out.clear();
    renderer.Update(menu[i], out);
  }
}

// The fewest instructions `run` counted over a few runs (the others met a cold cache, an
// interrupt's return path or the like); without a counter, `run` runs once (for a
// profiler) and the figure is absent.
template <typename Run>
std::optional<uint64_t> FewestInstructions(InstructionCounter& counter, Run run) {
  if (!counter.available()) {
    run(counter);
    return std::nullopt;
  }
  uint64_t fewest = std::numeric_limits<uint64_t>::max();
  for (int i = 0; i < 15; ++i) fewest = std::min(fewest, run(counter));
  return fewest;
}

void PrintInstructionFigures() {
  InstructionCounter counter;
  const std::vector<TextScreen> menu = MenuScreens(MenuKeys(kMoves));

  struct Line {
    const char* what;
    std::optional<uint64_t> instructions;
    int per;
  };
  const Line lines[] = {
      {"first paint of the main screen (every cell)",
       FewestInstructions(counter,
                          [&menu](InstructionCounter& c) {
                            term::Renderer renderer;
                            std::string out;
                            c.Start();
                            PaintFirst(renderer, menu[0], out);
                            return c.Stop();
                          }),
       1},
      {"one highlight move (Down): its two updates",
       FewestInstructions(counter,
                          [&menu](InstructionCounter& c) {
                            term::Renderer renderer;
                            std::string out;
                            renderer.Update(menu[0], out);
                            c.Start();
                            MoveHighlight(renderer, menu, out);
                            return c.Stop();
                          }),
       kMoves},
  };

  std::printf("%-50s %17s\n", "user-space instructions in the renderer", "instructions");
  for (const Line& line : lines) {
    if (line.instructions) {
      std::printf("%-50s %17llu\n", line.what,
                  static_cast<unsigned long long>(*line.instructions / line.per));
    } else {
      std::printf("%-50s %17s\n", line.what, "not available");
    }
  }
  std::printf("\n");
}

void BM_MenuChooseKeysScripted(benchmark::State& state) {
  const testing_support::KeyCodes keys = MenuKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    testing_support::ScriptedConsole device(keys);
    RunMenu(device);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
  state.SetLabel("key codes/s through MenuChoose");
}
BENCHMARK(BM_MenuChooseKeysScripted)->Arg(1000);

void BM_MenuChooseKeysRendered(benchmark::State& state) {
  const testing_support::KeyCodes keys = MenuKeys(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    RenderingDevice device(keys);
    RunMenu(device);
    bytes = device.bytes();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
  state.counters["bytes_per_key"] =
      static_cast<double>(bytes) / static_cast<double>(keys.size());
  state.SetLabel("key codes/s, every update rendered");
}
BENCHMARK(BM_MenuChooseKeysRendered)->Arg(1000);

}  // namespace

int main(int argc, char** argv) {
  PrintFigures();
  PrintInstructionFigures();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
