// The values record: the 271 bytes of pelmora.val, the six groups of the ValueTable in
// order, built and read through explicit offsets (doc/values-file.md), and the factory
// texts a reset stores.
#pragma once

#include <array>
#include <cstdint>

#include "values/value_table.h"

namespace values {

using Record = std::array<uint8_t, kRecordSize>;
Record EncodeRecord(const ValueTable& table);
ValueTable DecodeRecord(const Record& record);
// The factory texts, each filling its field (every length byte equals the width).
ValueTable FactoryTable();

}  // namespace values
