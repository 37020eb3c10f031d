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

// The Atomic Edition's own values, as its USER.CON gives them: three values other than the
// editor's 1.3d factory texts and the five that 1.3d lacks; every other value the factory's.
// Each number stands alone (length below the width), or `padded` with blanks to its
// field's width, as the template reader and the typed entries store them.
inline values::ValueTable AtomicStock(bool padded = false) {
  values::ValueTable stock = values::FactoryTable();
  auto put = [padded](auto& field, std::string text) {
    if (padded) text.resize(static_cast<size_t>(field.kWidth), ' ');
    field.Assign(text);
  };
  put(stock.weaponPower.freezer, "20");
  put(stock.blastRadius.shrinker, "680");
  put(stock.blastRadius.tripbomb, "3880");
  put(stock.later.expanderMaxAmmo, "50");
  put(stock.later.expanderBoxAmmo, "20");
  put(stock.later.expanderStrength, "15");
  put(stock.later.protectorDrone, "300");
  put(stock.later.episode4Boss, "6000");
  return stock;
}

}  // namespace testing_support
