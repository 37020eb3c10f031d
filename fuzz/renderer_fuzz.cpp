// Fuzzes the renderer with random screens: the input drives the text screen (windows,
// colours, cursor moves, any byte written), the terminal's size, and updates, repaints
// and leaves. Every byte the renderer sends goes through a strict model of an xterm-like
// terminal (terminal_model.h), which fails on a byte or sequence outside the renderer's
// promises; after each update the model must show the screen exactly, cursor included.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/terminal_model.h"
#include "term/renderer.h"
#include "term/text_screen.h"

namespace {

using fuzz::Fail;
using term::Renderer;
using term::SgrColors;
using term::TextScreen;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  term::RenderOptions options;
  options.depth = in.ConsumeBool() ? term::ColorDepth::kEight : term::ColorDepth::kSixteen;
  options.default_colors = in.ConsumeBool();
  options.program = "pelmora";
  Renderer renderer(options);
  TextScreen screen;
  // The model's cells and the output's buffer are kept from one input to the next: a run
  // then allocates nothing large.
  static fuzz::TerminalModel terminal;
  static std::string out;
  terminal.Start(term::kScreenWidth, term::kScreenHeight);
  fuzz::ScreenCheck check(options);

  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 13)) {
      case 0:
        screen.SetWindow(
            in.ConsumeIntegralInRange<int>(0, 82), in.ConsumeIntegralInRange<int>(0, 27),
            in.ConsumeIntegralInRange<int>(0, 82), in.ConsumeIntegralInRange<int>(0, 27));
        break;
      case 1:
        screen.SetColors(in.ConsumeIntegralInRange<int>(0, 15),
                         in.ConsumeIntegralInRange<int>(0, 7));
        break;
      case 2:
        screen.ClearWindow();
        break;
      case 3:
        screen.GotoXY(in.ConsumeIntegralInRange<int>(0, 81), in.ConsumeIntegralInRange<int>(0, 26));
        break;
      case 4:
      case 5: {
        // The next bytes of the input (as many as there are), without an allocation.
        char text[200];
        const size_t length = in.ConsumeData(text, in.ConsumeIntegralInRange<size_t>(1, 200));
        screen.Write(std::string_view(text, length));
        break;
      }
      case 6:
        screen.NewLine();
        break;
      case 10: {
        // Cells each in colours of their own.
        const size_t count = in.ConsumeIntegralInRange<size_t>(1, 80);
        for (size_t k = 0; k < count && in.remaining_bytes() >= 2; ++k) {
          const auto attr = in.ConsumeIntegral<uint8_t>();
          screen.SetColors(term::Foreground(attr), term::Background(attr));
          screen.Write(in.ConsumeIntegral<uint8_t>());
        }
        break;
      }
      case 7: {
        // Mostly a terminal large enough, sometimes one too small for the screen.
        const bool small = in.ConsumeIntegralInRange<int>(0, 3) == 0;
        const int columns =
            small ? in.ConsumeIntegralInRange<int>(1, 90) : in.ConsumeIntegralInRange<int>(80, 220);
        const int rows =
            small ? in.ConsumeIntegralInRange<int>(1, 30) : in.ConsumeIntegralInRange<int>(25, 90);
        renderer.SetTerminalSize(columns, rows);
        terminal.Resize(columns, rows);
        break;
      }
      case 8:
        renderer.Invalidate();
        terminal.Disturb(in.ConsumeBool());
        break;
      case 9: {
        out.clear();
        renderer.Leave(in.ConsumeBool() ? Renderer::Exit::kAtCursor : Renderer::Exit::kBelowScreen,
                       out);
        terminal.Feed(out);
        if (renderer.Shown()) {
          if (!(terminal.colors() == SgrColors{})) {
            Fail("colours not reset on leaving", out, out.size());
          }
          if (terminal.visible() != 1) Fail("the cursor hidden on leaving", out, out.size());
        }
        break;
      }
      default: {
        out.clear();
        if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
          renderer.Repaint(screen, out);
        } else {
          renderer.Update(screen, out);
        }
        terminal.Feed(out);
        if (!renderer.TooSmall()) check.Shows(terminal, screen, out);
        break;
      }
    }
  }
  return 0;
}
