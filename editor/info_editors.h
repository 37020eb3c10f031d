// The three value editors the main menu opens: boxed item menus whose entries open the
// value choice dialog for one field, changed in place; and the texts their percentage
// entries store, for the stock of the game being edited.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "editor/value_dialog.h"
#include "platform/console.h"
#include "values/value_table.h"

namespace editor {

class StockItemTexts;

// What the item menus offer beyond 1.3d's own: the texts of the game's stock for the
// percentage entries (none: the lists as made for 1.3d's stock), and the fields of the
// items only later versions have (none: those items are not offered, as in a 1.3d folder).
// Lifetimes of what they point to must exceed the editors' runs.
struct ItemChoices {
  const StockItemTexts* texts = nullptr;
  values::LaterValues* later = nullptr;
};

// Each editor runs its menu until Esc; the selection starts at the first entry each time
// the menu is opened and stays on the last choice while it is open.
void PlayerInfoEditor(platform::Console& con, values::PlayerValues& values,
                      const ItemChoices& choices = {});
// The category menu; its entries open the four item menus below with their group.
void WeaponInfoEditor(platform::Console& con, values::MaxAmmoValues& max_ammo,
                      values::BoxAmmoValues& box_ammo, values::WeaponPowerValues& power,
                      values::BlastRadiusValues& radius, const ItemChoices& choices = {});
void EnemyInfoEditor(platform::Console& con, values::EnemyValues& values,
                     const ItemChoices& choices = {});

// The item menus of Weapon Info. Each clears its area in yellow on blue on leaving.
void MaxAmmoEditor(platform::Console& con, values::MaxAmmoValues& values,
                   const ItemChoices& choices = {});
void BoxAmmoEditor(platform::Console& con, values::BoxAmmoValues& values,
                   const ItemChoices& choices = {});
void WeaponStrengthEditor(platform::Console& con, values::WeaponPowerValues& values,
                          const ItemChoices& choices = {});
void BlastRadiusEditor(platform::Console& con, values::BlastRadiusValues& values,
                       const ItemChoices& choices = {});

// The item menus of the editors above, whose entries the texts below are given for.
enum class ItemMenu { kPlayer, kMaxAmmo, kBoxAmmo, kStrength, kRadius, kEnemy };

// The items only later game versions have, each the last of its menu there: the expander
// in Max Weapon Ammo, Box Ammo Amount and Weapon Strength, then the Protector Drone and the
// episode-4 boss after the sixteen items of Enemy Info. Each takes the list, texts and UDC
// limit of the other items of its menu (the boss refuses above 32767 as the other bosses).
enum class LaterItem {
  kExpanderMaxAmmo,
  kExpanderBoxAmmo,
  kExpanderStrength,
  kProtectorDrone,
  kEpisode4Boss,
};

// The texts the percentage entries of every item store, for one game's stock (the values
// of its own USER.CON as shipped). An item whose stock number is the one its list was made
// for (for 1.3d's items the editor's factory text) keeps its list exactly, quirks and all
// (the octabrain's 41 and 82, the shark's 170, the shrinker radius's 1620); any other stock
// number makes each text that number times the entry's percentage, any fraction dropped
// (the freezer's 20 gives "5", "10", "20", "100", "200", "1000"). A stock value that is not
// a number keeps the item's own list. A text longer than its field is cut by the dialog.
class StockItemTexts {
 public:
  explicit StockItemTexts(const values::ValueTable& stock);

  // The texts of item `index` (0-based, menu order) of one of 1.3d's item menus; all empty
  // for an item with an absolute list. The views point into this object.
  // REQUIRES: `index` is below the menu's number of items.
  ItemTexts Of(ItemMenu menu, size_t index) const;
  // The texts of an item only later versions have (empty for the expander's amounts).
  ItemTexts Of(LaterItem item) const;

 private:
  using Owned = std::array<std::string, 6>;
  static ItemTexts Views(const Owned& texts);

  std::array<std::vector<Owned>, 6> menus_;  // indexed by ItemMenu
  std::array<Owned, 5> later_;               // indexed by LaterItem
};

}  // namespace editor
