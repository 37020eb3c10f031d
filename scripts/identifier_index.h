// A lookup by identifier in a fixed table whose entries each have an `identifier`: the
// entries' places sorted by identifier when the program is compiled, then searched by halves,
// so that a lookup costs a handful of comparisons however long the table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scripts {

// The places of a table of at most 256 entries, in their identifiers' order.
template <std::size_t N>
using IdentifierOrder = std::array<uint8_t, N>;

// The order of the search: shorter identifiers first, those of one length by their bytes. The
// lengths of a table's identifiers vary, so most steps are decided by the lengths alone.
constexpr bool IdentifierBefore(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

template <typename Entry, std::size_t N>
constexpr IdentifierOrder<N> OrderByIdentifier(const std::array<Entry, N>& table) {
  static_assert(N <= 256, "an entry's place must fit a byte");
  IdentifierOrder<N> order{};
  for (std::size_t k = 0; k < N; ++k) order[k] = static_cast<uint8_t>(k);
  std::sort(order.begin(), order.end(), [&table](uint8_t a, uint8_t b) {
    return IdentifierBefore(table[a].identifier, table[b].identifier);
  });
  return order;
}

// Whether no two entries share an identifier: else a lookup would find only one of them.
template <typename Entry, std::size_t N>
constexpr bool IdentifiersDiffer(const std::array<Entry, N>& table,
                                 const IdentifierOrder<N>& order) {
  return std::adjacent_find(order.begin(), order.end(), [&table](uint8_t a, uint8_t b) {
           return table[a].identifier == table[b].identifier;
         }) == order.end();
}

// The entry of `table` whose identifier is `identifier` (exact case), or nullptr.
// REQUIRES: `order` is OrderByIdentifier(table).
template <typename Entry, std::size_t N>
const Entry* FindByIdentifier(const std::array<Entry, N>& table, const IdentifierOrder<N>& order,
                              std::string_view identifier) {
  const auto at = std::lower_bound(
      order.begin(), order.end(), identifier,
      [&table](uint8_t k, std::string_view wanted) {
        return IdentifierBefore(table[k].identifier, wanted);
      });
  if (at == order.end() || table[*at].identifier != identifier) return nullptr;
  return &table[*at];
}

}  // namespace scripts
