/*
 * Keeps the files of one folder in memory for fuzz targets and checks each call made on them,
 * aborting through FailFiles on any misuse. Files sit in a map keyed by full path, each behind a
 * shared_ptr. A handle in the handle vector shares that pointer, so an open file keeps its bytes
 * through a rename, a removal or a replacing Put. Handle numbers are vector indexes that are never
 * reused, and Close only empties the slot. Every read and write moves at most what ReadSizes draws
 * next, so callers must loop until the transfer is done.
 */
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

std::uint64_t InputHash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

std::size_t ReadSizes::Next() {
  switch (kind_) {
    case Kind::kAsAsked:
      // SIZE_MAX never wins the std::min in Read or Write, so the asked size decides.
      return SIZE_MAX;
    case Kind::kOneByte:
      return 1;
    case Kind::kChosen:
      break;
  }
  // A 64-bit linear congruential step that wraps modulo 2^64. Shifting away the low 20 bits drops
  // the bits that cycle quickly.
  state_ = state_ * 6364136223846793005u + 1442695040888963407u;
  const std::uint64_t r = state_ >> 20;
  // One draw in four (r & 3 == 0) gives 1 to 5000 bytes; the rest give 1 to 17. For example, r = 8
  // gives 1 + 2 = 3 and r = 5 gives 1 + 1 % 17 = 2. The result is never zero, so each call makes
  // progress.
  return static_cast<std::size_t>((r & 3) == 0 ? 1 + (r >> 2) % 5000 : 1 + (r >> 2) % 17);
}

void MemoryFileSystem::Put(const std::string& name, std::string bytes, FileKind kind) {
  // A file already stored under this name is replaced, but a handle still open on it keeps the old
  // bytes.
  files_[platform::JoinPath(kFolder, name)] = std::make_shared<File>(File{std::move(bytes), kind});
}

const std::string* MemoryFileSystem::Bytes(const std::string& name) const {
  const auto file = files_.find(platform::JoinPath(kFolder, name));
  return file != files_.end() ? &file->second->bytes : nullptr;
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  // Strips everything up to the last '/' from each stored path.
  for (const auto& entry : files_) names.push_back(entry.first.substr(entry.first.rfind('/') + 1));
  return names;
}

void MemoryFileSystem::CheckAllClosed() const {
  if (open_count_ != 0) FailFiles("a file left open");
}

MemoryFileSystem::Handle& MemoryFileSystem::Find(int handle) {
  // A closed handle keeps its slot with a null file, so calling Find on it fails just like an
  // out-of-range number.
  if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size() ||
      handles_[static_cast<std::size_t>(handle)].file == nullptr) {
    FailFiles("a call on a handle that is not open");
  }
  return handles_[static_cast<std::size_t>(handle)];
}

void MemoryFileSystem::ChangeAllowed(const char* what) const {
  if (writes_ == Writes::kRefused) FailFiles(what);
}

MemoryFileSystem::Handle& MemoryFileSystem::FindWritable(int handle, const char* what) {
  ChangeAllowed(what);
  Handle& open = Find(handle);
  if (!open.writable) FailFiles(std::string(what) + " through a handle opened for reading");
  return open;
}

int MemoryFileSystem::Open(const std::string& path, platform::OpenMode mode, int* handle) {
  using platform::OpenMode;
  if (mode != OpenMode::kRead) ChangeAllowed("a file opened for writing");
  const std::size_t slash = path.rfind('/');
  // Only files directly in kFolder can be found. For example, "game/a.sav" has its slash at index
  // 4 and matches, while "game/x/a.sav" returns kPathNotFound.
  if (slash == std::string::npos || path.compare(0, slash, kFolder) != 0) {
    return platform::kPathNotFound;
  }
  auto file = files_.find(path);
  if (mode == OpenMode::kCreateNew) {
    if (file != files_.end()) return platform::kFileExists;
    // kCreateNew stores an empty regular file, then falls through to open it like any other file.
    file = files_.emplace(path, std::make_shared<File>(File{{}, FileKind::kRegular})).first;
  }
  if (file == files_.end()) return platform::kFileNotFound;
  if (file->second->kind != FileKind::kRegular) {
    FailFiles("opened what is no regular file: " + path);
  }
  ++opens_;
  ++open_count_;
  *handle = static_cast<int>(handles_.size());
  const bool readable = mode == OpenMode::kRead || mode == OpenMode::kReadWrite;
  // Only kRead and kReadWrite handles may read, and every mode other than kRead may write.
  handles_.push_back(Handle{file->second, 0, false, readable, mode != OpenMode::kRead});
  return 0;
}

int MemoryFileSystem::Read(int handle, void* buffer, std::size_t size, std::size_t* got) {
  Handle& open = Find(handle);
  if (!open.readable) FailFiles("a read through a handle opened for writing");
  if (size == 0) FailFiles("a read of nothing");
  // The whole buffer claimed must be there: the sanitizer checks its last byte.
  static_cast<void>(static_cast<volatile const char*>(buffer)[size - 1]);
  const std::string& bytes = open.file->bytes;
  const std::size_t n = std::min({size, bytes.size() - open.position, sizes_.Next()});
  // Told once that the file ends, a reader that reads on there could read for ever.
  if (n == 0 && open.told_end) FailFiles("a read at the end of a file after its end was read");
  // Only a read that returns nothing sets told_end, and any read that returns data clears it.
  open.told_end = n == 0;
  std::memcpy(buffer, bytes.data() + open.position, n);
  open.position += n;
  *got = n;
  return 0;
}

int MemoryFileSystem::Write(int handle, const void* buffer, std::size_t size, std::size_t* put) {
  Handle& open = FindWritable(handle, "a write");
  if (size == 0) FailFiles("a write of nothing");
  // The whole buffer claimed must be there: the sanitizer checks its last byte.
  static_cast<void>(static_cast<volatile const char*>(buffer)[size - 1]);
  const std::size_t n = std::min(size, sizes_.Next());
  std::string& bytes = open.file->bytes;
  // Writing past the end grows the file. For example, size 10, position 8 and n 5 resize it to 13.
  if (bytes.size() < open.position + n) bytes.resize(open.position + n);
  std::memcpy(bytes.data() + open.position, buffer, n);
  open.position += n;
  *put = n;
  return 0;
}

int MemoryFileSystem::Seek(int handle, std::uint64_t offset) {
  Handle& open = Find(handle);
  if (offset > open.file->bytes.size()) FailFiles("a seek past the end of a file");
  open.position = static_cast<std::size_t>(offset);
  // After a seek the end may be reached and reported again without failing.
  open.told_end = false;
  return 0;
}

int MemoryFileSystem::Flush(int handle) {
  FindWritable(handle, "a flush");
  return 0;
}

int MemoryFileSystem::Close(int handle) {
  // A second Close on the same number fails in Find, because the slot's file is now null.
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

int MemoryFileSystem::Reserve(int handle, std::uint64_t size) {
  std::string& bytes = FindWritable(handle, "a reservation").file->bytes;
  // Only ever grows the file; a smaller size leaves it unchanged.
  if (bytes.size() < size) bytes.resize(static_cast<std::size_t>(size));
  return 0;
}

int MemoryFileSystem::Truncate(int handle, std::uint64_t size) {
  FindWritable(handle, "a truncation").file->bytes.resize(static_cast<std::size_t>(size));
  return 0;
}

int MemoryFileSystem::KeepIdentity(int handle, const platform::FileIdentity&) {
  FindWritable(handle, "an identity kept");
  return 0;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  ChangeAllowed("a rename");
  const auto file = files_.find(from);
  if (file == files_.end()) return platform::kFileNotFound;
  // The File is taken before the erase, so it survives it and handles already open on it stay
  // valid.
  std::shared_ptr<File> moved = file->second;
  files_.erase(file);
  // Replaces any file already stored at `to`.
  files_[to] = std::move(moved);
  return 0;
}

int MemoryFileSystem::Remove(const std::string& path) {
  ChangeAllowed("a removal");
  return files_.erase(path) == 1 ? 0 : platform::kFileNotFound;
}

int MemoryFileSystem::FlushFolder(const std::string& folder) {
  ChangeAllowed("a folder flush");
  return folder == kFolder ? 0 : platform::kPathNotFound;
}

int MemoryFileSystem::PathStatus(const std::string& path, FileStatus* status) {
  *status = FileStatus{};
  if (path == kFolder) {
    status->kind = FileKind::kDirectory;
  } else if (const auto file = files_.find(path); file != files_.end()) {
    status->kind = file->second->kind;
    status->size = file->second->bytes.size();
  }
  return 0;
}

int MemoryFileSystem::List(const std::string& folder, std::vector<std::string>* names) {
  if (folder != kFolder) return platform::kPathNotFound;
  *names = Names();
  return 0;
}

bool MemoryFileSystem::StoredName(const std::string& path, std::string* name) {
  // The path must match a stored path exactly; only its last component is reported.
  if (files_.count(path) == 0) return false;
  *name = path.substr(path.rfind('/') + 1);
  return true;
}

}  // namespace fuzz
