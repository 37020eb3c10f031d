// The values file pelmora.val, which holds one values record: loaded at start-up, saved
// together with user.con, reset to the factory texts.
#pragma once

#include <string_view>

#include "platform/files.h"
#include "values/value_table.h"
#include "values/values_record.h"

namespace editor {

inline constexpr std::string_view kValuesFileName = "pelmora.val";
inline constexpr std::string_view kUserConFileName = "user.con";

// Reads the values file of `folder` into `table`. Every failure ends the program.
void LoadValues(values::ValueTable& table, const platform::Folder& folder);
// user.con (complete and in place) first, then the values file.
void SaveAll(const values::ValueTable& table, const platform::Folder& folder);
// The factory texts into `table`, then the values file at once.
void ResetDefaults(values::ValueTable& table, const platform::Folder& folder);

}  // namespace editor
