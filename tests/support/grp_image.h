// GRP resource files made by the tests: the signature "KenSilverman", the count, the
// directory (12-byte names padded with NULs, 32-bit sizes, both little-endian), the data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

std::string LittleEndian32(std::uint32_t n);

// The bytes of a GRP file holding `entries` (name, data) in that order; a `count` of 0 or
// more is written in the header instead of the number of entries.
std::string GrpImage(const std::vector<std::pair<std::string, std::string>>& entries,
                     std::int64_t count = -1);

}  // namespace testing_support
