// Checked files: every failure becomes the DOS error number and the run-time error report.

#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/temporary_name.h"

namespace platform {
namespace {

// Links followed before a name is taken as it stands (the system's own limit is similar).
constexpr int kMaxLinkHops = 40;

class RealFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    ssize_t n;
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    ssize_t n;
    do n = ::write(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
  }
  int Fsync(int fd) override { return ::fsync(fd); }
  int Close(int fd) override { return ::close(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int Unlink(const std::string& path) override { return ::unlink(path.c_str()); }
  int Fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int Fstat(int fd, struct stat* status) override { return ::fstat(fd, status); }
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Lower(a) == Lower(b);
}

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from `path` to the name that is finally read or replaced; a
// dangling link yields the missing name it points at.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return path;
    std::string next(target.data(), static_cast<size_t>(length));
    path = next.front() == '/' ? next : Join(DirectoryOf(path), next);
  }
  return path;
}

// A name that cannot be opened because it does not exist: "file not found" when its folder
// is there, "path not found" when the folder itself is missing.
int MissingNumber(const std::string& path) {
  struct stat status;
  const std::string folder = DirectoryOf(path);
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return kPathNotFound;
  return kFileNotFound;
}

int OpenFailureNumber(int err, const std::string& path) {
  if (err == ENOENT) return MissingNumber(path);
  return DosErrorFromErrno(err, IoDirection::kOther);
}

// Refuses a name that is there but is no regular file (a device, FIFO, socket or
// directory), before it is ever opened: opening some devices does things, and a FIFO
// would make a read wait for good.
void RefuseUnlessRegular(const std::string& path, CheckSite site) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    RunTimeError(kAccessDenied, site);
  }
}

// The same, on what was really opened (the name may have changed in between).
void RefuseUnlessRegular(FileSystem& fs, int fd, CheckSite site) {
  struct stat status;
  if (fs.Fstat(fd, &status) != 0) {
    const int err = errno;
    fs.Close(fd);
    RunTimeError(DosErrorFromErrno(err, IoDirection::kOther), site);
  }
  if (!S_ISREG(status.st_mode)) {
    fs.Close(fd);
    RunTimeError(kAccessDenied, site);
  }
}

// Removes the temporary files of earlier saves of `target` whose writer is gone: a save
// killed outright (SIGKILL, a power cut) leaves its temporary file behind. A file whose
// writer still runs, or that is not a regular file, stays.
void RemoveStaleTemporaries(FileSystem& fs, const std::string& target) {
  const std::string folder = DirectoryOf(target);
  const std::string stem = BaseNameOf(target) + ".tmp-";
  std::vector<std::string> stale;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const auto writer = static_cast<pid_t>(WriterOfTemporary(entry->d_name, stem));
      if (writer <= 0 || writer == ::getpid()) continue;
      if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
      const std::string path = Join(folder, entry->d_name);
      struct stat status;
      if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        stale.push_back(path);
      }
    }
    ::closedir(dir);
  }
  for (const std::string& path : stale) fs.Unlink(path);
}

}  // namespace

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

int FileSystem::Fstat(int fd, struct stat* status) { return ::fstat(fd, status); }

int FileSystem::Reserve(int fd, off_t size) {
  int err;
  do err = ::posix_fallocate(fd, 0, size);
  while (err == EINTR);
  if (err == 0) return 0;
  errno = err;
  return -1;
}

int FileSystem::Truncate(int fd, off_t size) { return ::ftruncate(fd, size); }

FileSystem& FileSystem::Real() {
  static RealFileSystem real;
  return real;
}

Folder::Folder(std::string path, FileSystem& fs) : path_(std::move(path)), fs_(&fs) {}

std::string Folder::Resolve(std::string_view name) const {
  std::string path = Join(path_, name);
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) {
    path = Join(path_, Lower(name));
    std::vector<std::string> matches;
    if (DIR* dir = ::opendir(path_.empty() ? "." : path_.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        if (SameIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
      }
      ::closedir(dir);
    }
    if (!matches.empty()) {
      // Several names differing only in case: take one the same way every time.
      std::sort(matches.begin(), matches.end());
      path = Join(path_, matches.front());
    }
  }
  return FollowLinks(path);
}

// ---- InputFile

InputFile InputFile::Open(const Folder& folder, std::string_view name, CheckSite site) {
  const std::string path = folder.Resolve(name);
  RefuseUnlessRegular(path, site);
  // O_NONBLOCK: should a FIFO take the name's place after the look, opening it does not
  // wait (and reading regular files does not care).
  const int fd = folder.fs().Open(path, O_RDWR | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) RunTimeError(OpenFailureNumber(errno, path), site);
  RefuseUnlessRegular(folder.fs(), fd, site);
  return InputFile(folder.fs(), fd);
}

void InputFile::ReadRecord(std::span<uint8_t> record, CheckSite site) {
  size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = fs_->Read(fd_, record.data() + done, record.size() - done);
    if (n < 0) RunTimeError(DosErrorFromErrno(errno, IoDirection::kRead), site);
    if (n == 0) RunTimeError(kReadPastEnd, site);
    done += static_cast<size_t>(n);
  }
}

void InputFile::Close(CheckSite site) {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && fs_->Close(fd) != 0) {
    RunTimeError(DosErrorFromErrno(errno, IoDirection::kOther), site);
  }
}

// ---- OutputFile

OutputFile OutputFile::Create(const Folder& folder, std::string_view name, CheckSite site) {
  FileSystem& fs = folder.fs();
  const std::string target = folder.Resolve(name);

  // What DOS refused when it created the file is refused here, before anything is
  // written: a read-only file or a directory of that name; and, as DOS had none of them,
  // anything else that is not a regular file.
  RefuseUnlessRegular(target, site);
  bool exists = false;
  mode_t old_mode = 0;
  uid_t old_owner = 0;
  gid_t old_group = 0;
  // O_NONBLOCK: a FIFO put in the name's place meanwhile must not hang the program.
  const int probe = fs.Open(target, O_WRONLY | O_NONBLOCK | O_NOCTTY, 0);
  if (probe >= 0) {
    RefuseUnlessRegular(fs, probe, site);
    struct stat status;
    if (fs.Fstat(probe, &status) == 0) {
      old_mode = status.st_mode & 07777;
      old_owner = status.st_uid;
      old_group = status.st_gid;
    }
    exists = true;
    fs.Close(probe);
  } else if (errno != ENOENT) {
    RunTimeError(DosErrorFromErrno(errno, IoDirection::kOther), site);
  }

  RemoveStaleTemporaries(fs, target);
  OutputFile file;
  file.fs_ = &fs;
  file.target_ = target;
  static unsigned serial = 0;
  const std::string stem = Join(DirectoryOf(target), BaseNameOf(target)) + ".tmp-" +
                           std::to_string(::getpid()) + "-";
  for (;;) {
    std::string temp = stem + std::to_string(++serial);
    const int fd = fs.Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      file.fd_ = fd;
      file.temp_ = std::move(temp);
      RegisterPendingFile(file.temp_);
      break;
    }
    if (errno == EEXIST) continue;
    if ((errno == EACCES || errno == EPERM) && exists) {
      // The folder refuses new files, but the file itself was opened for writing: it is
      // rewritten in place at Close, the content held until then.
      file.in_place_ = true;
      return file;
    }
    RunTimeError(OpenFailureNumber(errno, temp), site);
  }
  if (exists) {
    // The replacement keeps the old file's owner where the process may give it (root
    // saving a user's file); otherwise the file stays the saver's, as a new file would.
    if (old_owner != ::geteuid() || old_group != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(file.fd_, old_owner, old_group);
    }
    if (fs.Fchmod(file.fd_, old_mode) != 0) {
      file.Fail(DosErrorFromErrno(errno, IoDirection::kOther), site);
    }
  }
  return file;
}

void OutputFile::Flush(CheckSite site) {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = fs_->Write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) Fail(DosErrorFromErrno(errno, IoDirection::kWrite), site);
    // Nothing stored and no reason given: the disk is full.
    if (n == 0) Fail(kDiskFull, site);
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::Close(CheckSite site) {
  if (in_place_) {
    RewriteInPlace(site);
    return;
  }
  if (fd_ < 0) return;
  Flush(site);
  if (fs_->Fsync(fd_) != 0) Fail(DosErrorFromErrno(errno, IoDirection::kWrite), site);
  const int fd = fd_;
  fd_ = -1;
  if (fs_->Close(fd) != 0) Fail(DosErrorFromErrno(errno, IoDirection::kWrite), site);
  if (fs_->Rename(temp_, target_) != 0) {
    Fail(DosErrorFromErrno(errno, IoDirection::kOther), site);
  }
  UnregisterPendingFile(temp_);
  temp_.clear();
  SyncFolder(site);
}

void OutputFile::SyncFolder(CheckSite site) {
  // The rename is only an entry in the folder: until the folder reaches the disk, a power
  // cut may bring the old file back. A folder that cannot be opened for reading cannot be
  // flushed by this process (the rename stands all the same); a file system that has no
  // flush for folders says EINVAL.
  const int fd = fs_->Open(DirectoryOf(target_), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return;
  const bool synced = fs_->Fsync(fd) == 0 || errno == EINVAL;
  const int err = errno;
  fs_->Close(fd);
  if (!synced) RunTimeError(DosErrorFromErrno(err, IoDirection::kWrite), site);
}

void OutputFile::RewriteInPlace(CheckSite site) {
  in_place_ = false;
  const int fd = fs_->Open(target_, O_WRONLY | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) Fail(OpenFailureNumber(errno, target_), site);
  RefuseUnlessRegular(*fs_, fd, site);
  fd_ = fd;
  struct stat status;
  const off_t old_size = fs_->Fstat(fd, &status) == 0 ? status.st_size : 0;
  const off_t size = static_cast<off_t>(buffer_.size());
  // Space first: a full disk fails here, before a byte of the old content changes. Space
  // that the reserving added beyond the old end is given back.
  if (size > 0 && fs_->Reserve(fd, size) != 0) {
    const int err = errno;
    if (size > old_size) fs_->Truncate(fd, old_size);
    Fail(DosErrorFromErrno(err, IoDirection::kWrite), site);
  }
  Flush(site);
  if (fs_->Truncate(fd, size) != 0) Fail(DosErrorFromErrno(errno, IoDirection::kWrite), site);
  if (fs_->Fsync(fd) != 0) Fail(DosErrorFromErrno(errno, IoDirection::kWrite), site);
  fd_ = -1;
  if (fs_->Close(fd) != 0) Fail(DosErrorFromErrno(errno, IoDirection::kWrite), site);
}

}  // namespace platform
