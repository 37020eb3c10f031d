// Placeholder: the editors return at once until the value dialogs are in.
#include "editor/info_editors.h"

namespace editor {

void PlayerInfoEditor(platform::Console&, PlayerValues&) {}
void WeaponInfoEditor(platform::Console&, MaxAmmoValues&, BoxAmmoValues&, WeaponPowerValues&,
                      BlastRadiusValues&) {}
void EnemyInfoEditor(platform::Console&, EnemyValues&) {}

}  // namespace editor
