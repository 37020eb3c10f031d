// The three value editors the main menu opens: boxed item menus whose entries open the
// value choice dialog for one field, changed in place.
#pragma once

#include "platform/console.h"
#include "values/value_table.h"

namespace editor {

// Each editor runs its menu until Esc; the selection starts at the first entry each time
// the menu is opened and stays on the last choice while it is open.
void PlayerInfoEditor(platform::Console& con, values::PlayerValues& values);
// The category menu; its entries open the four item menus below with their group.
void WeaponInfoEditor(platform::Console& con, values::MaxAmmoValues& max_ammo, values::BoxAmmoValues& box_ammo,
                      values::WeaponPowerValues& power, values::BlastRadiusValues& radius);
void EnemyInfoEditor(platform::Console& con, values::EnemyValues& values);

// The item menus of Weapon Info. Each clears its area in yellow on blue on leaving.
void MaxAmmoEditor(platform::Console& con, values::MaxAmmoValues& values);
void BoxAmmoEditor(platform::Console& con, values::BoxAmmoValues& values);
void WeaponStrengthEditor(platform::Console& con, values::WeaponPowerValues& values);
void BlastRadiusEditor(platform::Console& con, values::BlastRadiusValues& values);

}  // namespace editor
