// A file system held in memory for the fuzz targets that read and write files: one folder
// of files, reads and writes of sizes the target chooses, and a check of every call. It is
// an oracle, not code under test: built without the fuzzer's coverage hooks
// (fuzz/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace fuzz {

// Prints what is wrong, then aborts (a finding).
[[noreturn]] void FailFiles(const std::string& what);

// FNV-1a of an input: the seed by which an input chooses its own read and write sizes (and
// whatever else varies), so that each input is one fixed case.
std::uint64_t InputHash(std::string_view bytes);

// How many bytes each read or write may move at most: as many as asked, one, or sizes
// drawn from a seed (mostly a few bytes, now and then up to more than a buffer's worth).
class ReadSizes {
 public:
  enum class Kind { kAsAsked, kOneByte, kChosen };
  ReadSizes(Kind kind, std::uint64_t seed) : kind_(kind), state_(seed) {}

  std::size_t Next();

 private:
  Kind kind_;
  std::uint64_t state_;
};

// One folder (kFolder) of files, its names exact as on POSIX. It fails on a read or seek
// past a file's end, a read into a buffer smaller than claimed, a read on at the end after
// the end was read, a call on a handle that is not open, and opening anything but a
// regular file. Read-only (the default), it fails on opening for writing and on any call
// that changes something; writable, it keeps what is written as POSIX would (a renamed
// file stays open under its new name, a write may store fewer bytes than given) and
// fails on a write through a handle opened for reading.
class MemoryFileSystem : public platform::FileSystem {
 public:
  static constexpr const char* kFolder = "game";
  enum class Writes { kRefused, kAllowed };

  explicit MemoryFileSystem(ReadSizes sizes, Writes writes = Writes::kRefused)
      : sizes_(sizes), writes_(writes) {}

  // Puts a file called `name` in the folder.
  void Put(const std::string& name, std::string bytes,
           platform::FileKind kind = platform::FileKind::kRegular);
  // The bytes of the file called `name`, nullptr where there is none.
  const std::string* Bytes(const std::string& name) const;
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;

  // Fails unless every file opened was closed.
  void CheckAllClosed() const;
  // How many files were opened so far.
  int opens() const { return opens_; }

  int Open(const std::string& path, platform::OpenMode mode, int* handle) override;
  int Read(int handle, void* buffer, std::size_t size, std::size_t* got) override;
  int Seek(int handle, std::uint64_t offset) override;
  int Close(int handle) override;
  int Status(int handle, platform::FileStatus* status) override;
  int PathStatus(const std::string& path, platform::FileStatus* status) override;
  int List(const std::string& folder, std::vector<std::string>* names) override;
  bool StoredName(const std::string& path, std::string* name) override;
  bool ReadLink(const std::string&, std::string*) override { return false; }

  int Write(int handle, const void* buffer, std::size_t size, std::size_t* put) override;
  int Flush(int handle) override;
  int Reserve(int handle, std::uint64_t size) override;
  int Truncate(int handle, std::uint64_t size) override;
  int KeepIdentity(int handle, const platform::FileIdentity&) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int FlushFolder(const std::string& folder) override;
  std::uint32_t CurrentProcessId() override { return 1; }
  bool ProcessIsGone(std::uint32_t) override { return false; }

 private:
  struct File {
    std::string bytes;
    platform::FileKind kind;
  };
  struct Handle {
    std::shared_ptr<File> file;  // nullptr: closed
    std::size_t position = 0;
    bool told_end = false;  // the last read gave nothing
    bool readable = false;
    bool writable = false;
  };

  Handle& Find(int handle);
  // Fails where this file system is read-only.
  void ChangeAllowed(const char* what) const;
  // A handle open for writing.
  Handle& FindWritable(int handle, const char* what);

  ReadSizes sizes_;
  Writes writes_;
  std::map<std::string, std::shared_ptr<File>> files_;  // by path
  std::vector<Handle> handles_;                         // by handle number
  int open_count_ = 0;
  int opens_ = 0;
};

}  // namespace fuzz
