// The setup viewer: all values of a value table, read-only, on four pages in one framed
// box, PgUp and PgDn turning the pages, Enter or Esc leaving. Current Setup shows the
// editor's own table with it; Current Files shows what the values file holds now.
#pragma once

#include "editor/values_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "values/value_table.h"

namespace editor {

// Shows the six groups, only reading them, until Enter or Esc. Every value is shown as
// its stored characters (trailing blanks included, never the slack). The box stays on the
// screen when it returns. With `later` (a later game version's folder) its five values are
// shown too, each on the page of its kind.
void SetupViewer(platform::Console& con, const values::PlayerValues& player,
                 const values::MaxAmmoValues& max_ammo, const values::BoxAmmoValues& box_ammo,
                 const values::WeaponPowerValues& power, const values::BlastRadiusValues& radius,
                 const values::EnemyValues& enemy, const values::LaterValues* later = nullptr);

// Reads the values file of `folder` afresh into a table of its own and shows that table.
// A missing, unreadable or short file ends the program before anything is drawn; in a
// later version's folder (`later`), a missing one shows the values the game reads now.
void ShowCurrentFiles(platform::Console& con, const platform::Folder& folder,
                      const LaterGame* later = nullptr);

}  // namespace editor
