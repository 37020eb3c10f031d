// A read-only file system held in memory for the fuzz targets that read files: one folder
// of files, reads of sizes the target chooses, and a check of every call. It is an oracle,
// not code under test: built without the fuzzer's coverage hooks (fuzz/CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace fuzz {

// Prints what is wrong, then aborts (a finding).
[[noreturn]] void FailFiles(const std::string& what);

// How many bytes each read may give at most: as many as asked, one, or sizes drawn from a
// seed (mostly a few bytes, now and then up to more than a buffer's worth).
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
// the end was read, a call on a handle that is not open, opening anything but a regular
// file or opening for writing, and any call that changes something.
class MemoryFileSystem : public platform::FileSystem {
 public:
  static constexpr const char* kFolder = "game";

  explicit MemoryFileSystem(ReadSizes sizes) : sizes_(sizes) {}

  // Puts a file called `name` in the folder.
  void Put(const std::string& name, std::string bytes,
           platform::FileKind kind = platform::FileKind::kRegular);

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

  // Reading never changes anything.
  int Write(int, const void*, std::size_t, std::size_t*) override { FailFiles("a write"); }
  int Flush(int) override { FailFiles("a flush"); }
  int Reserve(int, std::uint64_t) override { FailFiles("a reservation"); }
  int Truncate(int, std::uint64_t) override { FailFiles("a truncation"); }
  int KeepIdentity(int, const platform::FileIdentity&) override { FailFiles("an identity kept"); }
  int Rename(const std::string&, const std::string&) override { FailFiles("a rename"); }
  int Remove(const std::string&) override { FailFiles("a removal"); }
  int FlushFolder(const std::string&) override { FailFiles("a folder flush"); }
  std::uint32_t CurrentProcessId() override { return 1; }
  bool ProcessIsGone(std::uint32_t) override { return false; }

 private:
  struct File {
    std::string bytes;
    platform::FileKind kind;
  };
  struct Handle {
    const File* file = nullptr;  // nullptr: closed
    std::size_t position = 0;
    bool told_end = false;  // the last read gave nothing
  };

  Handle& Find(int handle);

  ReadSizes sizes_;
  std::map<std::string, File> files_;  // by path
  std::vector<Handle> handles_;        // by handle number
  int open_count_ = 0;
  int opens_ = 0;
};

}  // namespace fuzz
