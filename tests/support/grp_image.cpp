/*
 * Builds a GRP file image in memory: the signature, the entry count, a directory entry per entry
 * (name padded with NULs to 12 bytes, then its size), and finally every entry's data joined in
 * directory order. LittleEndian32 encodes both the count and the sizes.
 */
#include "tests/support/grp_image.h"

namespace testing_support {

std::string LittleEndian32(std::uint32_t n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF),
          static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 24 & 0xFF)};
}

std::string GrpImage(const std::vector<std::pair<std::string, std::string>>& entries,
                     std::int64_t count) {
  // A negative count means the real number of entries; any other value lets the header disagree
  // with the directory.
  if (count < 0) count = static_cast<std::int64_t>(entries.size());
  std::string image = "KenSilverman" + LittleEndian32(static_cast<std::uint32_t>(count));
  for (const auto& [name, data] : entries) {
    image += name + std::string(12 - name.size(), '\0');
    image += LittleEndian32(static_cast<std::uint32_t>(data.size()));
  }
  for (const auto& entry : entries) image += entry.second;
  return image;
}

}  // namespace testing_support
