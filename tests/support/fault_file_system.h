// A FileSystem for tests that passes every call to a real one, except the calls it is told
// to fail: "the third write fails with no space left", "opening pelmora.val is refused".
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

namespace testing_support {

class FaultFileSystem : public platform::FileSystem {
 public:
  enum class Call {
    kOpen, kRead, kWrite, kFsync, kClose, kRename, kUnlink, kFchmod, kFstat, kReserve,
    kTruncate
  };

  explicit FaultFileSystem(platform::FileSystem& base = platform::FileSystem::Real())
      : base_(&base) {}

  // The nth call of `call` from now on (1-based) fails with errno `err` and does nothing;
  // with `and_after` every later one fails too. With `path_part`, only calls on a path
  // containing it count: the path given (Open, Rename's source or target, Unlink) or the
  // path the descriptor was opened with (the others).
  void FailCall(Call call, int nth, int err, bool and_after = false,
                std::string path_part = "");
  // The nth write (1-based, counted like FailCall) stores only the first `stored` bytes
  // and returns that count: a short write.
  void ShortWrite(int nth, size_t stored, std::string path_part = "");

  // How many calls of this kind were made in all.
  int Calls(Call call) const { return calls_[static_cast<size_t>(call)]; }

  int Open(const std::string& path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* buffer, size_t size) override;
  int Fsync(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int Fchmod(int fd, mode_t mode) override;
  int Fstat(int fd, struct stat* status) override;
  int Reserve(int fd, off_t size) override;
  int Truncate(int fd, off_t size) override;

 private:
  struct Fault {
    Call call;
    int nth;
    int err;  // 0: a short write
    bool and_after;
    std::string path_part;
    size_t stored = 0;
    int seen = 0;
  };
  // The fault that applies to this call, if any (counting the call for every fault).
  const Fault* Match(Call call, const std::string& path, const std::string& other = "");
  std::string PathOf(int fd) const;

  platform::FileSystem* base_;
  std::vector<Fault> faults_;
  std::map<int, std::string> paths_;
  std::array<int, 11> calls_{};
};

}  // namespace testing_support
