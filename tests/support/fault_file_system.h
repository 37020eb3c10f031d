// A FileSystem for tests that passes every call to a real one, except the calls it is told
// to fail: "the third write fails with the disk full", "opening pelmora.val is refused".
// The same on every system: failures are given as the DOS error numbers the seam speaks.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace testing_support {

class FaultFileSystem : public platform::FileSystemWrapper {
 public:
  enum class Call {
    kOpen, kRead, kWrite, kSeek, kFlush, kClose, kStatus, kReserve, kTruncate,
    kKeepIdentity, kRename, kRemove, kPathStatus, kList, kStoredName, kFlushFolder,
  };
  static constexpr size_t kCallKinds = 16;

  explicit FaultFileSystem(platform::FileSystem& base = platform::FileSystem::Real())
      : FileSystemWrapper(base) {}

  // The nth call of `call` from now on (1-based) fails with DOS error `number` and does
  // nothing (StoredName finds nothing); with `and_after` every later one fails too. With
  // `path_part`, only calls on a path containing it count: the path given (Open, Rename's
  // source or target, Remove, PathStatus, List, StoredName, FlushFolder) or the path the
  // handle was opened with (the others).
  void FailCall(Call call, int nth, int number, bool and_after = false,
                std::string path_part = "");
  // The nth write (1-based, counted like FailCall) stores only the first `stored` bytes
  // and says so: a short write.
  void ShortWrite(int nth, size_t stored, std::string path_part = "");

  // How many calls of this kind were made in all.
  int Calls(Call call) const { return calls_[static_cast<size_t>(call)]; }

  int Open(const std::string& path, platform::OpenMode mode, int* handle) override;
  int Read(int handle, void* buffer, size_t size, size_t* got) override;
  int Write(int handle, const void* buffer, size_t size, size_t* put) override;
  int Seek(int handle, uint64_t offset) override;
  int Flush(int handle) override;
  int Close(int handle) override;
  int Status(int handle, platform::FileStatus* status) override;
  int Reserve(int handle, uint64_t size) override;
  int Truncate(int handle, uint64_t size) override;
  int KeepIdentity(int handle, const platform::FileIdentity& identity) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int PathStatus(const std::string& path, platform::FileStatus* status) override;
  int List(const std::string& folder, std::vector<std::string>* names) override;
  bool StoredName(const std::string& path, std::string* name) override;
  int FlushFolder(const std::string& folder) override;

 private:
  struct Fault {
    Call call;
    int nth;
    int number;  // 0: a short write
    bool and_after;
    std::string path_part;
    size_t stored = 0;
    int seen = 0;
  };
  // The fault that applies to this call, if any (counting the call for every fault).
  const Fault* Match(Call call, const std::string& path, const std::string& other = "");
  std::string PathOf(int handle) const;

  std::vector<Fault> faults_;
  std::map<int, std::string> paths_;
  std::array<int, kCallKinds> calls_{};
};

}  // namespace testing_support
