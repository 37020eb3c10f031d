// The fault-injecting FileSystem of the tests.

#include "tests/support/fault_file_system.h"

namespace testing_support {

// Each fault starts with seen at 0, so nth counts matching calls made from now on. Several faults
// may be registered at once, and each one's number is returned unchanged by the failing call.
void FaultFileSystem::FailCall(Call call, int nth, int number, bool and_after,
                               std::string path_part) {
  faults_.push_back(Fault{call, nth, number, and_after, std::move(path_part)});
}

void FaultFileSystem::ShortWrite(int nth, size_t stored, std::string path_part) {
  // A kWrite fault whose number is 0 marks a short write. stored is set after construction because
  // it follows path_part in Fault.
  Fault fault{Call::kWrite, nth, 0, false, std::move(path_part)};
  fault.stored = stored;
  faults_.push_back(fault);
}

const FaultFileSystem::Fault* FaultFileSystem::Match(Call call, const std::string& path,
                                                     const std::string& other) {
  // Every call is counted here, whether or not any fault matches it.
  ++calls_[static_cast<size_t>(call)];
  const Fault* hit = nullptr;
  for (Fault& fault : faults_) {
    // Every fault of this kind whose path filter matches has its seen count raised, even after an
    // earlier fault has already hit, so each fault's count stays true. The first registered fault
    // that fires is returned. Example: FailCall(kWrite, 3, n, true) has seen go 1, 2, 3; it fires
    // at 3 and again at 4, 5 and on.
    if (fault.call != call) continue;
    // An empty path_part matches every call. Otherwise either the path or other (Rename's target)
    // must contain it.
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

// An unknown handle gives an empty path, which no non-empty path_part can match.
std::string FaultFileSystem::PathOf(int handle) const {
  const auto it = paths_.find(handle);
  return it == paths_.end() ? std::string() : it->second;
}

int FaultFileSystem::Open(const std::string& path, platform::OpenMode mode, int* handle) {
  // A failed open never reaches the base, so no handle is made and no path is recorded.
  if (const Fault* fault = Match(Call::kOpen, path)) return fault->number;
  const int number = FileSystemWrapper::Open(path, mode, handle);
  // The path is kept only for a handle that really opened, so later calls on that handle can be
  // filtered by it.
  if (number == 0) paths_[*handle] = path;
  return number;
}

int FaultFileSystem::Read(int handle, void* buffer, size_t size, size_t* got) {
  if (const Fault* fault = Match(Call::kRead, PathOf(handle))) return fault->number;
  return FileSystemWrapper::Read(handle, buffer, size, got);
}

int FaultFileSystem::Write(int handle, const void* buffer, size_t size, size_t* put) {
  if (const Fault* fault = Match(Call::kWrite, PathOf(handle))) {
    // A nonzero number fails the call outright. Number 0 passes on only min(stored, size) bytes.
    // For example, with stored 10, a 100-byte write stores 10 and a 4-byte write stores 4; put
    // reports what the base wrote.
    if (fault->number != 0) return fault->number;
    return FileSystemWrapper::Write(handle, buffer, fault->stored < size ? fault->stored : size,
                                    put);
  }
  return FileSystemWrapper::Write(handle, buffer, size, put);
}

int FaultFileSystem::Seek(int handle, uint64_t offset) {
  if (const Fault* fault = Match(Call::kSeek, PathOf(handle))) return fault->number;
  return FileSystemWrapper::Seek(handle, offset);
}

int FaultFileSystem::Flush(int handle) {
  if (const Fault* fault = Match(Call::kFlush, PathOf(handle))) return fault->number;
  return FileSystemWrapper::Flush(handle);
}

int FaultFileSystem::Close(int handle) {
  // The path is read before the map entry is erased so that Match can still filter by it. Erasing
  // first drops the entry even when the close fails.
  const std::string path = PathOf(handle);
  paths_.erase(handle);
  if (const Fault* fault = Match(Call::kClose, path)) {
    // The handle is gone all the same, as the seam promises.
    FileSystemWrapper::Close(handle);
    return fault->number;
  }
  return FileSystemWrapper::Close(handle);
}

int FaultFileSystem::Status(int handle, platform::FileStatus* status) {
  if (const Fault* fault = Match(Call::kStatus, PathOf(handle))) return fault->number;
  return FileSystemWrapper::Status(handle, status);
}

int FaultFileSystem::Reserve(int handle, uint64_t size) {
  if (const Fault* fault = Match(Call::kReserve, PathOf(handle))) return fault->number;
  return FileSystemWrapper::Reserve(handle, size);
}

int FaultFileSystem::Truncate(int handle, uint64_t size) {
  if (const Fault* fault = Match(Call::kTruncate, PathOf(handle))) return fault->number;
  return FileSystemWrapper::Truncate(handle, size);
}

int FaultFileSystem::KeepIdentity(int handle, const platform::FileIdentity& identity) {
  if (const Fault* fault = Match(Call::kKeepIdentity, PathOf(handle))) return fault->number;
  return FileSystemWrapper::KeepIdentity(handle, identity);
}

int FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  if (const Fault* fault = Match(Call::kRename, from, to)) return fault->number;
  return FileSystemWrapper::Rename(from, to);
}

int FaultFileSystem::Remove(const std::string& path) {
  if (const Fault* fault = Match(Call::kRemove, path)) return fault->number;
  return FileSystemWrapper::Remove(path);
}

int FaultFileSystem::PathStatus(const std::string& path, platform::FileStatus* status) {
  if (const Fault* fault = Match(Call::kPathStatus, path)) return fault->number;
  return FileSystemWrapper::PathStatus(path, status);
}

int FaultFileSystem::List(const std::string& folder, std::vector<std::string>* names) {
  if (const Fault* fault = Match(Call::kList, folder)) return fault->number;
  return FileSystemWrapper::List(folder, names);
}

bool FaultFileSystem::StoredName(const std::string& path, std::string* name) {
  // StoredName returns only a bool, so a matching fault means "not found" and its number is
  // ignored.
  if (Match(Call::kStoredName, path) != nullptr) return false;
  return FileSystemWrapper::StoredName(path, name);
}

int FaultFileSystem::FlushFolder(const std::string& folder) {
  if (const Fault* fault = Match(Call::kFlushFolder, folder)) return fault->number;
  return FileSystemWrapper::FlushFolder(folder);
}

}  // namespace testing_support
