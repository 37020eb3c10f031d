// The file system on POSIX systems: file descriptors and errno, each failure given as its
// DOS error number.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_error.h"

namespace platform {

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
int DosErrorFromErrno(int err, IoDirection direction) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return kDriveNotReady;
    case EIO:
      return direction == IoDirection::kRead ? kReadFault : kWriteFault;
    default:
      return kGeneralFailure;
  }
}

std::string_view PathSeparators() { return "/"; }

namespace {

int LastError(IoDirection direction = IoDirection::kOther) {
  return DosErrorFromErrno(errno, direction);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileStatus StatusFrom(const struct stat& info) {
  FileStatus status;
  if (S_ISREG(info.st_mode)) {
    status.kind = FileKind::kRegular;
  } else if (S_ISDIR(info.st_mode)) {
    status.kind = FileKind::kDirectory;
  } else {
    status.kind = FileKind::kOther;
  }
  status.size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
  status.identity.words[0] = info.st_mode & 07777;
  status.identity.words[1] = info.st_uid;
  status.identity.words[2] = info.st_gid;
  return status;
}

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, OpenMode mode, int* handle) override {
    // O_NONBLOCK: should a FIFO take an existing name's place after the look, opening it
    // does not wait (and reading or writing regular files does not care).
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kWrite: flags |= O_WRONLY; break;
      case OpenMode::kCreateNew: flags = O_CLOEXEC | O_WRONLY | O_CREAT | O_EXCL; break;
    }
    int fd;
    do fd = ::open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      *handle = fd;
      return 0;
    }
    if (errno == EEXIST && mode == OpenMode::kCreateNew) return kFileExists;
    // A name that does not exist: "file not found" when its folder is there, "path not
    // found" when the folder itself is missing.
    if (errno == ENOENT) {
      struct stat folder;
      if (::stat(FolderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        return kPathNotFound;
      }
    }
    return LastError();
  }

  int Read(int handle, void* buffer, size_t size, size_t* got) override {
    ssize_t n;
    do n = ::read(handle, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) return LastError(IoDirection::kRead);
    *got = static_cast<size_t>(n);
    return 0;
  }

  int Write(int handle, const void* buffer, size_t size, size_t* put) override {
    ssize_t n;
    do n = ::write(handle, buffer, size);
    while (n < 0 && errno == EINTR);
    if (n < 0) return LastError(IoDirection::kWrite);
    *put = static_cast<size_t>(n);
    return 0;
  }

  int Seek(int handle, uint64_t offset) override {
    return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? LastError() : 0;
  }

  int Flush(int handle) override {
    return ::fsync(handle) != 0 ? LastError(IoDirection::kWrite) : 0;
  }

  int Close(int handle) override {
    return ::close(handle) != 0 ? LastError(IoDirection::kWrite) : 0;
  }

  int Status(int handle, FileStatus* status) override {
    struct stat info;
    if (::fstat(handle, &info) != 0) return LastError();
    *status = StatusFrom(info);
    return 0;
  }

  int Reserve(int handle, uint64_t size) override {
    int err;
    do err = ::posix_fallocate(handle, 0, static_cast<off_t>(size));
    while (err == EINTR);
    return err != 0 ? DosErrorFromErrno(err, IoDirection::kWrite) : 0;
  }

  int Truncate(int handle, uint64_t size) override {
    return ::ftruncate(handle, static_cast<off_t>(size)) != 0 ? LastError(IoDirection::kWrite)
                                                              : 0;
  }

  // The owner is kept where the process may give it (root saving a user's file);
  // otherwise the file stays the saver's, as a new file would. The permission bits are
  // kept or the save fails.
  int KeepIdentity(int handle, const FileIdentity& identity) override {
    const auto owner = static_cast<uid_t>(identity.words[1]);
    const auto group = static_cast<gid_t>(identity.words[2]);
    if (owner != ::geteuid() || group != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(handle, owner, group);
    }
    return ::fchmod(handle, static_cast<mode_t>(identity.words[0])) != 0 ? LastError() : 0;
  }

  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) != 0 ? LastError() : 0;
  }

  int Remove(const std::string& path) override {
    return ::unlink(path.c_str()) != 0 ? LastError() : 0;
  }

  int PathStatus(const std::string& path, FileStatus* status) override {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return LastError();
      *status = FileStatus{};
      return 0;
    }
    *status = StatusFrom(info);
    return 0;
  }

  int List(const std::string& folder, std::vector<std::string>* names) override {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return LastError();
    names->clear();
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names->emplace_back(name);
    }
    ::closedir(dir);
    return 0;
  }

  bool StoredName(const std::string& path, std::string* name) override {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return false;
    const size_t slash = path.rfind('/');
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
    return true;
  }

  bool ReadLink(const std::string& path, std::string* target) override {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    // The size lstat gives may be 0 (the kernel's own links) or out of date: the buffer
    // grows until the whole target fits.
    std::vector<char> buffer(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    for (;;) {
      const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
      if (length < 0) return false;
      if (static_cast<size_t>(length) < buffer.size()) {
        target->assign(buffer.data(), static_cast<size_t>(length));
        return true;
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  // The rename is only an entry in the folder: until the folder reaches the disk, a power
  // cut may bring the old file back. A folder that cannot be opened for reading cannot be
  // flushed by this process (the rename stands all the same); a file system that has no
  // flush for folders says EINVAL.
  int FlushFolder(const std::string& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    return flushed ? 0 : DosErrorFromErrno(err, IoDirection::kWrite);
  }

  uint32_t CurrentProcessId() override { return static_cast<uint32_t>(::getpid()); }

  // A number above the largest process number is never taken for one (kill would take it
  // for a process group).
  bool ProcessIsGone(uint32_t process_id) override {
    if (process_id == 0 || process_id > static_cast<uint32_t>(INT32_MAX)) return false;
    return ::kill(static_cast<pid_t>(process_id), 0) != 0 && errno == ESRCH;
  }
};

}  // namespace

FileSystem& FileSystem::Real() {
  static PosixFileSystem real;
  return real;
}

}  // namespace platform
