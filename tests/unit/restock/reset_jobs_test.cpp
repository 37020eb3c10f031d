// restock's dialogue on the scripted console, writing real files into a temporary folder,
// with a fault-injecting file system where a failure or the break key is wanted.

#include "restock/reset_jobs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/program_end_capture.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_folder.h"

namespace restock {
namespace {

using testing_support::Ending;
using testing_support::FaultFileSystem;
using testing_support::KeyCodes;
using testing_support::ReadAll;
using testing_support::ScriptedConsole;
using testing_support::TempFolder;
using testing_support::WriteAll;
using Call = FaultFileSystem::Call;

constexpr int kUserConBytes = 37016;

std::string RowOf(const term::TextScreen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ResetDialogueTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& name) const { return ReadAll(dir_ / name); }
  void Write(const std::string& name, const std::string& data) const {
    WriteAll(dir_ / name, data);
  }
  std::set<std::string> Files() const { return dir_.Names(); }

  // Runs the dialogue to its end; returns the exit code it ended with (0: it returned).
  int Run(ScriptedConsole& device, platform::FileSystem& fs) {
    const platform::ProgramEnded ended = Ending([&] {
      platform::Console console(device);
      RunResetDialogue(console, platform::Folder(dir_.path(), fs));
    });
    return ended.exit_code == -1 ? 0 : ended.exit_code;
  }

  TempFolder dir_;
};

TEST_F(ResetDialogueTest, OnlyYAndNAnswerAndTheyShowInColumn26) {
  const ResetJob& job = ResetJobs()[1];
  KeyCodes keys;
  for (int code = 0; code < 256; ++code) {
    if (code != 'y' && code != 'Y' && code != 'n' && code != 'N') {
      keys.push_back(static_cast<uint8_t>(code));
    }
  }
  keys.push_back('n');
  ScriptedConsole device(keys);
  platform::Console console(device);
  console.GotoXY(1, job.row);
  console.Write(job.question);
  EXPECT_EQ(ReadAnswer(console, job), 'N');
  EXPECT_EQ(device.keys_left(), 0u);
  EXPECT_EQ(RowOf(console.screen(), job.row), "Reset GAME.CON? <Y/N> ==>N");
  EXPECT_EQ(console.WhereX(), kAnswerColumn + 1);
  for (int row = 1; row <= term::kScreenHeight; ++row) {
    if (row != job.row) {
      EXPECT_EQ(RowOf(console.screen(), row), "") << "row " << row;
    }
  }
}

// A click on the Y or the N of "<Y/N>" answers as the key does; nothing else does.
TEST_F(ResetDialogueTest, AClickOnTheYOrTheNAnswers) {
  const ResetJob& job = ResetJobs()[1];
  for (const auto& [column, answer] : {std::pair{18, 'Y'}, std::pair{20, 'N'}}) {
    ScriptedConsole device(testing_support::Keys(
        {testing_support::Click(column, job.row + 1), testing_support::Click(17, job.row),
         testing_support::Click(19, job.row), testing_support::RightClick(column, job.row),
         testing_support::Click(column, job.row)}));
    platform::Console console(device);
    console.GotoXY(1, job.row);
    console.Write(job.question);
    EXPECT_EQ(ReadAnswer(console, job), answer);
    EXPECT_EQ(device.keys_left(), 0u);
    EXPECT_EQ(RowOf(console.screen(), job.row), std::string("Reset GAME.CON? <Y/N> ==>") + answer);
  }
}

// Each dot is shown as its step is done: before the file is created, once it exists,
// after each piece, once it is closed (renamed into place).
TEST_F(ResetDialogueTest, DotsShowEachStepAsItHappens) {
  FaultFileSystem fs;
  ScriptedConsole device(testing_support::Text("ynn"));
  struct Seen {
    int dots;
    int opens;
    int renames;
  };
  std::vector<Seen> seen;
  const std::string label = "Reseting USER.CON";
  device.OnPresent([&](const term::TextScreen& screen) {
    const std::string row = RowOf(screen, 2);
    if (row.starts_with(label) && !row.ends_with("Done.")) {
      seen.push_back({static_cast<int>(row.size() - label.size()), fs.Calls(Call::kOpen),
                      fs.Calls(Call::kRename)});
    }
  });
  ASSERT_EQ(Run(device, fs), 0);

  ASSERT_EQ(seen.size(), 11u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(seen[i].dots, i + 1) << "present " << i;
  EXPECT_EQ(seen[0].opens, 0);        // first dot: nothing opened yet
  EXPECT_GE(seen[1].opens, 1);        // second: the file exists
  EXPECT_EQ(seen[9].renames, 0);      // after the last piece: not yet in place
  EXPECT_EQ(seen[10].renames, 1);     // last: closed and in place
  EXPECT_EQ(Read("user.con").size(), static_cast<size_t>(kUserConBytes));
  EXPECT_EQ(Files(), (std::set<std::string>{"user.con"}));
}

// A later version's folder: each yes writes the game's own script byte for byte, under
// the name that stands there in any case, else the name the game's resource file gives it.
TEST_F(ResetDialogueTest, ALaterGamesScriptsKeepTheirNames) {
  Write("game.con", "old game.con\r\n");
  const GameScripts game{{"user\nscript\n", "game\r\nscript", ""},
                         {"USER.CON", "GAME.CON", "DEFS.CON"}};
  ScriptedConsole device(testing_support::Text("yyy"));
  const platform::ProgramEnded ended = Ending([&] {
    platform::Console console(device);
    RunResetDialogue(console, platform::Folder(dir_.path()), &game);
  });
  EXPECT_EQ(ended.exit_code, -1);
  EXPECT_EQ(Files(), (std::set<std::string>{"DEFS.CON", "USER.CON", "game.con"}));
  EXPECT_EQ(Read("USER.CON"), game.texts[0]);
  EXPECT_EQ(Read("game.con"), game.texts[1]);
  EXPECT_EQ(Read("DEFS.CON"), game.texts[2]);
  EXPECT_EQ(RowOf(device.last_presented(), 2),
            "Reseting USER.CON" + std::string(11, '.') + " Done.");
}

struct FailureCase {
  const char* name;
  Call call;
  int number;
  int dots;  // dots shown before the report; -1: wherever the buffered write happens
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTest : public ResetDialogueTest,
                    public ::testing::WithParamInterface<FailureCase> {};

// A failure while GAME.CON is written: the report follows the dots, the program ends with
// the error number, the old game.con stays as it was and no question follows.
TEST_P(FailureTest, LeavesTheOldFileAndEndsWithTheNumber) {
  const FailureCase& c = GetParam();
  const std::string old_game = "old game.con\r\n";
  Write("game.con", old_game);
  FaultFileSystem fs;
  fs.FailCall(c.call, 1, c.number, false, "game.con");
  ScriptedConsole device(testing_support::Text("yyy"));
  EXPECT_EQ(Run(device, fs), c.number);
  const std::string dots = c.dots < 0 ? "\\.{2,13}" : "\\.{" + std::to_string(c.dots) + "}";
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.",
                c.number);
  const std::string row = RowOf(device.last_presented(), 5);
  EXPECT_TRUE(std::regex_match(row, std::regex("Reseting GAME\\.CON" + dots + report)))
      << row;
  EXPECT_EQ(RowOf(device.last_presented(), 7), "");  // no third question
  EXPECT_EQ(Read("game.con"), old_game);
  EXPECT_EQ(Read("user.con").size(), static_cast<size_t>(kUserConBytes));
  EXPECT_EQ(Files(), (std::set<std::string>{"game.con", "user.con"}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(FailureCase{"WriteProtectedAtCreation", Call::kOpen, 150, 1},
                      FailureCase{"DiskFullOnAWrite", Call::kWrite, 101, -1},
                      FailureCase{"NotReadyAtTheFlush", Call::kFlush, 152, 13},
                      FailureCase{"RenameRefused", Call::kRename, 5, 13}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

// Requests the break key when game.con is first opened, as a user pressing Ctrl+C while
// the file is being created.
class BreakOnOpen : public FaultFileSystem {
 public:
  int Open(const std::string& path, platform::OpenMode mode, int* handle) override {
    if (!done_ && path.find("game.con") != std::string::npos) {
      done_ = true;
      platform::RequestBreak();
    }
    return FaultFileSystem::Open(path, mode, handle);
  }

 private:
  bool done_ = false;
};

TEST_F(ResetDialogueTest, BreakWhileWritingLeavesTheFileAsItWas) {
  const std::string old_game = "old game.con\r\n";
  Write("game.con", old_game);
  BreakOnOpen fs;
  ScriptedConsole device(testing_support::Text("yyy"));
  EXPECT_EQ(Run(device, fs), 255);
  platform::ClearBreak();
  EXPECT_EQ(RowOf(device.last_presented(), 5), "Reseting GAME.CON.^C");
  EXPECT_EQ(RowOf(device.last_presented(), 7), "");
  EXPECT_EQ(Read("game.con"), old_game);
  EXPECT_EQ(Read("user.con").size(), static_cast<size_t>(kUserConBytes));
  EXPECT_EQ(Files(), (std::set<std::string>{"game.con", "user.con"}));
}


// ---- A later version's own scripts

std::string Atomic(const std::string& name) {
  std::string text = ReadAll(std::string(ATOMIC_CON_DIR) + "/" + name);
  if (text.empty()) ADD_FAILURE() << "no " << name << " in " << ATOMIC_CON_DIR;
  return text;
}

// The text is written byte for byte in as many pieces as the job has, a step before the
// file is created, once it exists, after each piece and once it is in place: the progress
// of each job shows as many dots as for 1.3d, whatever the text.
TEST(WriteGameScriptTest, TheTextWholeWithTheStepsOfTheJob) {
  const std::string texts[] = {
      "",
      "no line end at all",
      "\n",
      "one line\r\nand a last one without its line end",
      std::string(100000, 'x') + "\r\nshort\r\n",
      Atomic("GAME.CON"),
      Atomic("USER.CON"),
  };
  for (const ResetJob& job : ResetJobs()) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(job.file_name) + ", a text of " + std::to_string(text.size()) +
                   " bytes");
      TempFolder dir;
      FaultFileSystem fs;
      struct Step {
        int opens, renames;
      };
      std::vector<Step> steps;
      WriteGameScript(platform::Folder(dir.path(), fs), job, text, "SCRIPT.CON", [&] {
        steps.push_back({fs.Calls(Call::kOpen), fs.Calls(Call::kRename)});
      });
      ASSERT_EQ(steps.size(), static_cast<size_t>(job.pieces + 3));
      EXPECT_EQ(steps.front().opens, 0);                 // nothing opened yet
      EXPECT_GE(steps[1].opens, 1);                      // the file exists
      EXPECT_EQ(steps[steps.size() - 2].renames, 0);     // every piece written, not in place
      EXPECT_EQ(steps.back().renames, 1);                // closed and in place
      EXPECT_EQ(dir.Names(), std::set<std::string>{"SCRIPT.CON"});
      EXPECT_TRUE(ReadAll(dir / "SCRIPT.CON") == text);
    }
  }
}

// The file keeps the name that stands in the folder in any case; where none stands it is
// created under the name given (the GRP's), not in lower case.
TEST(WriteGameScriptTest, TheNameStandingElseTheGivenOne) {
  const struct {
    const char* standing;  // nullptr: none
    const char* given;
    const char* written;
  } cases[] = {
      {"user.con", "USER.CON", "user.con"},
      {"User.Con", "USER.CON", "User.Con"},
      {"USER.CON", "user.con", "USER.CON"},
      {nullptr, "USER.CON", "USER.CON"},
      {nullptr, "game.con", "game.con"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.standing ? c.standing : "none") + ", given " + c.given);
    TempFolder dir;
    if (c.standing != nullptr) WriteAll(dir / c.standing, "old text\r\n");
    WriteGameScript(platform::Folder(dir.path()), ResetJobs()[0], "new text\n", c.given, [] {});
    EXPECT_EQ(dir.Names(), std::set<std::string>{c.written});
    EXPECT_EQ(ReadAll(dir / c.written), "new text\n");
  }
}

// With a later version's scripts, each yes writes that game's own script under its name, a
// no leaves the file alone, and the screen is the one the same answers give for 1.3d.
TEST(RunResetDialogueTest, ALaterVersionsScriptsWithTheScreenOf13d) {
  GameScripts game;
  game.texts = {Atomic("USER.CON"), Atomic("GAME.CON"), Atomic("DEFS.CON")};
  game.names = {"USER.CON", "GAME.CON", "defs.con"};
  const auto run = [](const TempFolder& dir, const GameScripts* scripts) {
    ScriptedConsole device(testing_support::Text("yny"));
    platform::Console console(device);
    RunResetDialogue(console, platform::Folder(dir.path()), scripts);
    return console.screen();
  };
  TempFolder later_dir, stock_dir;
  WriteAll(later_dir / "game.con", "old game.con\r\n");
  WriteAll(later_dir / "User.con", "old user.con\r\n");
  const term::TextScreen later = run(later_dir, &game);
  const term::TextScreen stock = run(stock_dir, nullptr);

  EXPECT_EQ(later_dir.Names(), (std::set<std::string>{"User.con", "defs.con", "game.con"}));
  EXPECT_TRUE(ReadAll(later_dir / "User.con") == game.texts[0]);
  EXPECT_EQ(ReadAll(later_dir / "game.con"), "old game.con\r\n");
  EXPECT_TRUE(ReadAll(later_dir / "defs.con") == game.texts[2]);
  EXPECT_EQ(RowOf(later, 2), "Reseting USER.CON........... Done.");
  EXPECT_EQ(testing_support::ScreenText(later), testing_support::ScreenText(stock));
  EXPECT_EQ(testing_support::ColorGrid(later), testing_support::ColorGrid(stock));
  EXPECT_EQ(later.cursor_row(), stock.cursor_row());
  EXPECT_EQ(later.cursor_column(), stock.cursor_column());
}

}  // namespace
}  // namespace restock
