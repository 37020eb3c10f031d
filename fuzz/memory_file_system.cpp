#include "fuzz/memory_file_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"

namespace fuzz {

using platform::FileKind;
using platform::FileStatus;

void FailFiles(const std::string& what) {
  std::fprintf(stderr, "files: %s\n", what.c_str());
  std::abort();
}

std::size_t ReadSizes::Next() {
  switch (kind_) {
    case Kind::kAsAsked:
      return SIZE_MAX;
    case Kind::kOneByte:
      return 1;
    case Kind::kChosen:
      break;
  }
  state_ = state_ * 6364136223846793005u + 1442695040888963407u;
  const std::uint64_t r = state_ >> 20;
  return static_cast<std::size_t>((r & 3) == 0 ? 1 + (r >> 2) % 5000 : 1 + (r >> 2) % 17);
}

void MemoryFileSystem::Put(const std::string& name, std::string bytes, FileKind kind) {
  files_[platform::JoinPath(kFolder, name)] = File{std::move(bytes), kind};
}

void MemoryFileSystem::CheckAllClosed() const {
  if (open_count_ != 0) FailFiles("a file left open");
}

MemoryFileSystem::Handle& MemoryFileSystem::Find(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size() ||
      handles_[static_cast<std::size_t>(handle)].file == nullptr) {
    FailFiles("a call on a handle that is not open");
  }
  return handles_[static_cast<std::size_t>(handle)];
}

int MemoryFileSystem::Open(const std::string& path, platform::OpenMode mode, int* handle) {
  if (mode != platform::OpenMode::kRead) FailFiles("a file opened for writing: " + path);
  const auto file = files_.find(path);
  if (file == files_.end()) return platform::kFileNotFound;
  if (file->second.kind != FileKind::kRegular) FailFiles("opened what is no regular file: " + path);
  ++opens_;
  ++open_count_;
  *handle = static_cast<int>(handles_.size());
  handles_.push_back(Handle{&file->second, 0, false});
  return 0;
}

int MemoryFileSystem::Read(int handle, void* buffer, std::size_t size, std::size_t* got) {
  Handle& open = Find(handle);
  if (size == 0) FailFiles("a read of nothing");
  // The whole buffer claimed must be there: the sanitizer checks its last byte.
  static_cast<void>(static_cast<volatile const char*>(buffer)[size - 1]);
  const std::string& bytes = open.file->bytes;
  const std::size_t n = std::min({size, bytes.size() - open.position, sizes_.Next()});
  // Told once that the file ends, a reader that reads on there could read for ever.
  if (n == 0 && open.told_end) FailFiles("a read at the end of a file after its end was read");
  open.told_end = n == 0;
  std::memcpy(buffer, bytes.data() + open.position, n);
  open.position += n;
  *got = n;
  return 0;
}

int MemoryFileSystem::Seek(int handle, std::uint64_t offset) {
  Handle& open = Find(handle);
  if (offset > open.file->bytes.size()) FailFiles("a seek past the end of a file");
  open.position = static_cast<std::size_t>(offset);
  open.told_end = false;
  return 0;
}

int MemoryFileSystem::Close(int handle) {
  Find(handle).file = nullptr;
  --open_count_;
  return 0;
}

int MemoryFileSystem::Status(int handle, FileStatus* status) {
  const Handle& open = Find(handle);
  *status = FileStatus{};
  status->kind = open.file->kind;
  status->size = open.file->bytes.size();
  return 0;
}

int MemoryFileSystem::PathStatus(const std::string& path, FileStatus* status) {
  *status = FileStatus{};
  if (path == kFolder) {
    status->kind = FileKind::kDirectory;
  } else if (const auto file = files_.find(path); file != files_.end()) {
    status->kind = file->second.kind;
    status->size = file->second.bytes.size();
  }
  return 0;
}

int MemoryFileSystem::List(const std::string& folder, std::vector<std::string>* names) {
  if (folder != kFolder) return platform::kPathNotFound;
  names->clear();
  for (const auto& entry : files_) names->push_back(entry.first.substr(entry.first.rfind('/') + 1));
  return 0;
}

bool MemoryFileSystem::StoredName(const std::string& path, std::string* name) {
  if (files_.count(path) == 0) return false;
  *name = path.substr(path.rfind('/') + 1);
  return true;
}

}  // namespace fuzz
