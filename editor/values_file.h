// The values file pelmora.val, which holds one values record: loaded at start-up, saved
// together with user.con, reset to the factory texts. In a later game version's folder the
// file also keeps that version's five values after the record, user.con is written from
// the game's own USER.CON, and the factory state is the game's own stock.
#pragma once

#include <string_view>

#include "platform/files.h"
#include "scripts/game_version.h"
#include "values/value_table.h"
#include "values/values_record.h"

namespace editor {

inline constexpr std::string_view kValuesFileName = "pelmora.val";
inline constexpr std::string_view kUserConFileName = "user.con";

// A later game version's folder as the editor serves it: the USER.CON the file written is
// made from (the template: only the editor's values change), the game's own stock values
// (the factory state of Reset Default and what the percentage choices are of), and which
// scripts are edited, for the main screen and the window title.
using LaterGame = scripts::LaterUserCon;

// Reads the values file of `folder` into `table`. Every failure ends the program. With
// `later`: a folder without a values file starts from the template's values; a file of the
// record alone (exactly 271 bytes, 1.3d's) takes the game's stock for every value that is
// the editor's 1.3d factory text and the template's for the five later values; a longer one
// holds the later values after the record once it is long enough to hold them all.
void LoadValues(values::ValueTable& table, const platform::Folder& folder,
                const LaterGame* later = nullptr);
// user.con (complete and in place) first, then the values file: in a 1.3d folder the record
// alone, in a later version's folder user.con from its template and the record with the
// later values after it.
void SaveAll(const values::ValueTable& table, const platform::Folder& folder,
             const LaterGame* later = nullptr);
// The factory texts (in a later version's folder the game's stock) into `table`, then the
// values file at once.
void ResetDefaults(values::ValueTable& table, const platform::Folder& folder,
                   const LaterGame* later = nullptr);

}  // namespace editor
