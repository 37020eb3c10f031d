// The fault-injecting FileSystem of the tests.

#include "tests/support/fault_file_system.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace testing_support {
namespace {

// A failure's reason where the files layer reads it: errno, and on Windows the system's
// own error code as well.
void SetError(int err) {
  errno = err;
#ifdef _WIN32
  DWORD code = ERROR_GEN_FAILURE;
  switch (err) {
    case ENOENT: code = ERROR_FILE_NOT_FOUND; break;
    case EACCES:
    case EPERM: code = ERROR_ACCESS_DENIED; break;
    case EROFS: code = ERROR_WRITE_PROTECT; break;
    case ENOSPC: code = ERROR_DISK_FULL; break;
    case ENXIO: code = ERROR_NOT_READY; break;
    case EIO: code = ERROR_IO_DEVICE; break;
    default: break;
  }
  SetLastError(code);
#endif
}

}  // namespace

void FaultFileSystem::FailCall(Call call, int nth, int err, bool and_after,
                               std::string path_part) {
  faults_.push_back(Fault{call, nth, err, and_after, std::move(path_part)});
}

void FaultFileSystem::ShortWrite(int nth, size_t stored, std::string path_part) {
  Fault fault{Call::kWrite, nth, 0, false, std::move(path_part)};
  fault.stored = stored;
  faults_.push_back(fault);
}

const FaultFileSystem::Fault* FaultFileSystem::Match(Call call, const std::string& path,
                                                     const std::string& other) {
  ++calls_[static_cast<size_t>(call)];
  const Fault* hit = nullptr;
  for (Fault& fault : faults_) {
    if (fault.call != call) continue;
    if (!fault.path_part.empty() && path.find(fault.path_part) == std::string::npos &&
        other.find(fault.path_part) == std::string::npos) {
      continue;
    }
    ++fault.seen;
    if (hit == nullptr && (fault.seen == fault.nth || (fault.and_after && fault.seen > fault.nth))) {
      hit = &fault;
    }
  }
  return hit;
}

std::string FaultFileSystem::PathOf(int fd) const {
  const auto it = paths_.find(fd);
  return it == paths_.end() ? std::string() : it->second;
}

int FaultFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  if (const Fault* fault = Match(Call::kOpen, path)) {
    SetError(fault->err);
    return -1;
  }
  const int fd = base_->Open(path, flags, mode);
  if (fd >= 0) paths_[fd] = path;
  return fd;
}

ssize_t FaultFileSystem::Read(int fd, void* buffer, size_t size) {
  if (const Fault* fault = Match(Call::kRead, PathOf(fd))) {
    SetError(fault->err);
    return -1;
  }
  return base_->Read(fd, buffer, size);
}

ssize_t FaultFileSystem::Write(int fd, const void* buffer, size_t size) {
  if (const Fault* fault = Match(Call::kWrite, PathOf(fd))) {
    if (fault->err != 0) {
      SetError(fault->err);
      return -1;
    }
    return base_->Write(fd, buffer, fault->stored < size ? fault->stored : size);
  }
  return base_->Write(fd, buffer, size);
}

int FaultFileSystem::Fsync(int fd) {
  if (const Fault* fault = Match(Call::kFsync, PathOf(fd))) {
    SetError(fault->err);
    return -1;
  }
  return base_->Fsync(fd);
}

int FaultFileSystem::Close(int fd) {
  const std::string path = PathOf(fd);
  paths_.erase(fd);
  if (const Fault* fault = Match(Call::kClose, path)) {
    // The descriptor is gone all the same, as close(2) leaves it after an error.
    base_->Close(fd);
    SetError(fault->err);
    return -1;
  }
  return base_->Close(fd);
}

int FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  if (const Fault* fault = Match(Call::kRename, from, to)) {
    SetError(fault->err);
    return -1;
  }
  return base_->Rename(from, to);
}

int FaultFileSystem::Unlink(const std::string& path) {
  if (const Fault* fault = Match(Call::kUnlink, path)) {
    SetError(fault->err);
    return -1;
  }
  return base_->Unlink(path);
}

int FaultFileSystem::Fchmod(int fd, mode_t mode) {
  if (const Fault* fault = Match(Call::kFchmod, PathOf(fd))) {
    SetError(fault->err);
    return -1;
  }
  return base_->Fchmod(fd, mode);
}

int FaultFileSystem::Fstat(int fd, struct stat* status) {
  if (const Fault* fault = Match(Call::kFstat, PathOf(fd))) {
    SetError(fault->err);
    return -1;
  }
  return base_->Fstat(fd, status);
}

int FaultFileSystem::Reserve(int fd, off_t size) {
  if (const Fault* fault = Match(Call::kReserve, PathOf(fd))) {
    SetError(fault->err);
    return -1;
  }
  return base_->Reserve(fd, size);
}

int FaultFileSystem::Truncate(int fd, off_t size) {
  if (const Fault* fault = Match(Call::kTruncate, PathOf(fd))) {
    SetError(fault->err);
    return -1;
  }
  return base_->Truncate(fd, size);
}

}  // namespace testing_support
