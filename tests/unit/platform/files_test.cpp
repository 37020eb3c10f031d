// Checked files: the DOS error numbers, names as DOS met them, and saves that lose nothing.

#include "platform/files.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/fault_file_system.h"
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

TEST(DosErrorFromErrnoTest, MapsEachErrnoOntoItsNumber) {
  struct Case {
    int err;
    IoDirection direction;
    int number;
  };
  const Case cases[] = {
      {ENOENT, IoDirection::kOther, 2},     {ENOTDIR, IoDirection::kOther, 3},
      {EMFILE, IoDirection::kOther, 4},     {ENFILE, IoDirection::kOther, 4},
      {EACCES, IoDirection::kOther, 5},     {EPERM, IoDirection::kOther, 5},
      {EISDIR, IoDirection::kOther, 5},     {ENOSPC, IoDirection::kWrite, 101},
      {EDQUOT, IoDirection::kWrite, 101},   {EFBIG, IoDirection::kWrite, 101},
      {EROFS, IoDirection::kOther, 150},    {ENXIO, IoDirection::kOther, 152},
      {ENODEV, IoDirection::kRead, 152},    {ENOMEDIUM, IoDirection::kOther, 152},
      {EIO, IoDirection::kWrite, 160},      {EIO, IoDirection::kRead, 161},
      {EINVAL, IoDirection::kOther, 162},   {EBUSY, IoDirection::kWrite, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.err, c.direction), c.number) << std::strerror(c.err);
  }
}

TEST(OutputFileTest, LinesEndInCrLfAndKeepEveryByte) {
  TempFolder dir;
  Folder folder(dir.path());
  WriteLines(folder, "user.con", {"", "trailing  ", std::string("\xFE box"), "last"});
  EXPECT_EQ(ReadAll(dir / "user.con"), std::string("\r\ntrailing  \r\n\xFE box\r\nlast\r\n"));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"user.con"});
}

TEST(OutputFileTest, ContentLargerThanTheBufferArrivesWhole) {
  TempFolder dir;
  Folder folder(dir.path());
  std::string expected;
  OutputFile file = OutputFile::Create(folder, "game.con");
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i);
    file.WriteLine(line);
    expected += line + "\r\n";
  }
  const std::vector<uint8_t> record = {1, 2, 3, 0, 255};
  file.WriteRecord(record);
  expected.append("\x01\x02\x03\x00\xFF", 5);
  file.Close();
  EXPECT_EQ(ReadAll(dir / "game.con"), expected);
}

TEST(OutputFileTest, NothingReplacedBeforeClose) {
  TempFolder dir;
  WriteAll(dir / "user.con", "old");
  Folder folder(dir.path());
  OutputFile file = OutputFile::Create(folder, "user.con");
  file.WriteLine("new");
  EXPECT_EQ(ReadAll(dir / "user.con"), "old");
  file.Close();
  EXPECT_EQ(ReadAll(dir / "user.con"), "new\r\n");
}

TEST(OutputFileTest, DroppedWithoutCloseLeavesOldFileAndNoTemporary) {
  TempFolder dir;
  WriteAll(dir / "user.con", "old");
  {
    OutputFile file = OutputFile::Create(Folder(dir.path()), "user.con");
    file.WriteLine("new");
  }
  EXPECT_EQ(ReadAll(dir / "user.con"), "old");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"user.con"});
}

// The break key or a signal in the middle of a save ends the program through EndProgram,
// which exits without unwinding: the open file's destructor never runs, so the temporary
// file must be known to the ending itself. A real process, ended for real.
TEST(OutputFileTest, ProgramEndedInTheMiddleOfASaveLeavesNoTemporary) {
  TempFolder dir;
  WriteAll(dir / "user.con", "old");
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile file = OutputFile::Create(Folder(dir.path()), "user.con");
    for (int i = 0; i < 20000; ++i) file.WriteLine("a line of the new file");
    EndProgram(255);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(ReadAll(dir / "user.con"), "old");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"user.con"});
}

TEST(FolderTest, ExistingNameInAnotherCaseIsTheOneReplaced) {
  TempFolder dir;
  WriteAll(dir / "USER.CON", "old");
  WriteAll(dir / "Pelmora.Val", "old");
  Folder folder(dir.path());
  WriteLines(folder, "user.con", {"new"});
  WriteLines(folder, "pelmora.val", {"new"});
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"USER.CON", "Pelmora.Val"}));
  EXPECT_EQ(ReadAll(dir / "USER.CON"), "new\r\n");
  EXPECT_EQ(ReadAll(dir / "Pelmora.Val"), "new\r\n");
}

TEST(FolderTest, ResolvesExactFirstThenAnyCaseThenLowerCase) {
  TempFolder dir;
  WriteAll(dir / "GAME.CON", "");
  WriteAll(dir / "game.con", "");
  WriteAll(dir / "DEFS.CON", "");
  Folder folder(dir.path());
  EXPECT_EQ(folder.Resolve("game.con"), dir / "game.con");
  EXPECT_EQ(folder.Resolve("GAME.CON"), dir / "GAME.CON");
  EXPECT_EQ(folder.Resolve("defs.con"), dir / "DEFS.CON");
  EXPECT_EQ(folder.Resolve("USER.CON"), dir / "user.con");
}

TEST(FolderTest, SymbolicLinkIsFollowedNotReplaced) {
  TempFolder dir;
  fs::create_directory(dir / "real");
  WriteAll(dir / "real/USER.CON", "old");
  fs::create_symlink("real/USER.CON", dir / "user.con");
  WriteLines(Folder(dir.path()), "user.con", {"new"});
  EXPECT_TRUE(fs::is_symlink(dir / "user.con"));
  EXPECT_EQ(ReadAll(dir / "real/USER.CON"), "new\r\n");
  EXPECT_EQ(fs::directory_iterator(dir / "real")->path().filename(), "USER.CON");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

TEST(OutputFileTest, KeepsTheOldPermissionBitsAndGivesNewFilesTheUmask) {
  TempFolder dir;
  WriteAll(dir / "user.con", "old");
  ::chmod((dir / "user.con").c_str(), 0640);
  const mode_t old_umask = ::umask(027);
  WriteLines(Folder(dir.path()), "user.con", {"new"});
  WriteLines(Folder(dir.path()), "pelmora.val", {"new"});
  ::umask(old_umask);
  struct stat status;
  ASSERT_EQ(::stat((dir / "user.con").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat((dir / "pelmora.val").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);  // 0666 without the umask's 027
}

TEST(OutputFileTest, KeepsTheOldOwnerWhereThePowerToDoSoIsThere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  TempFolder dir;
  WriteAll(dir / "user.con", "old");
  ASSERT_EQ(::chown((dir / "user.con").c_str(), 65534, 65534), 0);
  WriteLines(Folder(dir.path()), "user.con", {"new"});
  struct stat status;
  ASSERT_EQ(::stat((dir / "user.con").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(ReadAll(dir / "user.con"), "new\r\n");
}

// A failure anywhere in a save: the number as exit code and in the report, the old file
// byte for byte as it was, and no temporary file left behind.
TEST(OutputFileTest, FailedSaveLeavesOldFileAndReportsItsNumber) {
  struct Case {
    const char* what;
    Call call;
    int nth;
    int err;
    int number;
  };
  const Case cases[] = {
      {"disk full on the first write", Call::kWrite, 1, ENOSPC, 101},
      {"disk full on the third write", Call::kWrite, 3, ENOSPC, 101},
      {"quota on a write", Call::kWrite, 2, EDQUOT, 101},
      {"write fault", Call::kWrite, 1, EIO, 160},
      {"flush to disk fails", Call::kFsync, 1, EIO, 160},
      {"no space at close", Call::kClose, 2, ENOSPC, 101},
      {"rename refused", Call::kRename, 1, EACCES, 5},
      {"write-protected at creation", Call::kOpen, 2, EROFS, 150},
      {"read-only file at creation", Call::kOpen, 1, EACCES, 5},
      {"drive not ready at creation", Call::kOpen, 1, ENXIO, 152},
      {"too many open files", Call::kOpen, 2, EMFILE, 4},
      {"permission bits refused", Call::kFchmod, 1, EPERM, 5},
  };
  std::string old_content;
  for (int i = 0; i < 5000; ++i) old_content += "old line " + std::to_string(i) + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    WriteAll(dir / "USER.CON", old_content);
    FaultFileSystem faults;
    faults.FailCall(c.call, c.nth, c.err);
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
  faults.FailCall(Call::kWrite, 2, ENOSPC);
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

TEST(OutputFileTest, DirectoryInTheWayIsRefusedAtCreation) {
  TempFolder dir;
  fs::create_directory(dir / "USER.CON");
  bool created = false;
  const ProgramEnded ended = Ending([&] {
    OutputFile file = OutputFile::Create(Folder(dir.path()), "user.con");
    created = true;
  });
  EXPECT_FALSE(created);
  EXPECT_EQ(ended.exit_code, 5);
  EXPECT_TRUE(fs::is_directory(dir / "USER.CON"));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"USER.CON"});
}

TEST(OutputFileTest, MissingFolderIsPathNotFound) {
  TempFolder dir;
  const ProgramEnded ended =
      Ending([&] { OutputFile::Create(Folder(dir / "gone"), "user.con"); });
  EXPECT_EQ(ended.exit_code, 3);
}

TEST(InputFileTest, ReadsRecordsAndReportsEachFailure) {
  TempFolder dir;
  std::string content(300, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  WriteAll(dir / "PELMORA.VAL", content);
  Folder folder(dir.path());
  std::vector<uint8_t> record(271);
  InputFile file = InputFile::Open(folder, "pelmora.val");
  file.ReadRecord(record);
  file.Close();
  EXPECT_EQ(std::string(record.begin(), record.end()), content.substr(0, 271));

  WriteAll(dir / "short.val", std::string(270, 'x'));
  WriteAll(dir / "empty.val", "");
  fs::create_directory(dir / "dir.val");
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

// What is not a regular file is refused with 5 before anything is opened or written: a
// FIFO would make a read wait for good, and replacing a device (through a link, too)
// would put a regular file in its place. The tests run as root, who may make all of them.
TEST(NotARegularFileTest, RefusedWithFiveForReadingAndReplacing) {
  TempFolder dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  fs::create_symlink("/dev/null", dir / "null-link");
  const bool device = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "socket";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(dir / "dir");

  std::vector<std::string> names = {"fifo", "null-link", "socket", "dir"};
  if (device) names.push_back("null");
  const std::set<std::string> before = dir.Names();
  Folder folder(dir.path());
  std::vector<uint8_t> record(271);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const ProgramEnded read = Ending([&] { InputFile::Open(folder, name).ReadRecord(record); });
    EXPECT_EQ(read.exit_code, 5);
    bool created = false;
    const ProgramEnded replaced = Ending([&] {
      OutputFile file = OutputFile::Create(folder, name);
      created = true;
    });
    EXPECT_FALSE(created);
    EXPECT_EQ(replaced.exit_code, 5);
  }
  ::close(listener);
  EXPECT_EQ(dir.Names(), before);
  struct stat status;
  ASSERT_EQ(::stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  ASSERT_EQ(::lstat((dir / "fifo").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  if (device) {
    ASSERT_EQ(::lstat((dir / "null").c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
  }
}

// A save killed outright leaves its temporary file; the next save of that file removes
// those whose writer is gone, and no other file.
TEST(OutputFileTest, TemporariesOfDeadWritersAreRemoved) {
  TempFolder dir;
  std::fflush(stdout);
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(::getppid());
  WriteAll(dir / "user.con", "old");
  const std::vector<std::string> stale = {"user.con.tmp-" + dead + "-1",
                                          "user.con.tmp-" + dead + "-27"};
  const std::set<std::string> kept = {
      "user.con",
      "user.con.tmp-" + alive + "-1",  // its writer still runs
      "game.con.tmp-" + dead + "-1",   // another target's
      "user.con.tmp-" + dead,          // not of the pattern
      "user.con.tmp-" + dead + "-x",
      "user.con.tmp-" + dead + "-2",  // a folder, not a file
  };
  for (const std::string& name : stale) WriteAll(dir / name, "half");
  for (const std::string& name : kept) {
    if (name.ends_with("-2")) {
      fs::create_directory(dir / name);
    } else if (name != "user.con") {
      WriteAll(dir / name, "keep");
    }
  }
  WriteLines(Folder(dir.path()), "user.con", {"new"});
  EXPECT_EQ(dir.Names(), kept);
  EXPECT_EQ(ReadAll(dir / "user.con"), "new\r\n");
}

// After the rename the folder is flushed; a file system without a flush for folders
// (EINVAL) is no failure, a failing flush is one (the new file is in place all the same).
TEST(OutputFileTest, FolderIsFlushedAfterTheRename) {
  struct Case {
    int err;
    int number;
  };
  for (const Case c : {Case{0, 0}, Case{EINVAL, 0}, Case{EIO, 160}}) {
    SCOPED_TRACE(c.err);
    TempFolder dir;
    WriteAll(dir / "user.con", "old");
    FaultFileSystem faults;
    if (c.err != 0) faults.FailCall(Call::kFsync, 2, c.err);
    const ProgramEnded ended = Ending([&] {
      WriteLines(Folder(dir.path(), faults), "user.con", {"new"});
    });
    EXPECT_EQ(ended.exit_code, c.number == 0 ? -1 : c.number);
    EXPECT_EQ(faults.Calls(Call::kFsync), 2);  // the file, then its folder
    EXPECT_EQ(ReadAll(dir / "user.con"), "new\r\n");
    EXPECT_EQ(dir.Names(), std::set<std::string>{"user.con"});
  }
}

TEST(InputFileTest, ReadFaultIs161) {
  TempFolder dir;
  WriteAll(dir / "pelmora.val", std::string(271, 'x'));
  FaultFileSystem faults;
  faults.FailCall(Call::kRead, 1, EIO);
  std::vector<uint8_t> record(271);
  const ProgramEnded ended = Ending([&] {
    InputFile input = InputFile::Open(Folder(dir.path(), faults), "pelmora.val");
    input.ReadRecord(record);
  });
  EXPECT_EQ(ended.exit_code, 161);
}

// Tests run as root, who may write anything; a read-only file is refused for real only in
// a process without root's rights.
TEST(ReadOnlyFileTest, RefusedWithFiveWhenOpenedOrCreated) {
  TempFolder dir;
  ::chmod(dir.path().c_str(), 0777);
  WriteAll(dir / "pelmora.val", std::string(271, 'x'));
  WriteAll(dir / "user.con", "old");
  ::chmod((dir / "pelmora.val").c_str(), 0444);
  ::chmod((dir / "user.con").c_str(), 0444);
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    if (::geteuid() == 0) ::_exit(91);
    Folder folder(dir.path());
    const ProgramEnded opened = Ending([&] { InputFile::Open(folder, "pelmora.val"); });
    const ProgramEnded created = Ending([&] { OutputFile::Create(folder, "user.con"); });
    ::_exit(opened.exit_code == 5 && created.exit_code == 5 ? 0 : 92);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 90) GTEST_SKIP() << "cannot drop root's rights here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "91: still root; 92: not refused with 5";
  EXPECT_EQ(ReadAll(dir / "user.con"), "old");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"pelmora.val", "user.con"}));
}

// A real full disk: a small tmpfs, where the machine lets the test mount one.
TEST(OutputFileTest, RealFullDiskLeavesOldFileByteIdentical) {
  TempFolder dir;
  const std::string mount_point = dir / "disk";
  fs::create_directory(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  std::string old_content;
  for (int i = 0; i < 800; ++i) old_content += "old line " + std::to_string(i) + "\r\n";
  WriteAll(mount_point + "/USER.CON", old_content);
  const ProgramEnded ended = Ending([&] {
    OutputFile file = OutputFile::Create(Folder(mount_point), "user.con");
    for (int i = 0; i < 20000; ++i) file.WriteLine("a new line that does not fit " + std::to_string(i));
    file.Close();
  });
  const std::string after = ReadAll(mount_point + "/USER.CON");
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(mount_point)) {
    names.insert(entry.path().filename().string());
  }
  ::umount2(mount_point.c_str(), MNT_DETACH);
  EXPECT_EQ(ended.exit_code, 101);
  EXPECT_EQ(after, old_content);
  EXPECT_EQ(names, std::set<std::string>{"USER.CON"});
}

}  // namespace
}  // namespace platform
