// The values record: the 271 bytes of pelmora.val, the six groups of the ValueTable in
// order, built and read through explicit offsets (doc/values-file.md), and the factory
// texts a reset stores. A later version's file goes on with the five later values.
#pragma once

#include <array>
#include <cstdint>

#include "values/value_table.h"

namespace values {

using Record = std::array<uint8_t, kRecordSize>;
Record EncodeRecord(const ValueTable& table);
// The table's `later` values stay empty (length 0): the record has none.
ValueTable DecodeRecord(const Record& record);
// The factory texts, each filling its field (every length byte equals the width). The
// later values stay empty: 1.3d has none, and a later version's factory state is the
// game's own stock, not the editor's.
ValueTable FactoryTable();

// The extension a later version's values file keeps after the record: the five
// LaterValues as value fields of the same form (length byte, then the width's
// characters, slack included) in a fixed order, from offset 271 of the file on.
inline constexpr int kLaterValuesSize = 24;
inline constexpr int kExtendedRecordSize = kRecordSize + kLaterValuesSize;  // 295
using LaterRecord = std::array<uint8_t, kLaterValuesSize>;
using ExtendedRecord = std::array<uint8_t, kExtendedRecordSize>;

// The 24 bytes of the extension alone (file offsets 271 to 294 as 0 to 23).
LaterRecord EncodeLaterValues(const LaterValues& later);
LaterValues DecodeLaterValues(const LaterRecord& bytes);
// The whole 295-byte file: its first 271 bytes are exactly EncodeRecord's, the rest the
// extension. Every byte goes back where it came from, length bytes and slack included.
ExtendedRecord EncodeExtendedRecord(const ValueTable& table);
ValueTable DecodeExtendedRecord(const ExtendedRecord& record);
// Only a file that holds the whole extension has later values; a shorter one (1.3d's
// record alone, or a record followed by fewer than 24 bytes) has none, and its bytes
// after the record are ignored as a reader of the record alone ignores them.
constexpr bool HoldsLaterValues(uint64_t file_size) {
  return file_size >= static_cast<uint64_t>(kExtendedRecordSize);
}

// The table of a values file that holds the record alone (exactly 271 bytes: the factory
// file shipped with the programs, or a player's file from a 1.3d folder), as a later
// version's folder takes it. A value whose text equals its 1.3d factory text stands for
// the factory there, so it takes the game's own stock value from `stock`, stored as the
// factory texts are: the stock's text padded with blanks to the field's width, so that
// its length byte equals the width and no slack is left (a text wider than the field is
// cut to it). Every other value is the player's and stays byte for byte, slack included.
// The five later values are `later`'s, byte for byte (the record has none).
// REQUIRES: `record_alone` comes from DecodeRecord (its `later` values are ignored).
ValueTable StockForFactoryTexts(const ValueTable& record_alone, const ValueTable& stock,
                                const LaterValues& later);

}  // namespace values
