// Checked files in one folder, as the DOS programs used them: every operation is tested
// and a failure ends the program with the run-time error report and the DOS error number.
// Saving never loses data: an output file is written to a temporary file beside its
// target and renamed over it only once complete, flushed and closed; the folder is then
// flushed too, so that the rename survives a power cut. Only regular files are read or
// replaced: a device, FIFO or socket of that name is refused with 5.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/program_end.h"

#ifdef _MSC_VER
// MSVC's C library lacks these POSIX names, which GCC's and clang's libraries (MinGW-w64
// included) have.
#include <basetsd.h>
using ssize_t = SSIZE_T;
using mode_t = unsigned short;
#ifndef S_IFIFO
#define S_IFIFO _S_IFIFO
#endif
#ifndef S_ISREG
#define S_ISREG(mode) (((mode) & S_IFMT) == S_IFREG)
#endif
#endif

namespace platform {

// DOS error numbers used in reports and as exit codes.
enum DosError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,  // also a directory in the way
  kReadPastEnd = 100,  // a read returned fewer bytes than a record
  kDiskFull = 101,     // a write stored fewer bytes than given
  kWriteProtected = 150,  // read-only file system
  kDriveNotReady = 152,
  kWriteFault = 160,
  kReadFault = 161,
  kGeneralFailure = 162,  // any other operating system error
};

enum class IoDirection { kRead, kWrite, kOther };
// Maps an errno value onto the DOS error number:
//   ENOENT                        2  file not found
//   ENOTDIR                       3  path not found
//   EMFILE, ENFILE                4  too many open files
//   EACCES, EPERM, EISDIR         5  access denied (a directory in the way included)
//   ENOSPC, EDQUOT, EFBIG       101  disk full
//   EROFS                       150  write-protected
//   ENXIO, ENODEV, ENOMEDIUM    152  drive not ready
//   EIO                         161  when reading, 160 otherwise (write fault)
//   anything else               162  general failure
// A short read (100) is not an errno; callers report it themselves.
int DosErrorFromErrno(int err, IoDirection direction);

// The operating system calls the checked files make, behind one narrow interface so that
// tests can fail exactly the call they want (a full disk on the third write, say).
// Each call returns what POSIX returns; on failure it sets errno.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
  virtual ssize_t Write(int fd, const void* buffer, size_t size) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Close(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  virtual int Fchmod(int fd, mode_t mode) = 0;
  // Not pure, so that a wrapper written before it existed still compiles.
  virtual int Fstat(int fd, struct stat* status);
  // Reserves disk space for the first `size` bytes (posix_fallocate, which returns the
  // error number instead of setting errno; this sets errno and returns -1).
  virtual int Reserve(int fd, off_t size);
  virtual int Truncate(int fd, off_t size);

  // The process's real file system.
  static FileSystem& Real();
};

// A folder whose file names meet the file system as DOS met them: an existing file whose
// name differs only in case ("USER.CON" for "user.con") is the one read and replaced; a
// lower-case file is created only where none exists. Symbolic links are followed.
class Folder {
 public:
  explicit Folder(std::string path = ".", FileSystem& fs = FileSystem::Real());

  // The path of the file that `name` means in this folder (see above).
  std::string Resolve(std::string_view name) const;

  FileSystem& fs() const { return *fs_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FileSystem* fs_;
};

// An existing file opened for reading and writing (a read-only file is refused with 5, and
// so is anything but a regular file: a FIFO or a device is never opened, so a read never
// waits).
class InputFile {
 public:
  static InputFile Open(const Folder& folder, std::string_view name,
                        CheckSite site = CheckSite::Here());
  // Reads exactly record.size() bytes; fewer ends the program with 100.
  void ReadRecord(std::span<uint8_t> record, CheckSite site = CheckSite::Here());
  void Close(CheckSite site = CheckSite::Here());

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile();

 private:
  InputFile(FileSystem& fs, int fd) : fs_(&fs), fd_(fd) {}
  FileSystem* fs_;
  int fd_;
};

// A file being created or replaced. Create refuses what DOS refused (a read-only file or a
// directory of that name: 5) at once, and anything else that is not a regular file (a
// device, FIFO or socket: 5) before anything is written; a symbolic link to a regular
// file is followed and its target replaced. The content goes to a temporary file in the
// same folder ("<name>.tmp-<pid>-<n>") that Close flushes to disk and renames over the
// target, keeping the old file's permission bits, then flushes the folder. A failure
// anywhere removes the temporary file and leaves the old file exactly as it was.
// Temporary files of this naming for the same target whose writer process is gone (a
// save killed outright) are removed when the next save starts.
// One case is not loss-free: where the folder refuses the temporary file (EACCES, EPERM)
// but the target itself is a writable regular file, the target is rewritten in place at
// Close (its new size reserved first, so that a full disk fails before a byte changes);
// an I/O error in the middle of that rewrite leaves it damaged.
class OutputFile {
 public:
  static OutputFile Create(const Folder& folder, std::string_view name,
                           CheckSite site = CheckSite::Here());
  // The line's bytes as they are, then CR LF.
  void WriteLine(std::string_view line, CheckSite site = CheckSite::Here());
  void WriteRecord(std::span<const uint8_t> record, CheckSite site = CheckSite::Here());
  void Close(CheckSite site = CheckSite::Here());

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();  // an uncommitted temporary file is removed

 private:
  OutputFile() = default;
  FileSystem* fs_ = nullptr;
  int fd_ = -1;
  std::string target_;
  std::string temp_;
  std::string buffer_;
  // The whole content is held until Close, which rewrites the target in place.
  bool in_place_ = false;

  // Writes out the buffer; a failure ends the program (after Discard).
  void Flush(CheckSite site);
  // Closes and removes the temporary file: the target stays as it was.
  void Discard() noexcept;
  // Close's end in place: reserve, write, truncate, flush.
  void RewriteInPlace(CheckSite site);
  // Flushes the target's folder after the rename.
  void SyncFolder(CheckSite site);
  [[noreturn]] void Fail(int number, CheckSite site);
};

}  // namespace platform
