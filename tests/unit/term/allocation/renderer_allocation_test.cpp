// The renderer allocates nothing of its own once it has painted: every heap allocation of
// this executable goes through the counting operator new below, which is why these tests
// are an executable of their own (the replacement reaches no other test).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "term/renderer.h"
#include "term/text_screen.h"

namespace {

// Heap allocations made so far through operator new (and new[], which comes here).
size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace term {
namespace {

// A box, nine items with one highlighted and the cursor on it, as the menus draw them.
void DrawMenu(TextScreen& screen, int highlighted) {
  screen.SetWindow(1, 1, kScreenWidth, kScreenHeight);
  screen.SetColors(14, 1);
  screen.ClearWindow();
  screen.SetWindow(28, 7, 50, 17);
  screen.SetColors(0, 7);
  screen.ClearWindow();
  screen.SetWindow(1, 1, kScreenWidth, kScreenHeight);
  for (int item = 1; item <= 9; ++item) {
    screen.SetColors(item == highlighted ? 14 : 0, item == highlighted ? 0 : 7);
    screen.GotoXY(30, 7 + item);
    screen.Write(" Menu item \xfe    ");
  }
  screen.GotoXY(30, 7 + highlighted);
}

// Every cell in a colour and glyph of its own: the most an update can send.
void DrawEverything(TextScreen& screen, int seed) {
  screen.SetWindow(1, 1, kScreenWidth, kScreenHeight);
  for (int row = 1; row <= kScreenHeight; ++row) {
    for (int column = 1; column <= kScreenWidth; ++column) {
      const int n = row * 131 + column * 17 + seed;
      screen.SetColors(n % 16, (n / 16) % 8);
      screen.GotoXY(column, row);
      screen.Write(static_cast<uint8_t>(n * 7));
    }
  }
  screen.GotoXY(1 + seed % kScreenWidth, 1 + seed % kScreenHeight);
}

TEST(RendererAllocationTest, TheCountSeesAnAllocation) {
  const size_t before = allocations;
  auto* text = new std::string(100, 'x');
  delete text;
  EXPECT_GT(allocations, before);
}

TEST(RendererAllocationTest, UpdatesAfterTheFirstAllocateNothing) {
  struct Case {
    const char* what;
    std::function<void(TextScreen&)> change;
    bool sends;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](TextScreen&) {}, false},
      {"one cell",
       [](TextScreen& s) {
         s.GotoXY(40, 20);
         s.Write('#');
       },
       true},
      {"the highlight moved", [](TextScreen& s) { DrawMenu(s, 5); }, true},
      {"the cursor moved onto a cell where it hides",
       [](TextScreen& s) {
         s.SetColors(3, 3);
         s.GotoXY(1, 25);
         s.Write('!');
         s.GotoXY(1, 25);
       },
       true},
      {"every cell", [](TextScreen& s) { DrawEverything(s, 1); }, true},
      {"every cell again", [](TextScreen& s) { DrawEverything(s, 2); }, true},
  };
  for (const ColorDepth depth : {ColorDepth::kSixteen, ColorDepth::kEight}) {
    for (const bool default_colors : {false, true}) {
      Renderer renderer(RenderOptions{depth, default_colors, "x"});
      TextScreen screen;
      DrawMenu(screen, 3);
      std::string out;
      renderer.Update(screen, out);
      out.reserve(1 << 16);
      for (const Case& c : cases) {
        c.change(screen);
        out.clear();
        const size_t before = allocations;
        renderer.Update(screen, out);
        EXPECT_EQ(allocations, before) << c.what << (default_colors ? ", default colours" : "");
        EXPECT_EQ(!out.empty(), c.sends) << c.what;
      }
      out.clear();
      size_t before = allocations;
      renderer.Repaint(screen, out);
      EXPECT_EQ(allocations, before) << "a repaint";
      out.clear();
      before = allocations;
      renderer.Leave(Renderer::Exit::kAtCursor, out);
      EXPECT_EQ(allocations, before) << "leaving";
    }
  }
}

}  // namespace
}  // namespace term
