// The values file pelmora.val: one 271-byte record, the six groups of the ValueTable in
// order, read and built through explicit offsets (doc/values-file.md).
#pragma once

#include <array>
#include <cstdint>

#include "editor/value_table.h"
#include "platform/files.h"

namespace editor {

inline constexpr std::string_view kValuesFileName = "pelmora.val";
inline constexpr std::string_view kUserConFileName = "user.con";

using Record = std::array<uint8_t, kRecordSize>;
Record EncodeRecord(const ValueTable& table);
ValueTable DecodeRecord(const Record& record);
// The factory texts, each filling its field (every length byte equals the width).
ValueTable FactoryTable();

// Reads the values file of `folder` into `table`. Every failure ends the program.
void LoadValues(ValueTable& table, const platform::Folder& folder);
// user.con (complete and in place) first, then the values file.
void SaveAll(const ValueTable& table, const platform::Folder& folder);
// The factory texts into `table`, then the values file at once.
void ResetDefaults(ValueTable& table, const platform::Folder& folder);

}  // namespace editor
