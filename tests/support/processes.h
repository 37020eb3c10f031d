// Processes for the tests of what a save killed outright leaves behind: one that runs for
// as long as the object lives, and a process number that no process has.
#pragma once

#include <cstdint>

namespace testing_support {

// Above the process numbers of every system the tests run on (Linux gives at most 2^22,
// Windows small multiples of 4), but a number a temporary file's name may hold.
inline constexpr uint32_t kNoSuchProcess = 2147483644;

// A process of its own, held (doing nothing) until the object goes.
class LiveProcess {
 public:
  LiveProcess();
  ~LiveProcess();
  LiveProcess(const LiveProcess&) = delete;
  LiveProcess& operator=(const LiveProcess&) = delete;

  uint32_t id() const { return id_; }

 private:
  uint32_t id_ = 0;
  [[maybe_unused]] void* handle_ = nullptr;  // the system's own, where it has one
};

}  // namespace testing_support
