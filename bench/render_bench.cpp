// What the terminal is sent per interaction, and how fast keys go through the menu.
//
// First a table: the bytes the renderer sends for the first paint of the editor's main
// screen, one highlight move in its nine-item menu, and one keystroke echoed in an entry
// field, each beside the number of cells that changed (goals: a highlight move under 160
// bytes, a full paint under 10 KB). Then Google Benchmark timings: key codes per second
// through console::MenuChoose on the scripted console, and the same with every update
// rendered into bytes as the real terminal would send them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
