// Checked files on every system: names as DOS met them, saves that lose nothing, the
// in-place rewrite, temporary files of dead writers, and each failure's DOS number. The
// save rules run through the system's own file system and through the fault-injecting
// one; the failures are injected through the latter.

#include "platform/files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::Ending;
using testing_support::FaultFileSystem;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::WriteAll;
using testing_support::WriteLines;
using Call = FaultFileSystem::Call;

// The file system a save rule is held to: the system's own, or the fault-injecting one
// with no fault set (every call passed on, counted and named by path on the way).
enum class Through { kSystem, kFaultFileSystem };

class SaveRuleTest : public testing::TestWithParam<Through> {
 protected:
  FileSystem& Fs() {
    if (GetParam() == Through::kSystem) return FileSystem::Real();
    return faults_;
  }
  Folder Here() { return Folder(dir_.path(), Fs()); }

  TempFolder dir_;
  FaultFileSystem faults_;
};

INSTANTIATE_TEST_SUITE_P(Through, SaveRuleTest,
                         testing::Values(Through::kSystem, Through::kFaultFileSystem),
                         [](const testing::TestParamInfo<Through>& param) {
                           return param.param == Through::kSystem ? "System"
                                                                  : "FaultFileSystem";
                         });

// ---- Writing

TEST_P(SaveRuleTest, LinesEndInCrLfAndKeepEveryByte) {
  WriteLines(Here(), "user.con", {"", "trailing  ", std::string("\xFE box"), "last"});
  EXPECT_EQ(ReadAll(dir_ / "user.con"), std::string("\r\ntrailing  \r\n\xFE box\r\nlast\r\n"));
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"user.con"});
}

TEST_P(SaveRuleTest, ContentLargerThanTheBufferArrivesWhole) {
  std::string expected;
  OutputFile file = OutputFile::Create(Here(), "game.con");
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i);
    file.WriteLine(line);
    expected += line + "\r\n";
  }
  const std::vector<uint8_t> record = {1, 2, 3, 0, 255};
  file.WriteRecord(record);
  expected.append("\x01\x02\x03\x00\xFF", 5);
  file.Close();
  EXPECT_EQ(ReadAll(dir_ / "game.con"), expected);
}

TEST_P(SaveRuleTest, NothingReplacedBeforeClose) {
  WriteAll(dir_ / "user.con", "old");
  OutputFile file = OutputFile::Create(Here(), "user.con");
  file.WriteLine("new");
  EXPECT_EQ(ReadAll(dir_ / "user.con"), "old");
  file.Close();
  EXPECT_EQ(ReadAll(dir_ / "user.con"), "new\r\n");
}

TEST_P(SaveRuleTest, DroppedWithoutCloseLeavesOldFileAndNoTemporary) {
  WriteAll(dir_ / "user.con", "old");
  {
    OutputFile file = OutputFile::Create(Here(), "user.con");
    file.WriteLine("new");
  }
  EXPECT_EQ(ReadAll(dir_ / "user.con"), "old");
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"user.con"});
}

// ---- Names as DOS met them

TEST_P(SaveRuleTest, ExistingNameInAnotherCaseIsTheOneReplaced) {
  WriteAll(dir_ / "USER.CON", "old");
  WriteAll(dir_ / "Pelmora.Val", "old");
  WriteLines(Here(), "user.con", {"new"});
  WriteLines(Here(), "pelmora.val", {"new"});
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"USER.CON", "Pelmora.Val"}));
  EXPECT_EQ(ReadAll(dir_ / "USER.CON"), "new\r\n");
  EXPECT_EQ(ReadAll(dir_ / "Pelmora.Val"), "new\r\n");
}

TEST_P(SaveRuleTest, ResolvesExactFirstThenAnyCaseThenLowerCase) {
  WriteAll(dir_ / "GAME.CON", "");
  WriteAll(dir_ / "game.con", "");  // a second file where names differ in case
  WriteAll(dir_ / "DEFS.CON", "");
  const Folder folder = Here();
  if (dir_.Names().count("game.con") == 1) {
    EXPECT_EQ(folder.Resolve("game.con"), dir_ / "game.con");
    EXPECT_EQ(folder.Resolve("GAME.CON"), dir_ / "GAME.CON");
    EXPECT_EQ(folder.Resolve("Game.Con"), dir_ / "GAME.CON");  // the first in sorted order
  } else {
    EXPECT_EQ(folder.Resolve("game.con"), dir_ / "GAME.CON");  // the one file of that name
  }
  EXPECT_EQ(folder.Resolve("defs.con"), dir_ / "DEFS.CON");
  EXPECT_EQ(folder.Resolve("USER.CON"), dir_ / "user.con");
  // A game's own name for a new file keeps its case; a name that stands is still taken.
  EXPECT_EQ(folder.Resolve("USER.CON", platform::NewName::kAsGiven), dir_ / "USER.CON");
  EXPECT_EQ(folder.Resolve("Defs.Con", platform::NewName::kAsGiven), dir_ / "DEFS.CON");
  EXPECT_EQ(folder.FindName("defs.con"), "DEFS.CON");
  EXPECT_EQ(folder.FindName("USER.CON"), std::nullopt);
}

TEST_P(SaveRuleTest, CreatedAsGivenWhereNoneStands) {
  WriteAll(dir_ / "game.con", "old");
  for (const char* name : {"USER.CON", "GAME.CON"}) {
    OutputFile file = OutputFile::Create(Here(), name, platform::NewName::kAsGiven);
    file.WriteBytes("new");
    file.Close();
  }
  EXPECT_EQ(dir_.Names(), (std::set<std::string>{"USER.CON", "game.con"}));
  EXPECT_EQ(ReadAll(dir_ / "game.con"), "new");
}

// The name itself is found without reading the whole folder; only a name that is not
// there as it is written needs the folder's list, and a folder that cannot be listed (it
// may still be searched) holds no other.
TEST(FolderTest, TheNameItselfIsFoundWithoutReadingTheFolder) {
  TempFolder dir;
  WriteAll(dir / "user.con", "");
  FaultFileSystem faults;
  faults.FailCall(Call::kList, 1, kAccessDenied, /*and_after=*/true);
  const Folder folder(dir.path(), faults);
  EXPECT_EQ(folder.FindName("user.con"), "user.con");
  EXPECT_EQ(faults.Calls(Call::kList), 0);
  EXPECT_EQ(folder.FindName("game.con"), std::nullopt);
  EXPECT_EQ(folder.Resolve("GAME.CON"), dir / "game.con");
  EXPECT_EQ(faults.Calls(Call::kList), 2);
}

// The look at a start: every name answered as the folder's own Folder answers it, the
// folder listed once for all of them (and for the look's copies), and that list kept even
// when the folder changes afterwards, where a plain Folder lists it anew.
TEST(FolderTest, ListedOnceAnswersEveryNameFromOneListing) {
  TempFolder dir;
  WriteAll(dir / "GAME.CON", "");
  WriteAll(dir / "Game.Con", "");  // a second file where names differ in case
  WriteAll(dir / "defs.con", "");
  FaultFileSystem faults;
  const Folder plain(dir.path(), faults);
  const Folder look = plain.ListedOnce();
  const Folder copy = look;
  const std::vector<std::string> names = {"USER.CON", "game.con", "GAME.CON", "gAME.cON",
                                          "DEFS.CON", "defs.con", "DUKE3D.GRP"};
  std::vector<std::optional<std::string>> looked;
  for (const std::string& name : names) {
    looked.push_back(look.FindName(name));
    EXPECT_EQ(copy.FindName(name), looked.back()) << name;
  }
  EXPECT_EQ(faults.Calls(Call::kList), 1);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(looked[i], plain.FindName(names[i])) << names[i];
  }
  EXPECT_GT(faults.Calls(Call::kList), 2);  // the plain folder's own listings

  WriteAll(dir / "User.Con", "");
  EXPECT_EQ(plain.FindName("USER.CON"), "User.Con");
#ifdef _WIN32
  // The system's own lookup of the name asked for ignores case there.
  EXPECT_EQ(look.FindName("USER.CON"), "User.Con");
#else
  EXPECT_EQ(look.FindName("USER.CON"), std::nullopt);
#endif
  EXPECT_EQ(look.FindName("User.Con"), "User.Con");  // the name itself is still asked for
}

TEST(FolderTest, ListedOnceWhoseListingFailsFindsOnlyTheNamesThemselves) {
  TempFolder dir;
  WriteAll(dir / "user.con", "");
  FaultFileSystem faults;
  faults.FailCall(Call::kList, 1, kAccessDenied);  // the first listing only
  const Folder look = Folder(dir.path(), faults).ListedOnce();
#ifdef _WIN32
  EXPECT_EQ(look.FindName("USER.CON"), "user.con");  // the system's lookup ignores case
#else
  EXPECT_EQ(look.FindName("USER.CON"), std::nullopt);
#endif
  EXPECT_EQ(look.FindName("GAME.CON"), std::nullopt);
  EXPECT_EQ(look.FindName("user.con"), "user.con");
  EXPECT_EQ(faults.Calls(Call::kList), 1);
}

// ---- What is refused

TEST_P(SaveRuleTest, DirectoryInTheWayIsRefusedAtCreation) {
  fs::create_directory(dir_ / "USER.CON");
  bool created = false;
  const ProgramEnded ended = Ending([&] {
    OutputFile file = OutputFile::Create(Here(), "user.con");
    created = true;
  });
  EXPECT_FALSE(created);
  EXPECT_EQ(ended.exit_code, 5);
  EXPECT_TRUE(fs::is_directory(dir_ / "USER.CON"));
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"USER.CON"});
}

TEST_P(SaveRuleTest, MissingFolderIsPathNotFound) {
  const ProgramEnded ended =
      Ending([&] { OutputFile::Create(Folder(dir_ / "gone", Fs()), "user.con"); });
  EXPECT_EQ(ended.exit_code, 3);
}

// ---- Reading a record

TEST_P(SaveRuleTest, ReadsRecordsAndReportsEachFailure) {
  std::string content(300, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  WriteAll(dir_ / "PELMORA.VAL", content);
  const Folder folder = Here();
  std::vector<uint8_t> record(271);
  InputFile file = InputFile::Open(folder, "pelmora.val");
  file.ReadRecord(record);
  file.Close();
  EXPECT_EQ(std::string(record.begin(), record.end()), content.substr(0, 271));

  WriteAll(dir_ / "short.val", std::string(270, 'x'));
  WriteAll(dir_ / "empty.val", "");
  fs::create_directory(dir_ / "dir.val");
  struct Case {
    const char* name;
    int number;
  };
  const Case cases[] = {{"short.val", 100}, {"empty.val", 100}, {"missing.val", 2},
                        {"dir.val", 5}};
  for (const Case& c : cases) {
    const ProgramEnded ended = Ending([&] {
      InputFile input = InputFile::Open(folder, c.name);
      input.ReadRecord(record);
    });
    EXPECT_EQ(ended.exit_code, c.number) << c.name;
  }
}

TEST(InputFileTest, ReadFaultIsReportedWithItsNumber) {
  TempFolder dir;
  WriteAll(dir / "pelmora.val", std::string(271, 'x'));
  FaultFileSystem faults;
  faults.FailCall(Call::kRead, 1, kReadFault);
  std::vector<uint8_t> record(271);
  const ProgramEnded ended = Ending([&] {
    InputFile input = InputFile::Open(Folder(dir.path(), faults), "pelmora.val");
    input.ReadRecord(record);
  });
  EXPECT_EQ(ended.exit_code, 161);
}

// ---- Temporary files of dead writers

// A save killed outright leaves its temporary file; the next save of that file removes
// those whose writer is gone (its name in any case, as DOS compared names), and no other
// file.
TEST_P(SaveRuleTest, TemporariesOfDeadWritersAreRemoved) {
  const testing_support::LiveProcess live;
  const std::string dead = std::to_string(testing_support::kNoSuchProcess);
  const std::string alive = std::to_string(live.id());
  WriteAll(dir_ / "USER.CON", "old");
  const std::vector<std::string> stale = {"USER.CON.tmp-" + dead + "-1",
                                          "USER.CON.tmp-" + dead + "-27",
                                          "user.con.TMP-" + dead + "-3"};
  const std::set<std::string> kept = {
      "USER.CON",
      "USER.CON.tmp-" + alive + "-1",  // its writer still runs
      "GAME.CON.tmp-" + dead + "-1",   // another target's
      "USER.CON.tmp-" + dead,          // not of the pattern
      "USER.CON.tmp-" + dead + "-x",
      "USER.CON.tmp-" + dead + "-2",  // a folder, not a file
  };
  for (const std::string& name : stale) WriteAll(dir_ / name, "half");
  for (const std::string& name : kept) {
    if (name.ends_with("-2")) {
      fs::create_directory(dir_ / name);
    } else if (name != "USER.CON") {
      WriteAll(dir_ / name, "keep");
    }
  }
  WriteLines(Here(), "user.con", {"new"});
  EXPECT_EQ(dir_.Names(), kept);
  EXPECT_EQ(ReadAll(dir_ / "USER.CON"), "new\r\n");
}

// ---- Failures

// A failure anywhere in a save: the number as exit code and in the report, the old file
// byte for byte as it was, and no temporary file left behind.
TEST(OutputFileTest, FailedSaveLeavesOldFileAndReportsItsNumber) {
  struct Case {
    const char* what;
    Call call;
    int nth;
    int number;
  };
  const Case cases[] = {
      {"disk full on the first write", Call::kWrite, 1, kDiskFull},
      {"disk full on the third write", Call::kWrite, 3, kDiskFull},
      {"quota on a write", Call::kWrite, 2, kDiskFull},
      {"write fault", Call::kWrite, 1, kWriteFault},
      {"flush to disk fails", Call::kFlush, 1, kWriteFault},
      {"no space at close", Call::kClose, 2, kDiskFull},
      {"rename refused", Call::kRename, 1, kAccessDenied},
      {"write-protected at creation", Call::kOpen, 2, kWriteProtected},
      {"read-only file at creation", Call::kOpen, 1, kAccessDenied},
      {"drive not ready at creation", Call::kOpen, 1, kDriveNotReady},
      {"too many open files", Call::kOpen, 2, kTooManyOpenFiles},
      {"the old file's kind unknown", Call::kStatus, 1, kGeneralFailure},
      {"the old file's identity refused", Call::kKeepIdentity, 1, kAccessDenied},
  };
  std::string old_content;
  for (int i = 0; i < 5000; ++i) old_content += "old line " + std::to_string(i) + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    WriteAll(dir / "USER.CON", old_content);
    FaultFileSystem faults;
    faults.FailCall(c.call, c.nth, c.number);
    Folder folder(dir.path(), faults);
    const ProgramEnded ended = Ending([&folder] {
      OutputFile file = OutputFile::Create(folder, "user.con");
      for (int i = 0; i < 20000; ++i) file.WriteLine("a new line that is rather long " + std::to_string(i));
      file.Close();
    });
    EXPECT_EQ(ended.exit_code, c.number);
    EXPECT_TRUE(ended.report.starts_with("Runtime error " + std::string(c.number < 100 ? "00" : "") +
                                         std::to_string(c.number) + " at "))
        << ended.report;
    EXPECT_EQ(ReadAll(dir / "USER.CON"), old_content);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"USER.CON"});
  }
}

TEST(OutputFileTest, ShortWriteThenDiskFullIsError101) {
  TempFolder dir;
  WriteAll(dir / "pelmora.val", std::string(271, 'x'));
  FaultFileSystem faults;
  faults.ShortWrite(1, 100);
  faults.FailCall(Call::kWrite, 2, kDiskFull);
  const ProgramEnded ended = Ending([&] {
    OutputFile file = OutputFile::Create(Folder(dir.path(), faults), "pelmora.val");
    file.WriteRecord(std::vector<uint8_t>(271, 7));
    file.Close();
  });
  EXPECT_EQ(ended.exit_code, 101);
  EXPECT_EQ(ReadAll(dir / "pelmora.val"), std::string(271, 'x'));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"pelmora.val"});
}

TEST(OutputFileTest, ShortWritesThatGoOnAreNotAFailure) {
  TempFolder dir;
  FaultFileSystem faults;
  faults.ShortWrite(1, 3);
  faults.ShortWrite(2, 1);
  OutputFile file = OutputFile::Create(Folder(dir.path(), faults), "pelmora.val");
  file.WriteLine("abcdefgh");
  file.Close();
  EXPECT_EQ(ReadAll(dir / "pelmora.val"), "abcdefgh\r\n");
}

// A temporary file's name that is taken (by a file of another save) is passed over for the
// next one.
TEST(OutputFileTest, ATakenTemporaryNameIsPassedOver) {
  TempFolder dir;
  WriteAll(dir / "user.con", "old");
  FaultFileSystem faults;
  faults.FailCall(Call::kOpen, 1, kFileExists, false, ".tmp-");
  WriteLines(Folder(dir.path(), faults), "user.con", {"new"});
  EXPECT_EQ(ReadAll(dir / "user.con"), "new\r\n");
  EXPECT_EQ(faults.Calls(Call::kOpen), 3);  // the old file, a taken name, the next one
  EXPECT_EQ(dir.Names(), std::set<std::string>{"user.con"});
}

// After the rename the folder is flushed (where the system needs that); a failing flush is
// reported, the new file in place all the same.
class FolderFlushWatch : public FaultFileSystem {
 public:
  explicit FolderFlushWatch(std::string target) : target_(std::move(target)) {}
  // What the target held when its folder was flushed.
  std::string seen;

  int FlushFolder(const std::string& folder) override {
    seen = ReadAll(target_);
    return FaultFileSystem::FlushFolder(folder);
  }

 private:
  std::string target_;
};

TEST(OutputFileTest, FolderIsFlushedAfterTheRename) {
  for (const int number : {0, int{kWriteFault}}) {
    SCOPED_TRACE(number);
    TempFolder dir;
    WriteAll(dir / "user.con", "old");
    FolderFlushWatch watch(dir / "user.con");
    if (number != 0) watch.FailCall(Call::kFlushFolder, 1, number);
    const ProgramEnded ended = Ending([&] {
      WriteLines(Folder(dir.path(), watch), "user.con", {"new"});
    });
    EXPECT_EQ(ended.exit_code, number == 0 ? -1 : number);
    EXPECT_EQ(watch.Calls(Call::kFlush), 1);
    EXPECT_EQ(watch.Calls(Call::kFlushFolder), 1);
    EXPECT_EQ(watch.seen, "new\r\n");  // the rename came first
    EXPECT_EQ(ReadAll(dir / "user.con"), "new\r\n");
    EXPECT_EQ(dir.Names(), std::set<std::string>{"user.con"});
  }
}

// ---- The in-place rewrite

// A folder that refuses new files, around a file that may be written: the file is
// rewritten in place, longer or shorter than before, and stays the same file (a second
// name for it sees the new content).
TEST(InPlaceTest, FolderRefusingTheTemporaryRewritesTheFileInPlace) {
  for (const size_t lines : {size_t{2}, size_t{20000}}) {
    SCOPED_TRACE(lines);
    TempFolder dir;
    WriteAll(dir / "user.con", std::string(5000, 'o'));
    fs::create_hard_link(dir / "user.con", dir / "second-name");
    FaultFileSystem faults;
    faults.FailCall(Call::kOpen, 2, kAccessDenied);  // the temporary file
    std::vector<std::string> content(lines, "a new line");
    std::string expected;
    for (const std::string& line : content) expected += line + "\r\n";
    WriteLines(Folder(dir.path(), faults), "user.con", content);
    EXPECT_EQ(ReadAll(dir / "user.con"), expected);
    EXPECT_EQ(ReadAll(dir / "second-name"), expected);
    EXPECT_EQ(faults.Calls(Call::kRename), 0);
    EXPECT_EQ(faults.Calls(Call::kFlush), 1);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"second-name", "user.con"}));
  }
}

// Where the in-place rewrite cannot reserve the new size, nothing of the old file
// changes; where the folder refuses for another reason, or the file is new, there is no
// rewrite in place.
TEST(InPlaceTest, FailuresBeforeTheFirstByteLeaveTheOldFile) {
  struct Case {
    const char* what;
    int temp_number;  // how the folder refuses the temporary file
    bool exists;
    int reserve_number;  // and how reserving the space fails, if it does
    int number;
  };
  const Case cases[] = {
      {"no space for the new size", kAccessDenied, true, kDiskFull, 101},
      {"read-only file system", kWriteProtected, true, 0, 150},
      {"a new file in a closed folder", kAccessDenied, false, 0, 5},
  };
  const std::string old_content(300, 'o');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    if (c.exists) WriteAll(dir / "user.con", old_content);
    FaultFileSystem faults;
    faults.FailCall(Call::kOpen, 1, c.temp_number, false, ".tmp-");
    if (c.reserve_number != 0) faults.FailCall(Call::kReserve, 1, c.reserve_number);
    const ProgramEnded ended = Ending([&] {
      WriteLines(Folder(dir.path(), faults), "user.con", {std::string(1000, 'n')});
    });
    EXPECT_EQ(ended.exit_code, c.number);
    EXPECT_EQ(faults.Calls(Call::kWrite), 0);
    if (c.exists) {
      EXPECT_EQ(ReadAll(dir / "user.con"), old_content);
      EXPECT_EQ(dir.Names(), std::set<std::string>{"user.con"});
    } else {
      EXPECT_EQ(dir.Names(), std::set<std::string>{});
    }
  }
}

}  // namespace
}  // namespace platform
