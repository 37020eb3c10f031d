// The assignment rule and the shown text of a ValueText; the table's layout on disk lives
// in values_record.cpp.
#include "values/value_table.h"

#include <algorithm>

namespace values {

template <int N>
void ValueText<N>::Assign(std::string_view text) {
  // Only the first min(length, N) bytes change: the slack behind the new value keeps
  // whatever it held, as the values file carries it.
  // A plain loop: GCC 12 at -O3 takes std::copy_n into the array for an overflow
  // (-Wstringop-overflow), a known false positive of its optimiser.
  const size_t count = std::min(text.size(), static_cast<size_t>(N));
  for (size_t i = 0; i < count; ++i) chars[i] = static_cast<uint8_t>(text[i]);
  length = static_cast<uint8_t>(count);
}

template <int N>
std::string_view ValueText<N>::Text() const {
  // A length byte above N comes only from a damaged file; it is read as N and left in
  // memory as it is, so that it goes back to the file unchanged.
  const size_t count = std::min(static_cast<size_t>(length), static_cast<size_t>(N));
  return std::string_view(reinterpret_cast<const char*>(chars.data()), count);
}

template struct ValueText<3>;
template struct ValueText<4>;
template struct ValueText<5>;

}  // namespace values
