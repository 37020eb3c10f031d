// Saves where the folder refuses the temporary file but the file itself may be written:
// the file is rewritten in place. The same on every system (the failures are injected).

#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/files.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using testing_support::Ending;
using testing_support::FaultFileSystem;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::WriteAll;
using testing_support::WriteLines;
using Call = FaultFileSystem::Call;

// A folder that refuses new files, around a file that may be written: the file is
// rewritten in place, longer or shorter than before, and stays the same file.
TEST(InPlaceTest, FolderRefusingTheTemporaryRewritesTheFileInPlace) {
  for (const size_t lines : {size_t{2}, size_t{20000}}) {
    SCOPED_TRACE(lines);
    TempFolder dir;
    WriteAll(dir / "user.con", std::string(5000, 'o'));
    struct stat before;
    ASSERT_EQ(::stat((dir / "user.con").c_str(), &before), 0);
    FaultFileSystem faults;
    faults.FailCall(Call::kOpen, 2, EACCES);  // the temporary file
    std::vector<std::string> content(lines, "a new line");
    std::string expected;
    for (const std::string& line : content) expected += line + "\r\n";
    WriteLines(Folder(dir.path(), faults), "user.con", content);
    EXPECT_EQ(ReadAll(dir / "user.con"), expected);
    struct stat after;
    ASSERT_EQ(::stat((dir / "user.con").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(faults.Calls(Call::kRename), 0);
    EXPECT_EQ(faults.Calls(Call::kFsync), 1);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"user.con"});
  }
}

// Where the in-place rewrite cannot reserve the new size, nothing of the old file
// changes; where the folder refuses for another reason, or the file is new, there is no
// rewrite in place.
TEST(InPlaceTest, FailuresBeforeTheFirstByteLeaveTheOldFile) {
  struct Case {
    const char* what;
    int temp_err;  // how the folder refuses the temporary file
    bool exists;
    Call call;     // and a further failure, if any
    int err;
    int number;
  };
  const Case cases[] = {
      {"no space for the new size", EACCES, true, Call::kReserve, ENOSPC, 101},
      {"read-only file system", EROFS, true, Call::kReserve, 0, 150},
      {"a new file in a closed folder", EPERM, false, Call::kReserve, 0, 5},
  };
  const std::string old_content(300, 'o');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    if (c.exists) WriteAll(dir / "user.con", old_content);
    FaultFileSystem faults;
    faults.FailCall(Call::kOpen, 1, c.temp_err, false, ".tmp-");
    if (c.err != 0) faults.FailCall(c.call, 1, c.err);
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
