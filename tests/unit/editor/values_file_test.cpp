// The values file: load and save byte for byte, the failures that end the program, and
// saves that lose nothing on a full disk.

#include "editor/values_file.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/files.h"
#include "platform/program_end_capture.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace editor {

using values::DecodeRecord;
using values::EncodeRecord;
using values::FactoryTable;
using values::Record;
using values::ValueTable;
namespace {

namespace fs = std::filesystem;
using platform::Folder;
using platform::ProgramEnded;
using testing_support::ArbitraryRecord;
using testing_support::Bytes;
using testing_support::Ending;
using testing_support::FaultFileSystem;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::WriteAll;
using Call = FaultFileSystem::Call;

// ---- Helpers

// The user.con a save of `table` writes, taken from a save into a folder of its own.
std::string UserConOf(const ValueTable& table) {
  // Saves into a fresh folder of its own, so tests can compare a user.con against what a save of
  // the same table writes, without touching the folder under test.
  TempFolder folder;
  SaveAll(table, Folder(folder.path()));
  return ReadAll(folder / "user.con");
}

// ---- Load and save

class ValuesFileTest : public testing::Test {
 protected:
  TempFolder folder_;
  Folder Here() const { return Folder(folder_.path()); }
};

// A length byte of 0xFF in a field of width 3 yields exactly the 3 text bytes at offsets 1 to 3. A
// length of 1 in a width-5 field yields only byte 164. The save must still write back the
// oversized length and the four slack bytes unchanged, so the whole 271-byte record compares
// equal.
TEST_F(ValuesFileTest, LoadAndSaveKeepAll271BytesSlackAndOversizedLengthsIncluded) {
  Record original = ArbitraryRecord(1);
  original[0] = 0xFF;   // regularHealth, width 3
  original[20] = 5;     // steroidBottle, width 4
  original[265] = 6;    // episode3Boss, width 5
  original[163] = 1;    // blastRadius.rpg: one character, four of slack
  WriteAll(folder_ / "pelmora.val", Bytes(original));

  ValueTable table;
  LoadValues(table, Here());
  const std::string chars = Bytes(original);
  EXPECT_EQ(table.player.regularHealth.Text(), chars.substr(1, 3));
  EXPECT_EQ(table.player.steroidBottle.Text(), chars.substr(21, 4));
  EXPECT_EQ(table.enemy.episode3Boss.Text(), chars.substr(266, 5));
  EXPECT_EQ(table.blastRadius.rpg.Text(), chars.substr(164, 1));

  SaveAll(table, Here());
  EXPECT_EQ(ReadAll(folder_ / "pelmora.val"), Bytes(original));
  EXPECT_EQ(ReadAll(folder_ / "user.con"), UserConOf(table));
  // No temporary or backup file may be left beside the two files.
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"pelmora.val", "user.con"}));
}

TEST_F(ValuesFileTest, ALongerFileCountsItsFirst271BytesAndASaveCutsItTo271) {
  const Record record = ArbitraryRecord(2);
  // A 300-byte file: the 271-byte record followed by 29 extra bytes. Load takes only the first
  // 271, so re-encoding the table gives back the record alone.
  WriteAll(folder_ / "pelmora.val", Bytes(record) + std::string(29, '\x7F'));

  ValueTable table;
  LoadValues(table, Here());
  EXPECT_EQ(Bytes(EncodeRecord(table)), Bytes(record));

  SaveAll(table, Here());
  // The save writes exactly 271 bytes, so the 29 trailing bytes are gone.
  EXPECT_EQ(ReadAll(folder_ / "pelmora.val"), Bytes(record));
}

struct LoadFailure {
  const char* name;
  std::function<void(const TempFolder&)> setup;
  // The exit code the load is expected to end with; the report must begin with the same number.
  int exit_code;
  // Lets gtest print a case by its name alone when a test fails.
  friend std::ostream& operator<<(std::ostream& out, const LoadFailure& c) {
    return out << c.name;
  }
};

class LoadFailureTest : public testing::TestWithParam<LoadFailure> {};

TEST_P(LoadFailureTest, EndsTheProgramWithTheErrorNumberAndTouchesNothing) {
  TempFolder folder;
  GetParam().setup(folder);
  // Taken before the load, so the check below proves the failed load created and removed nothing.
  const std::set<std::string> names = folder.Names();
  // Starting from the factory table shows that a failed load leaves the table as it was, with no
  // field partly filled.
  ValueTable table = FactoryTable();

  // Ending runs the load and hands back the ProgramEnded it raised, with its exit code and report
  // text.
  const ProgramEnded ended = Ending([&] { LoadValues(table, Folder(folder.path())); });

  EXPECT_EQ(ended.exit_code, GetParam().exit_code);
  char prefix[32];
  // For exit code 5 this builds "Runtime error 005 at ". The rfind at position 0 below checks that
  // the report starts with it.
  std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", GetParam().exit_code);
  EXPECT_EQ(ended.report.rfind(prefix, 0), 0u) << ended.report;
  EXPECT_EQ(folder.Names(), names);
  EXPECT_EQ(Bytes(EncodeRecord(table)), Bytes(EncodeRecord(FactoryTable())));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailureTest,
    testing::Values(
        LoadFailure{"Missing", [](const TempFolder&) {}, 2},
        LoadFailure{"OneByteShort",
                    [](const TempFolder& f) {
                      // 270 bytes, one short of a full record, must fail the same way as an empty
                      // file.
                      WriteAll(f / "pelmora.val", Bytes(ArbitraryRecord(3)).substr(0, 270));
                    },
                    100},
        LoadFailure{"Empty", [](const TempFolder& f) { WriteAll(f / "pelmora.val", ""); }, 100},
        LoadFailure{"DirectoryInTheWay",
                    [](const TempFolder& f) { fs::create_directory(f / "pelmora.val"); }, 5}),
    [](const testing::TestParamInfo<LoadFailure>& param) { return std::string(param.param.name); });

// Read-only files are refused only to a user without root rights: the operation runs in a
// child that drops to nobody (65534) first, and reports how it ended as its exit status.
int ExitCodeAsNobody(const std::function<void()>& action) {
  // Dropping to nobody cannot be undone in a process, so the action runs in a forked child and the
  // test process keeps its rights.
  const pid_t child = ::fork();
  if (child == 0) {
    int code = 0;
    // Groups are cleared before the uid is dropped, because afterwards the call is no longer
    // allowed. Failing this while still root gives 90, so the parent can tell a setup failure from
    // an exit code of the code under test.
    if (::setgroups(0, nullptr) != 0 && ::geteuid() == 0) ::_exit(90);
    // The gid is set before the uid for the same reason. Without root, neither is attempted and
    // the child runs as whatever user it already is.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(91);
    // While this capture is alive, an end of the program comes out of action() as a ProgramEnded
    // exception, caught below.
    platform::ScopedEndCapture capture;
    try {
      action();
    } catch (const ProgramEnded& ended) {
      code = ended.exit_code;
    } catch (...) {
      // 92 marks any other exception, and 0 means the action returned normally.
      code = 92;
    }
    ::_exit(code);
  }
  int status = 0;
  // -1 covers a failed fork, a failed wait, or a child killed by a signal. None of these can match
  // an expected exit code.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(ValuesFileTest, AReadOnlyValuesFileIsRefusedAtLoadAndAtSave) {
  const std::string record = Bytes(ArbitraryRecord(4));
  ::chmod(folder_.path().c_str(), 0777);  // nobody may create user.con here
  // The file is written before the mode change, while it is still writable.
  WriteAll(folder_ / "pelmora.val", record);
  ::chmod((folder_ / "pelmora.val").c_str(), 0444);

  EXPECT_EQ(ExitCodeAsNobody([&] {
              ValueTable table;
              LoadValues(table, Here());
            }),
            5);
  // The save first writes user.con into the writable folder, then ends with 5 at the read-only
  // values file. That is why user.con appears in the names below.
  EXPECT_EQ(ExitCodeAsNobody([&] { SaveAll(FactoryTable(), Here()); }), 5);
  EXPECT_EQ(ReadAll(folder_ / "pelmora.val"), record);
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"pelmora.val", "user.con"}));
}

// ---- Saves that lose nothing

constexpr std::string_view kOldUserCon = "the user.con of an earlier save\r\n";

struct DiskFullCase {
  const char* name;
  const char* full_while;     // the file whose writes fail
  // True when the failure hits pelmora.val, so the new user.con has already been renamed into
  // place.
  bool user_con_is_new;       // user.con was complete and in place before the failure
  friend std::ostream& operator<<(std::ostream& out, const DiskFullCase& c) {
    return out << c.name;
  }
};

class DiskFullTest : public testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFullTest, EndsWith101AndLeavesNoHalfWrittenFile) {
  TempFolder folder;
  const std::string old_values = Bytes(ArbitraryRecord(5));
  WriteAll(folder / "user.con", kOldUserCon);
  WriteAll(folder / "pelmora.val", old_values);
  const ValueTable table = FactoryTable();

  FaultFileSystem faults;
  // Writes to the file named by full_while fail with kDiskFull, and (and_after) keep failing, so
  // no retry can succeed.
  faults.FailCall(Call::kWrite, 1, platform::kDiskFull, /*and_after=*/true,
                  GetParam().full_while);
  const ProgramEnded ended = Ending([&] { SaveAll(table, Folder(folder.path(), faults)); });

  EXPECT_EQ(ended.exit_code, 101);
  // In both cases the old record survives, because the values file is never written in place.
  EXPECT_EQ(ReadAll(folder / "pelmora.val"), old_values);
  if (GetParam().user_con_is_new) {
    EXPECT_EQ(ReadAll(folder / "user.con"), UserConOf(table));
  } else {
    EXPECT_EQ(ReadAll(folder / "user.con"), kOldUserCon);
  }
  // No partly written temporary file is left behind.
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"pelmora.val", "user.con"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskFullTest,
                         testing::Values(DiskFullCase{"WhileWritingUserCon", "user.con", false},
                                         DiskFullCase{"WhileWritingValues", "pelmora.val", true}),
                         [](const testing::TestParamInfo<DiskFullCase>& param) {
                           return std::string(param.param.name);
                         });

// A small tmpfs mounted for the test, so that the disk is really full.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    // Mounting needs privileges the test may lack. On failure the reason is kept, and the tests
    // skip instead of failing.
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallDisk() {
    // MNT_DETACH detaches the mount even if something still holds it open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  // Fills the disk, then gives back `free_blocks` blocks.
  void FillLeaving(size_t free_blocks) {
    const std::string filler = path_ + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    // Writes blocks until a write returns 0 or -1, that is, until the small disk refuses more.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    struct statvfs info;
    ASSERT_EQ(::fstatvfs(fd, &info), 0);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // For example, 2 blocks of 4096 bytes give back 8192 bytes. With 0, nothing is given back and
    // the disk stays full.
    const off_t give_back = static_cast<off_t>(free_blocks * info.f_bsize);
    ASSERT_GE(size, give_back);
    // Shortening the filler returns the space, so exactly that many blocks are free.
    ASSERT_EQ(::ftruncate(fd, size - give_back), 0);
    ::close(fd);
  }
  size_t BlockSize() const {
    struct statvfs info;
    // Falls back to 4096 when statvfs fails.
    return ::statvfs(path_.c_str(), &info) == 0 ? info.f_bsize : 4096;
  }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

TEST(RealFullDiskTest, FullWhileWritingUserConLeavesBothOldFiles) {
  TempFolder folder;
  SmallDisk disk(folder.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error();
  const std::string old_values = Bytes(ArbitraryRecord(6));
  WriteAll(folder / "user.con", kOldUserCon);
  WriteAll(folder / "pelmora.val", old_values);
  // No block is left, so the very first write of the new user.con fails, before the values file is
  // touched.
  disk.FillLeaving(0);

  const ProgramEnded ended = Ending([&] { SaveAll(FactoryTable(), Folder(folder.path())); });

  EXPECT_EQ(ended.exit_code, 101);
  EXPECT_EQ(ReadAll(folder / "user.con"), kOldUserCon);
  EXPECT_EQ(ReadAll(folder / "pelmora.val"), old_values);
  // The filler file stays on the disk and is expected among the names.
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"filler", "pelmora.val", "user.con"}));
}

TEST(RealFullDiskTest, FullWhileWritingTheValuesFileLeavesTheOldRecord) {
  const ValueTable table = FactoryTable();
  // Computed in a folder of its own before the small disk is mounted, so it takes none of that
  // disk's room.
  const std::string new_user_con = UserConOf(table);
  TempFolder folder;
  SmallDisk disk(folder.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error();
  const std::string old_values = Bytes(ArbitraryRecord(8));
  // An empty old user.con holds no block, so replacing it frees nothing: the new user.con
  // takes exactly the blocks left, and the values file finds none.
  WriteAll(folder / "user.con", "");
  WriteAll(folder / "pelmora.val", old_values);
  const size_t block = disk.BlockSize();
  // Rounds up to whole blocks. A 5000-byte user.con with 4096-byte blocks needs (5000 + 4095) /
  // 4096 = 2 blocks.
  disk.FillLeaving((new_user_con.size() + block - 1) / block);

  const ProgramEnded ended = Ending([&] { SaveAll(table, Folder(folder.path())); });

  EXPECT_EQ(ended.exit_code, 101);
  // The new user.con fit and was put in place, while the values file that followed found no room.
  EXPECT_EQ(ReadAll(folder / "user.con"), new_user_con);
  EXPECT_EQ(ReadAll(folder / "pelmora.val"), old_values);
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"filler", "pelmora.val", "user.con"}));
}

// Records, in order, every file opened and every rename.
class RecordingFileSystem : public FaultFileSystem {
 public:
  std::vector<std::string> events;
  int Open(const std::string& path, platform::OpenMode mode, int* handle) override {
    // Only the file name is recorded, so the test can match events regardless of the temporary
    // folder's path.
    events.push_back("open " + fs::path(path).filename().string());
    return FaultFileSystem::Open(path, mode, handle);
  }
  int Rename(const std::string& from, const std::string& to) override {
    events.push_back("rename to " + fs::path(to).filename().string());
    return FaultFileSystem::Rename(from, to);
  }
};

TEST_F(ValuesFileTest, UserConIsInPlaceBeforeTheValuesFileIsTouched) {
  WriteAll(folder_ / "pelmora.val", Bytes(ArbitraryRecord(9)));
  RecordingFileSystem recorder;
  SaveAll(FactoryTable(), Folder(folder_.path(), recorder));

  const auto& events = recorder.events;
  // The first rename that puts user.con in place.
  const auto user_con_in_place = std::find(events.begin(), events.end(), "rename to user.con");
  const auto values_touched =
      std::find_if(events.begin(), events.end(), [](const std::string& event) {
        // The first event of any kind whose name contains pelmora.val, whether an open or a
        // rename.
        return event.find("pelmora.val") != std::string::npos;
      });
  ASSERT_NE(user_con_in_place, events.end());
  ASSERT_NE(values_touched, events.end());
  // Iterators into the same vector compare by position, so this checks that user.con was renamed
  // in before any pelmora.val event.
  EXPECT_LT(user_con_in_place, values_touched) << testing::PrintToString(events);
}

TEST_F(ValuesFileTest, AValuesFileThatCannotBeCreatedFailsAfterUserConIsWritten) {
  WriteAll(folder_ / "user.con", kOldUserCon);
  // A directory where the values file should go makes the save fail only at that file, after
  // user.con is done.
  fs::create_directory(folder_ / "pelmora.val");
  const ValueTable table = FactoryTable();

  const ProgramEnded ended = Ending([&] { SaveAll(table, Here()); });

  EXPECT_EQ(ended.exit_code, 5);
  EXPECT_EQ(ReadAll(folder_ / "user.con"), UserConOf(table));
  // The failed save leaves the directory as it found it.
  EXPECT_TRUE(fs::is_directory(folder_ / "pelmora.val"));
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"pelmora.val", "user.con"}));
}

// ---- Reset

TEST_F(ValuesFileTest, ResetWritesTheFactoryRecordAndLeavesUserConAlone) {
  WriteAll(folder_ / "user.con", kOldUserCon);
  WriteAll(folder_ / "pelmora.val", Bytes(ArbitraryRecord(10)));
  // A table full of slack and damaged lengths: the reset leaves none of it.
  ValueTable table = DecodeRecord(ArbitraryRecord(11));

  ResetDefaults(table, Here());

  const std::string factory = Bytes(EncodeRecord(FactoryTable()));
  EXPECT_EQ(Bytes(EncodeRecord(table)), factory);
  EXPECT_EQ(ReadAll(folder_ / "pelmora.val"), factory);
  // Reset writes only the values file, even when a user.con is already there.
  EXPECT_EQ(ReadAll(folder_ / "user.con"), kOldUserCon);
}

TEST_F(ValuesFileTest, ResetCreatesNoUserConAndAFailedWriteKeepsTheFactoryTable) {
  ValueTable table = DecodeRecord(ArbitraryRecord(12));
  ResetDefaults(table, Here());
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"pelmora.val"}));

  fs::remove(folder_ / "pelmora.val");
  // A directory in place of the values file makes the next reset's write fail.
  fs::create_directory(folder_ / "pelmora.val");
  table = DecodeRecord(ArbitraryRecord(13));
  const ProgramEnded ended = Ending([&] { ResetDefaults(table, Here()); });
  EXPECT_EQ(ended.exit_code, 5);
  // Even though the write failed, the table already holds the factory values, so the reset changes
  // the table before it writes.
  EXPECT_EQ(Bytes(EncodeRecord(table)), Bytes(EncodeRecord(FactoryTable())));
}

// ---- Names as DOS met them

TEST_F(ValuesFileTest, UpperCaseFilesAreTheOnesReadAndReplaced) {
  const std::string record = Bytes(ArbitraryRecord(14));
  // Upper-case names are written here, so the load must find these files rather than look for
  // lower-case ones.
  WriteAll(folder_ / "PELMORA.VAL", record);
  WriteAll(folder_ / "USER.CON", kOldUserCon);

  ValueTable table;
  LoadValues(table, Here());
  EXPECT_EQ(Bytes(EncodeRecord(table)), record);

  SaveAll(table, Here());
  // Save replaces the upper-case files under their own names and adds no lower-case copies.
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"PELMORA.VAL", "USER.CON"}));
  EXPECT_EQ(ReadAll(folder_ / "PELMORA.VAL"), record);
  EXPECT_EQ(ReadAll(folder_ / "USER.CON"), UserConOf(table));

  ResetDefaults(table, Here());
  // Reset also writes to the existing PELMORA.VAL, and USER.CON is still the only other file.
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"PELMORA.VAL", "USER.CON"}));
  EXPECT_EQ(ReadAll(folder_ / "PELMORA.VAL"), Bytes(EncodeRecord(FactoryTable())));
}

}  // namespace
}  // namespace editor
