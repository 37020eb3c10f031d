// Values records as test data: the bytes of a record (or of a later version's file) as a
// string, and records of arbitrary bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "values/values_record.h"

namespace testing_support {

template <size_t N>
std::string Bytes(const std::array<uint8_t, N>& record) {
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

// N bytes of every value, seeded so that a failure can be repeated.
template <size_t N>
std::array<uint8_t, N> ArbitraryBytes(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::array<uint8_t, N> bytes;
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(random));
  return bytes;
}

// 271 bytes of every value.
inline values::Record ArbitraryRecord(unsigned seed) {
  return ArbitraryBytes<values::kRecordSize>(seed);
}

}  // namespace testing_support
