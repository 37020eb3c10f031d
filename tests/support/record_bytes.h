// Values records as test data: the bytes of a record as a string, and records of
// arbitrary bytes.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "values/values_record.h"

namespace testing_support {

inline std::string Bytes(const values::Record& record) {
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

// 271 bytes of every value, seeded so that a failure can be repeated.
inline values::Record ArbitraryRecord(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  values::Record record;
  for (uint8_t& b : record) b = static_cast<uint8_t>(byte(random));
  return record;
}

}  // namespace testing_support
