// The console over a device: the screen presented before key reads and shown on flushes,
// before tones and with its last words, the break key, and where a run-time error report
// appears.

#include "platform/console.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/program_end_capture.h"
#include "tests/support/scripted_console.h"

namespace platform {
namespace {

using testing_support::Keys;
using testing_support::KeysExhausted;
using testing_support::kUp;
using testing_support::ScreenText;
using testing_support::ScriptedConsole;

// A key read presents the screen and leaves it to the device to show it before it waits
// (so keys that arrive together make one frame); a flush shows it at once.
TEST(ConsoleTest, PresentsTheScreenBeforeEveryKeyReadAndShowsItOnFlush) {
  ScriptedConsole device(Keys({kUp, {13}}));
  Console console(device);
  console.Write("Hello");
  EXPECT_EQ(device.present_count(), 0) << "writing alone shows nothing";
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(ScreenText(device.last_presented(), 1, 1, 6, 1), "Hello \n");
  console.Write('!');
  EXPECT_EQ(console.ReadKey(), 72);
  EXPECT_EQ(ScreenText(device.last_presented(), 1, 1, 6, 1), "Hello!\n");
  EXPECT_EQ(console.ReadKey(), 13);
  EXPECT_EQ(device.flush_count(), 0) << "a key read shows nothing by itself";
  console.Write('.');
  console.Flush();
  EXPECT_EQ(device.flush_count(), 1);
  EXPECT_EQ(device.present_count(), 4);
  EXPECT_EQ(ScreenText(device.last_presented(), 1, 1, 7, 1), "Hello!.\n");
}

// Records, at each tone, how many flushes came before it and what was presented then.
class ToneWitness : public ScriptedConsole {
 public:
  using ScriptedConsole::ScriptedConsole;
  void Tone(int hz, int ms) override {
    flushes_before_tone_ = flush_count();
    presented_at_tone_ = ScreenText(last_presented(), 1, 1, 2, 1);
    ScriptedConsole::Tone(hz, ms);
  }
  int flushes_before_tone_ = -1;
  std::string presented_at_tone_;
};

// A tone sounds with the screen of the last key read shown, as it always did; what was
// written since shows with the next key read.
TEST(ConsoleTest, ToneShowsWhatTheLastKeyReadPresentedFirst) {
  ToneWitness device(Keys({{'x'}}));
  Console console(device);
  console.Write('A');
  console.ReadKey();
  console.Write('B');
  console.Tone(440, 90);
  EXPECT_EQ(device.tones(), (std::vector<ScriptedConsole::ToneCall>{{440, 90}}));
  EXPECT_EQ(device.flushes_before_tone_, 1) << "the screen held back is shown first";
  EXPECT_EQ(device.presented_at_tone_, "A \n");
  EXPECT_EQ(device.present_count(), 1);
}

struct BreakCase {
  const char* name;
  std::function<void(Console&)> operation;
};

class BreakKey : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakKey, WritesCaretCAtTheCursorShowsItAndEndsWith255) {
  ScopedEndCapture capture;
  ScriptedConsole device;  // no keys: a key read would fail the test
  Console console(device);
  console.SetColors(14, 1);
  console.GotoXY(5, 3);
  console.Write("abc");
  RequestBreak();
  try {
    GetParam().operation(console);
    ADD_FAILURE() << "the program went on after the break";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 255);
  }
  EXPECT_FALSE(BreakRequested());
  const term::TextScreen& shown = device.last_presented();
  EXPECT_EQ(ScreenText(shown, 1, 3, 12, 3), "    abc^C   \n");
  EXPECT_EQ(shown.At(8, 3).attr, term::MakeAttribute(14, 1)) << "written in the current colours";
  EXPECT_EQ(shown.cursor_column(), 1);
  EXPECT_EQ(shown.cursor_row(), 4);
  EXPECT_EQ(ScreenText(console.screen(), 1, 3, 12, 3), "    abc^C   \n")
      << "the interrupted operation itself must not run";
  EXPECT_EQ(device.flush_count(), 1) << "shown at once, not held back";
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BreakKey,
    ::testing::Values(BreakCase{"Write", [](Console& c) { c.Write("xyz"); }},
                      BreakCase{"WriteChar", [](Console& c) { c.Write('x'); }},
                      BreakCase{"ReadKey", [](Console& c) { c.ReadKey(); }},
                      BreakCase{"Flush", [](Console& c) { c.Flush(); }},
                      BreakCase{"NewLine", [](Console& c) { c.NewLine(); }}),
    [](const auto& test) { return std::string(test.param.name); });

// A break that arrives while the console waits for a key.
class BreakWhileWaiting : public ScriptedConsole {
 public:
  using ScriptedConsole::ScriptedConsole;
  uint8_t ReadKeyCode() override {
    const uint8_t code = ScriptedConsole::ReadKeyCode();
    RequestBreak();
    return code;
  }
};

TEST(ConsoleTest, BreakWhileWaitingForAKeyEndsBeforeTheKeyIsDelivered) {
  ScopedEndCapture capture;
  BreakWhileWaiting device(Keys({{13}}));
  Console console(device);
  console.Write("Save? ");
  try {
    console.ReadKey();
    ADD_FAILURE() << "the key was delivered after a break";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 255);
  }
  EXPECT_EQ(ScreenText(device.last_presented(), 1, 1, 9, 2), "Save? ^C \n         \n");
}

TEST(ConsoleTest, ReportBeforeAnythingIsDrawnGoesPlainlyToStandardOutput) {
  ScopedEndCapture capture;
  ScriptedConsole device;
  Console console(device);
  console.SetColors(15, 1);  // colours and windows alone draw nothing
  console.SetWindow(10, 10, 20, 20);
  ::testing::internal::CaptureStdout();
  try {
    RunTimeError(2, CheckSite{0x1A2B, 0x42});
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 2);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Runtime error 002 at 1A2B:0042.\n");
  EXPECT_EQ(device.present_count(), 0) << "the terminal must stay untouched";
}

TEST(ConsoleTest, ReportAfterDrawingIsWrittenAtTheCursorAndShownAtOnce) {
  ScopedEndCapture capture;
  ScriptedConsole device;
  Console console(device);
  console.ClearWindow();
  console.GotoXY(1, 24);
  console.Write("Saving");
  ::testing::internal::CaptureStdout();
  try {
    RunTimeError(101, CheckSite{0x00FF, 0x0010});
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 101);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  const term::TextScreen& shown = device.last_presented();
  EXPECT_EQ(shown.RowText(24).substr(0, 40), "SavingRuntime error 101 at 00FF:0010.   ");
  EXPECT_EQ(shown.cursor_column(), 1);
  EXPECT_EQ(shown.cursor_row(), 25);
  EXPECT_EQ(device.flush_count(), 1) << "shown at once, not held back";
}

// The "^C" and a report where a yes/no question left the console: its one-row inside as
// the window (a line end there scrolls the row away) and the cursor parked in light grey on
// light grey (text there is unseen). Both must stay on the screen, readable.
struct LastWordsCase {
  const char* name;
  std::function<void(Console&)> end;
  int exit_code;
  std::string row;  // screen row 3 from column 22 afterwards
  int length;       // of the text written, in light grey on black
  uint8_t after;    // the colours of the rest of `row`, as they were
};

class LastWords : public ::testing::TestWithParam<LastWordsCase> {};

TEST_P(LastWords, AreWrittenAcrossTheScreenInColoursThatShow) {
  const LastWordsCase& c = GetParam();
  ScopedEndCapture capture;
  ScriptedConsole device;
  Console console(device);
  console.SetColors(14, 1);
  console.ClearWindow();
  console.SetWindow(22, 3, 42, 3);
  console.SetColors(0, 7);
  console.ClearWindow();
  console.GotoXY(2, 1);
  console.Write("Are You Sure? <Y/N>");
  console.SetColors(7, 7);
  console.GotoXY(1, 1);
  console.Write(' ');
  console.GotoXY(1, 1);
  try {
    c.end(console);
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, c.exit_code);
  }
  const term::TextScreen& shown = device.last_presented();
  EXPECT_EQ(shown.RowText(3).substr(21, c.row.size()), c.row);
  for (int column = 22; column < 22 + static_cast<int>(c.row.size()); ++column) {
    const uint8_t expected = column < 22 + c.length ? term::MakeAttribute(7, 0) : c.after;
    EXPECT_EQ(shown.At(column, 3).attr, expected) << "column " << column;
  }
  EXPECT_EQ(shown.cursor_column(), 1) << "the line end goes to the screen's first column";
  EXPECT_EQ(shown.cursor_row(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LastWords,
    ::testing::Values(
        LastWordsCase{"Break",
                      [](Console& c) {
                        RequestBreak();
                        c.ReadKey();
                      },
                      255, "^Cre You Sure? <Y/N> ", 2, term::MakeAttribute(0, 7)},
        LastWordsCase{"RunTimeError",
                      [](Console&) { RunTimeError(5, CheckSite{0x1234, 0x56}); }, 5,
                      "Runtime error 005 at 1234:0056.  ", 31, term::MakeAttribute(14, 1)}),
    [](const auto& test) { return std::string(test.param.name); });

// A paste (0, kPasteScanCode and its text) never reaches a screen that does not ask for
// pastes: ReadKey gives the key after it. A plain 254 and 0 are no paste.
TEST(ConsoleTest, APasteIsDroppedUnseenUnlessTaken) {
  using testing_support::Paste;
  ScriptedConsole device(Keys({{'a'}, Paste("yy"), kUp, Paste("\r"), Paste("\x1B"), {254},
                               Paste("250"), Paste(""), {0, 3}, Paste("y"), {'b'}}));
  Console console(device);
  constexpr auto kTake = Console::Pastes::kTake;
  EXPECT_EQ(console.ReadKey(), 'a');
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadKey(), 72);
  EXPECT_EQ(console.ReadKey(), 254);  // two pastes in a row, both dropped
  EXPECT_FALSE(console.Paste());
  EXPECT_EQ(console.ReadKey(kTake), 0);
  EXPECT_FALSE(console.Paste());
  EXPECT_EQ(console.ReadKey(kTake), term::kPasteScanCode);
  ASSERT_TRUE(console.Paste());
  EXPECT_EQ(*console.Paste(), "250");
  EXPECT_EQ(console.ReadKey(kTake), 0);
  EXPECT_EQ(console.ReadKey(kTake), term::kPasteScanCode);
  ASSERT_TRUE(console.Paste());
  EXPECT_EQ(*console.Paste(), "");
  EXPECT_EQ(console.ReadKey(), 0);  // Ctrl+@
  EXPECT_FALSE(console.Paste());
  EXPECT_EQ(console.ReadKey(), 3);
  EXPECT_EQ(console.ReadKey(), 'b');
  EXPECT_FALSE(console.Paste());
  EXPECT_EQ(device.keys_left(), 0u);
  EXPECT_EQ(device.present_count(), 11) << "one update per key read";
}

TEST(ScriptedConsoleTest, RunningOutOfKeysFailsLoudlyInsteadOfWaiting) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedConsole device(Keys({kUp}));
        Console console(device);
        console.ReadKey();
        console.ReadKey();
        EXPECT_THROW(console.ReadKey(), KeysExhausted);
      },
      "all 2 key codes of the test were used (Up)");
}

}  // namespace
}  // namespace platform
