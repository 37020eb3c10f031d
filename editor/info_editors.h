// The three value editors the main menu opens: boxed item menus whose entries open the
// value choice dialog for one field, changed in place.
#pragma once

#include "editor/value_table.h"
#include "platform/console.h"

namespace editor {

void PlayerInfoEditor(platform::Console& con, PlayerValues& values);
void WeaponInfoEditor(platform::Console& con, MaxAmmoValues& max_ammo, BoxAmmoValues& box_ammo,
                      WeaponPowerValues& power, BlastRadiusValues& radius);
void EnemyInfoEditor(platform::Console& con, EnemyValues& values);

}  // namespace editor
