// A lookup by identifier in a fixed table whose entries each have an `identifier`: the
// entries' places by the hash of their identifiers, in a table at most a quarter full, so
// that a lookup hashes the identifier once and compares it with one entry, mostly, or none.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace scripts {

// Whether no two entries share an identifier: else a lookup would find only one of them.
template <typename Entry, std::size_t N>
constexpr bool IdentifiersDiffer(const std::array<Entry, N>& table) {
  for (std::size_t a = 0; a < N; ++a) {
    for (std::size_t b = a + 1; b < N; ++b) {
      if (table[a].identifier == table[b].identifier) return false;
    }
  }
  return true;
}

template <typename Entry, std::size_t N>
class IdentifierIndex {
 public:
  // REQUIRES: IdentifiersDiffer(table); `table` outlives this.
  explicit IdentifierIndex(const std::array<Entry, N>& table) : table_(table) {
    slots_.fill(kEmpty);
    for (std::size_t k = 0; k < N; ++k) {
      std::size_t at = Start(table[k].identifier);
      while (slots_[at] != kEmpty) at = (at + 1) % kSlots;
      slots_[at] = static_cast<uint8_t>(k);
    }
  }

  // The entry whose identifier is `identifier` (exact case), or nullptr.
  const Entry* Find(std::string_view identifier) const {
    for (std::size_t at = Start(identifier);; at = (at + 1) % kSlots) {
      if (slots_[at] == kEmpty) return nullptr;
      const Entry& entry = table_[slots_[at]];
      if (entry.identifier == identifier) return &entry;
    }
  }

 private:
  static_assert(N < 255, "an entry's place must fit a byte, besides the empty mark");
  static constexpr uint8_t kEmpty = 255;
  static constexpr std::size_t kSlots = std::bit_ceil(4 * N);

  static std::size_t Start(std::string_view identifier) {
    return std::hash<std::string_view>()(identifier) % kSlots;
  }

  const std::array<Entry, N>& table_;
  std::array<uint8_t, kSlots> slots_;
};

}  // namespace scripts
