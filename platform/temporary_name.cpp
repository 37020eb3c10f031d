// Temporary files' names (see temporary_name.h).

#include "platform/temporary_name.h"

#include "platform/paths.h"

namespace platform {
namespace {

// One infix for both making and reading names, so WriterOfTemporary recognises what TemporaryName
// makes.
constexpr std::string_view kInfix = ".tmp-";

}  // namespace

std::string TemporaryName(std::string_view target, uint32_t process_id, unsigned serial) {
  return std::string(target) + std::string(kInfix) + std::to_string(process_id) + "-" +
         std::to_string(serial);
}

uint32_t WriterOfTemporary(std::string_view name, std::string_view target_name) {
  const std::string stem = std::string(target_name) + std::string(kInfix);
  // substr stops at the name's end, so a name shorter than the stem compares short and fails.
  if (!SameNameIgnoringCase(name.substr(0, stem.size()), stem)) return 0;
  name.remove_prefix(stem.size());
  const size_t dash = name.find('-');
  // Rejects an empty pid ("-3"), no dash, or an empty serial ("412-").
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return 0;
  uint64_t pid = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == dash) continue;
    if (name[i] < '0' || name[i] > '9') return 0;
    if (i < dash) {
      pid = pid * 10 + static_cast<uint64_t>(name[i] - '0');
      // Checked after every digit, so a long run of digits cannot overflow pid.
      if (pid > uint64_t{1} << 31) return 0;
    }
  }
  // A pid of 0 ("save.dat.tmp-0-1") returns 0, the same as a name that does not match.
  return static_cast<uint32_t>(pid);
}

}  // namespace platform
