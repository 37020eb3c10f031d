// The build-time reader of the stock scripts: a sound copy in any spelling passes, a
// damaged or incomplete one stops the build with one message naming what differs.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/temp_folder.h"

namespace scripts {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::WriteAll;

#ifndef STOCK_GEN
// A STOCK_GEN defined by the build takes precedence; otherwise the tool is looked for under
// BUILD_DIR, pasted into the command as a string literal.
#define STOCK_GEN BUILD_DIR "/tools/stock_gen"
#endif

// The result of one run of the tool; exit_code is -1 when the tool could not be started or did not
// exit normally.
struct GenRun {
  int exit_code;
  std::string output;  // standard output and standard error
};

GenRun RunStockGen(const std::string& folder, const std::string& output) {
  // Each path is single-quoted so spaces survive the shell; 2>&1 puts error messages into the same
  // pipe, and </dev/null keeps the tool from waiting on the test's input.
  const std::string command =
      "'" STOCK_GEN "' '" + folder + "' '" + output + "' 2>&1 </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  std::string text;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = ::pclose(pipe);
  // A run ended by a signal counts as -1: tests that want 0 fail, and tests that want a failure
  // still see one.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// A copy of the stock folder, the three files under the names given.
void CopyStock(const std::string& to, const std::string& user, const std::string& game,
               const std::string& defs) {
  // copy_file refuses an existing target, so each call needs a folder not used before.
  fs::create_directory(to);
  fs::copy_file(std::string(STOCK_CON_DIR) + "/USER.CON", to + "/" + user);
  fs::copy_file(std::string(STOCK_CON_DIR) + "/GAME.CON", to + "/" + game);
  fs::copy_file(std::string(STOCK_CON_DIR) + "/DEFS.CON", to + "/" + defs);
  for (const auto& entry : fs::directory_iterator(to)) {
    // The copies may keep the source files' read-only permissions, and the cases below rewrite
    // them.
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  }
}

// With no newline, find gives npos and npos + 1 wraps to 0, so the whole text comes back.
std::string WithoutFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

// Each '\n' becomes "\r\n"; text that already has "\r\n" would gain a second '\r', so only files
// with LF line ends are passed in.
std::string ToCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(StockGenTest, AnySpellingAndEitherLineEndGiveTheSameTexts) {
  TempFolder dir;
  const GenRun reference = RunStockGen(STOCK_CON_DIR, dir / "reference.cpp");
  ASSERT_EQ(reference.exit_code, 0) << reference.output;

  // Three different spellings, and below only two of the files are turned to CRLF, so one run
  // mixes both line ends.
  CopyStock(dir / "stock", "user.con", "Game.Con", "defs.CON");
  WriteAll(dir / "stock/Game.Con", ToCrLf(ReadAll(dir / "stock/Game.Con")));
  WriteAll(dir / "stock/user.con", ToCrLf(ReadAll(dir / "stock/user.con")));
  const GenRun copy = RunStockGen(dir / "stock", dir / "copy.cpp");
  ASSERT_EQ(copy.exit_code, 0) << copy.output;
  // The first line names the folder read; the rest is the same.
  EXPECT_EQ(WithoutFirstLine(ReadAll(dir / "copy.cpp")),
            WithoutFirstLine(ReadAll(dir / "reference.cpp")));
}

TEST(StockGenTest, DamagedOrMissingFileStopsWithOneMessageNamingIt) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> damage;
    std::vector<std::string> message_parts;
  };
  auto change_byte = [](const std::string& path, size_t at) {
    std::string text = ReadAll(path);
    // A byte that is already 'x' becomes 'y', so the byte always changes.
    text[at] = text[at] == 'x' ? 'y' : 'x';
    WriteAll(path, text);
  };
  auto replace = [](const std::string& path, const std::string& from, const std::string& to) {
    std::string text = ReadAll(path);
    // Only the first occurrence of `from` is replaced.
    text.replace(text.find(from), from.size(), to);
    WriteAll(path, text);
  };
  const Case cases[] = {
      {"one byte of GAME.CON changed",
       [&](const std::string& f) { change_byte(f + "/GAME.CON", 50000); },
       {"GAME.CON", "piece 7", "CRC-32 expected 3E72C53A"}},
      {"the stock tripbomb radius changed in USER.CON",
       [&](const std::string& f) { replace(f + "/USER.CON", " 3880", " 3800"); },
       {"USER.CON", "section Settings", "CRC-32 expected 9090BC89"}},
      {"a blank added in DEFS.CON",
       [&](const std::string& f) { replace(f + "/DEFS.CON", "\n\n", "\n \n"); },
       {"DEFS.CON", "piece ", "byte count as written expected"}},
      {"a line added at the end of DEFS.CON",
       [&](const std::string& f) { WriteAll(f + "/DEFS.CON", ReadAll(f + "/DEFS.CON") + "x\n"); },
       {"DEFS.CON", "whole", "line count expected 983, found 984"}},
      {"DEFS.CON missing", [](const std::string& f) { fs::remove(f + "/DEFS.CON"); },
       {"DEFS.CON", "not found"}},
      {"GAME.CON without its rule lines",
       [&](const std::string& f) { WriteAll(f + "/GAME.CON", "/*\nno rule\n"); },
       {"GAME.CON", "rule"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case keeps one case's damage out of the next and gives copy_file new
    // targets.
    TempFolder dir;
    CopyStock(dir / "stock", "USER.CON", "GAME.CON", "DEFS.CON");
    c.damage(dir / "stock");
    const GenRun run = RunStockGen(dir / "stock", dir / "out.cpp");
    EXPECT_NE(run.exit_code, 0);
    for (const std::string& part : c.message_parts) {
      EXPECT_NE(run.output.find(part), std::string::npos) << run.output;
    }
    // Exactly one newline in all the output means the failure is reported as a single line.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    // A failed run must leave no partial output file behind.
    EXPECT_FALSE(fs::exists(dir / "out.cpp"));
  }
}

}  // namespace
}  // namespace scripts
