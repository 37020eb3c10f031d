// Checked files where only POSIX systems have the thing tested: errno values, permission
// bits and owners, symbolic links, FIFOs, sockets and devices, mounts, child processes.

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
#include "platform/files.h"
#include "platform/posix_error.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::Ending;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::WriteAll;
using testing_support::WriteLines;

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

// The system's own file system, where the kernel gives the errno wanted: an I/O error is
// a read fault while reading (the process's memory, read where nothing is mapped), and a
// folder on a file system without a flush for folders (EINVAL) needs none.
TEST(PosixFileSystemTest, SaysWhatTheKernelSaysAsDosNumbers) {
  FileSystem& real = FileSystem::Real();
  int handle = -1;
  ASSERT_EQ(real.Open("/proc/self/mem", OpenMode::kRead, &handle), 0);
  char buffer[16];
  size_t got = 0;
  EXPECT_EQ(real.Read(handle, buffer, sizeof buffer, &got), kReadFault);
  EXPECT_EQ(real.Close(handle), 0);

  const int folder = ::open("/proc/self", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  errno = 0;
  EXPECT_NE(::fsync(folder), 0);
  EXPECT_EQ(errno, EINVAL) << "the case below is no longer the one meant";
  ::close(folder);
  EXPECT_EQ(real.FlushFolder("/proc/self"), 0);

  TempFolder dir;
  EXPECT_EQ(real.Open(dir / "missing", OpenMode::kRead, &handle), kFileNotFound);
  EXPECT_EQ(real.Open(dir / "gone/missing", OpenMode::kRead, &handle), kPathNotFound);
  WriteAll(dir / "there", "");
  EXPECT_EQ(real.Open(dir / "there", OpenMode::kCreateNew, &handle), kFileExists);
  EXPECT_EQ(real.Open(dir / "there/below", OpenMode::kRead, &handle), kPathNotFound);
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
