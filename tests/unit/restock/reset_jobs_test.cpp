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
#include "platform/program_end.h"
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

}  // namespace
}  // namespace restock
