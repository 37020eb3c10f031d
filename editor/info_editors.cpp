// The Player, Weapon and Enemy Info editors: each item menu is a table of rows (caption,
// field, list kind, item texts, dialog position) that one menu loop walks. The menu order
// is not the field order; the rows say which field each entry changes. The rows' texts are
// turned into those for a game's own stock by StockItemTexts.

#include "editor/info_editors.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/kit.h"
#include "editor/screen_colors.h"
#include "editor/value_dialog.h"

namespace editor {

using values::BlastRadiusValues;
using values::BoxAmmoValues;
using values::EnemyValues;
using values::LaterValues;
using values::MaxAmmoValues;
using values::PlayerValues;
using values::ValueTable;
using values::ValueText;
using values::WeaponPowerValues;

namespace {

using platform::Console;

// A field of a group, whatever its width.
template <typename Group>
using FieldOf = std::variant<ValueText<3> Group::*, ValueText<4> Group::*,
                             ValueText<5> Group::*>;

// Where a WidePercentList dialog opens (the other lists have places of their own), and
// the largest number its UDC entry takes.
struct DialogPlace {
  int column = 0;
  int row = 0;
  int udc_largest = kAnyUdcNumber;
};

template <typename Group>
struct ItemRow {
  std::string_view caption;
  FieldOf<Group> field;
  ChoiceList list;
  ItemTexts texts;
  DialogPlace dialog;
};

struct MenuBox {
  int left, top, width, height;
  std::optional<ScreenArea> cleared_on_leaving;
};

// The loop every menu of the editors runs: the selection starts at 1; each pass draws the
// box and the captions and runs the chooser from the current selection; Enter opens the
// chosen entry and comes back for another pass, Esc leaves (clearing the menu's area
// if it has one).
void RunMenu(Console& con, const MenuBox& box, std::span<const std::string_view> captions,
             const std::function<void(size_t)>& open) {
  console::MenuItemList items;
  for (size_t i = 0; i < captions.size(); ++i) items[i] = captions[i];
  const int count = static_cast<int>(captions.size());
  uint8_t selection = 1;
  for (;;) {
    console::DrawBox(con, kBoxFg, kBoxBg, box.left, box.top, box.width, box.height,
                     /*frame=*/true, /*shadow=*/true);
    for (int k = 1; k <= count; ++k) console::WriteAt(con, 2, k, items[static_cast<size_t>(k - 1)]);
    uint8_t key = 0;
    console::MenuChoose(con, kBoxFg, kBoxBg, kHighlightFg, kHighlightBg, 2, 1, count,
                        selection, key, items);
    if (key != console::kEnter) break;
    open(static_cast<size_t>(selection - 1));
  }
  if (box.cleared_on_leaving) {
    const ScreenArea& area = *box.cleared_on_leaving;
    console::ClearWindow(con, kScreenFg, kScreenBg, area.left, area.top, area.right,
                         area.bottom);
  }
}

using L = ChoiceList;

// Player Info: Max Armor before Armor Start, Medkit last. Texts for 0%, 25%, 50%, 75%,
// 100%.
using P = PlayerValues;
const std::array<ItemRow<P>, 11> kPlayerRows = {{
    {" Max Regular Health ", &P::regularHealth, L::HundredsList, {}, {}},
    {" Max Atomic Health ", &P::atomicHealth, L::HundredsList, {}, {}},
    {" Max Armor Amount ", &P::maxArmor, L::HundredsList, {}, {}},
    {" Armor Start Amount ", &P::startingArmor, L::HundredsList, {}, {}},
    {" Steroid Bottle ", &P::steroidBottle, L::InventoryPercentList,
     {"0", "100", "200", "300", "400"}, {}},
    {" Scuba Gear Tank ", &P::scubaGearTank, L::InventoryPercentList,
     {"0", "1600", "3200", "4800", "6400"}, {}},
    {" Holoduke Amount ", &P::holodukeAmount, L::InventoryPercentList,
     {"0", "600", "1200", "1800", "2400"}, {}},
    {" Jetpack Fuel ", &P::jetpackFuel, L::InventoryPercentList,
     {"0", "400", "800", "1200", "1600"}, {}},
    {" Boot Amount ", &P::bootTimeLimit, L::InventoryPercentList,
     {"0", "50", "100", "150", "200"}, {}},
    {" Night Vision ", &P::nightVision, L::InventoryPercentList,
     {"0", "300", "600", "900", "1200"}, {}},
    {" Medkit Amount ", &P::medkitAmount, L::HundredsList, {}, {}},
}};
const MenuBox kPlayerBox = {21, 2, 24, 13, std::nullopt};

// Max Weapon Ammo: Tripbomb before Freezer, the opposite of the field order.
using MA = MaxAmmoValues;
const std::array<ItemRow<MA>, 9> kMaxAmmoRows = {{
    {" Pistol ", &MA::pistol, L::AmmoList, {}, {}},
    {" Shotgun ", &MA::shotgun, L::AmmoList, {}, {}},
    {" Chaingun ", &MA::chaingun, L::AmmoList, {}, {}},
    {" RPG ", &MA::rpg, L::AmmoList, {}, {}},
    {" Pipebomb ", &MA::pipebomb, L::AmmoList, {}, {}},
    {" Shrinker ", &MA::shrinker, L::AmmoList, {}, {}},
    {" Devastator ", &MA::devastator, L::AmmoList, {}, {}},
    {" Tripbomb ", &MA::tripbomb, L::AmmoList, {}, {}},
    {" Freezer ", &MA::freezer, L::AmmoList, {}, {}},
}};
const MenuBox kMaxAmmoBox = {47, 2, 16, 11, ScreenArea{47, 2, 70, 14}};

using BA = BoxAmmoValues;
const std::array<ItemRow<BA>, 8> kBoxAmmoRows = {{
    {" Pistol ", &BA::pistol, L::AmmoList, {}, {}},
    {" Shotgun ", &BA::shotgun, L::AmmoList, {}, {}},
    {" Chaingun ", &BA::chaingun, L::AmmoList, {}, {}},
    {" RPG ", &BA::rpg, L::AmmoList, {}, {}},
    {" Pipebomb ", &BA::pipebomb, L::AmmoList, {}, {}},
    {" Shrinker ", &BA::shrinker, L::AmmoList, {}, {}},
    {" Devastator ", &BA::devastator, L::AmmoList, {}, {}},
    {" Freezer ", &BA::freezer, L::AmmoList, {}, {}},
}};
const MenuBox kBoxAmmoBox = {47, 2, 16, 10, ScreenArea{47, 2, 70, 13}};

// Weapon Strength: no Shrinker entry; Tripbomb before Freezer. Texts for 25%, 50%, 100%,
// 500%, 1000%, 5000%.
using WP = WeaponPowerValues;
const std::array<ItemRow<WP>, 8> kStrengthRows = {{
    {" Kicking ", &WP::kicking, L::StrengthPercentList, {"2", "5", "10", "50", "100", "500"},
     {}},
    {" Pistol ", &WP::pistol, L::StrengthPercentList, {"1", "3", "6", "30", "60", "300"}, {}},
    {" Shotgun ", &WP::shotgun, L::StrengthPercentList, {"2", "5", "10", "50", "100", "500"},
     {}},
    {" Chaingun ", &WP::chaingun, L::StrengthPercentList, {"2", "4", "9", "45", "90", "450"},
     {}},
    {" RPG ", &WP::rpg, L::StrengthPercentList, {"35", "70", "140", "700", "1400", "7000"},
     {}},
    {" Pipebomb ", &WP::pipebomb, L::StrengthPercentList,
     {"35", "70", "140", "700", "1400", "7000"}, {}},
    {" Tripbomb ", &WP::tripbomb, L::StrengthPercentList,
     {"25", "50", "100", "500", "1000", "5000"}, {}},
    {" Freezer ", &WP::freezer, L::StrengthPercentList, {"4", "8", "16", "80", "160", "800"},
     {}},
}};
const MenuBox kStrengthBox = {47, 2, 16, 10, ScreenArea{47, 2, 70, 13}};

// Blast Radius: texts for 25%, 50%, 100%, 250%, 500%; the shrinker's 250% is 1620. The
// game keeps a blast radius in 32 bits, so every number of five digits is taken.
using BR = BlastRadiusValues;
constexpr DialogPlace kRadiusDialog = {65, 2};
const std::array<ItemRow<BR>, 4> kRadiusRows = {{
    {" RPG ", &BR::rpg, L::WidePercentList, {"445", "890", "1780", "4450", "8900"},
     kRadiusDialog},
    {" Pipebomb ", &BR::pipebomb, L::WidePercentList, {"625", "1250", "2500", "6250", "12500"},
     kRadiusDialog},
    {" Shrinker ", &BR::shrinker, L::WidePercentList, {"162", "325", "650", "1620", "3250"},
     kRadiusDialog},
    {" Tripbomb ", &BR::tripbomb, L::WidePercentList, {"950", "1900", "3800", "9500", "19000"},
     kRadiusDialog},
}};
const MenuBox kRadiusBox = {47, 2, 14, 6, ScreenArea{47, 2, 68, 8}};

const MenuBox kCategoryBox = {21, 2, 22, 6, std::nullopt};
constexpr std::array<std::string_view, 4> kCategoryCaptions = {
    " Max Weapon Ammo ", " Box Ammo Amount ", " Weapon Strength ", " Blast Radius "};

// Enemy Info: Sentry Drone before Lizard Enforcer, Shark before Fat Commander, Mini Boss
// before Episode 1 Boss. Items 1 to 12: texts for 25%, 50%, 100%, 500%, 1000%; items 13
// to 16: 25%, 50%, 100%, 250%, 500%, their dialog at column 46, row 2.
using E = EnemyValues;
// The game keeps an actor's strength in a signed 16-bit field: a boss typed above 32767
// would wrap to a negative strength, so its UDC entry refuses it.
constexpr int kLargestStrength = 32767;
constexpr DialogPlace kBossDialog = {46, 2, kLargestStrength};
const std::array<ItemRow<E>, 16> kEnemyRows = {{
    {" Trooper ", &E::trooper, L::EnemyPercentList, {"7", "15", "30", "150", "300"}, {}},
    {" Pig Cop ", &E::pigCop, L::EnemyPercentList, {"25", "50", "100", "500", "1000"}, {}},
    {" Pig Cop Armor 1 ", &E::pigCopArmor1, L::EnemyPercentList,
     {"18", "37", "75", "375", "750"}, {}},
    {" Pig Cop Armor 2 ", &E::pigCopArmor2, L::EnemyPercentList,
     {"12", "25", "50", "250", "500"}, {}},
    {" Recon Car ", &E::reconCar, L::EnemyPercentList, {"12", "25", "50", "250", "500"}, {}},
    {" Octabrain ", &E::octabrain, L::EnemyPercentList, {"41", "82", "175", "875", "1750"},
     {}},
    {" Regular Turret ", &E::regularTurret, L::EnemyPercentList,
     {"7", "15", "30", "150", "300"}, {}},
    {" Rotating Turret ", &E::rotatingTurret, L::EnemyPercentList,
     {"10", "20", "40", "200", "400"}, {}},
    {" Sentry Drone ", &E::sentryDrone, L::EnemyPercentList,
     {"37", "75", "150", "750", "1500"}, {}},
    {" Lizard Enforcer ", &E::lizardEnforcer, L::EnemyPercentList,
     {"25", "50", "100", "500", "1000"}, {}},
    {" Shark ", &E::shark, L::EnemyPercentList, {"8", "17", "35", "170", "350"}, {}},
    {" Fat Commander ", &E::fatCommander, L::EnemyPercentList,
     {"87", "175", "350", "1750", "3500"}, {}},
    {" Mini Boss ", &E::miniBoss, L::WidePercentList, {"250", "500", "1000", "2500", "5000"},
     kBossDialog},
    {" Episode 1 Boss ", &E::episode1Boss, L::WidePercentList,
     {"1125", "2250", "4500", "11250", "22500"}, kBossDialog},
    {" Episode 2 Boss ", &E::episode2Boss, L::WidePercentList,
     {"1125", "2250", "4500", "11250", "22500"}, kBossDialog},
    {" Episode 3 Boss ", &E::episode3Boss, L::WidePercentList,
     {"1125", "2250", "4500", "11250", "22500"}, kBossDialog},
}};
const MenuBox kEnemyBox = {21, 2, 21, 18, std::nullopt};

// The items only later game versions have, indexed by LaterItem: each joins its menu as
// the last item, with the list and UDC limit of the others there. Their texts are those
// of the game's stock as the Atomic Edition ships it: expander 15, Protector Drone 300,
// episode-4 boss 6000 (the maximum ammunition 50 and the crystal's 20 use AmmoList).
using LV = LaterValues;
const std::array<ItemRow<LV>, 5> kLaterRows = {{
    {" Expander ", &LV::expanderMaxAmmo, L::AmmoList, {}, {}},
    {" Expander ", &LV::expanderBoxAmmo, L::AmmoList, {}, {}},
    {" Expander ", &LV::expanderStrength, L::StrengthPercentList,
     {"3", "7", "15", "75", "150", "750"}, {}},
    {" Protector Drone ", &LV::protectorDrone, L::EnemyPercentList,
     {"75", "150", "300", "1500", "3000"}, {}},
    {" Episode 4 Boss ", &LV::episode4Boss, L::WidePercentList,
     {"1500", "3000", "6000", "15000", "30000"}, kBossDialog},
}};

// Runs one item menu of `rows` on `values`, with the items of `later_items` after them
// where the choices offer the later versions' fields: the box and the area it clears
// grow downward by a row per such item; nothing else moves.
template <typename Group, size_t kCount>
void RunItemMenu(Console& con, MenuBox box, const std::array<ItemRow<Group>, kCount>& rows,
                 Group& values, ItemMenu menu, const ItemChoices& choices,
                 std::span<const LaterItem> later_items = {}) {
  if (choices.later == nullptr) later_items = {};
  const int grown = static_cast<int>(later_items.size());
  box.height += grown;
  if (box.cleared_on_leaving) box.cleared_on_leaving->bottom += grown;
  std::vector<std::string_view> captions;
  for (const ItemRow<Group>& row : rows) captions.push_back(row.caption);
  for (const LaterItem item : later_items) {
    captions.push_back(kLaterRows[static_cast<size_t>(item)].caption);
  }
  // The row's own texts, or those of the game's stock.
  auto texts_of = [&](const auto& row, auto stock_texts) {
    return choices.texts != nullptr ? stock_texts() : row.texts;
  };
  RunMenu(con, box, captions, [&](size_t chosen) {
    if (chosen < kCount) {
      const ItemRow<Group>& row = rows[chosen];
      const ItemTexts texts = texts_of(row, [&] { return choices.texts->Of(menu, chosen); });
      std::visit(
          [&](auto member) {
            ChooseValue(con, row.list, values.*member, texts, row.dialog.column,
                        row.dialog.row, row.dialog.udc_largest);
          },
          row.field);
      return;
    }
    const LaterItem item = later_items[chosen - kCount];
    const ItemRow<LaterValues>& row = kLaterRows[static_cast<size_t>(item)];
    const ItemTexts texts = texts_of(row, [&] { return choices.texts->Of(item); });
    std::visit(
        [&](auto member) {
          ChooseValue(con, row.list, (*choices.later).*member, texts, row.dialog.column,
                      row.dialog.row, row.dialog.udc_largest);
        },
        row.field);
  });
}

// ---- The texts for a game's stock

// The number a value stands for: its digits, with blanks before and after them; none for
// an empty value or one with anything else in it.
std::optional<uint64_t> NumberIn(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The texts one row's entries store for the stock's value of its field: the row's own
// where the stock is the number its 100% entry names, else the stock number times each
// entry's percentage, which the list's captions give ("  250% " is 250).
template <typename Group>
std::array<std::string, 6> TextsFor(const ItemRow<Group>& row, const Group& stock) {
  std::array<std::string, 6> texts;
  const ChoiceListLayout& layout = LayoutOf(row.list);
  if (layout.absolute) return texts;
  const size_t entries = static_cast<size_t>(layout.entries - 1);  // UDC has no text
  std::array<uint64_t, 6> percentages{};
  std::optional<uint64_t> reference;
  for (size_t i = 0; i < entries; ++i) {
    texts[i] = row.texts[i];
    const std::string_view caption = layout.captions[i];
    percentages[i] = NumberIn(caption.substr(0, caption.find('%'))).value_or(0);
    if (percentages[i] == 100) reference = NumberIn(row.texts[i]);
  }
  const std::optional<uint64_t> number =
      std::visit([&](auto member) { return NumberIn((stock.*member).Text()); }, row.field);
  if (!number || number == reference) return texts;
  for (size_t i = 0; i < entries; ++i) {
    char digits[24];
    const uint64_t value = *number * percentages[i] / 100;
    texts[i].assign(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
  }
  return texts;
}

template <typename Group, size_t kCount>
std::vector<std::array<std::string, 6>> TextsFor(const std::array<ItemRow<Group>, kCount>& rows,
                                                 const Group& stock) {
  std::vector<std::array<std::string, 6>> texts;
  for (const ItemRow<Group>& row : rows) texts.push_back(TextsFor(row, stock));
  return texts;
}

}  // namespace

StockItemTexts::StockItemTexts(const ValueTable& stock) {
  auto menu = [&](ItemMenu which) -> std::vector<Owned>& {
    return menus_[static_cast<size_t>(which)];
  };
  menu(ItemMenu::kPlayer) = TextsFor(kPlayerRows, stock.player);
  menu(ItemMenu::kMaxAmmo) = TextsFor(kMaxAmmoRows, stock.maxAmmo);
  menu(ItemMenu::kBoxAmmo) = TextsFor(kBoxAmmoRows, stock.boxAmmo);
  menu(ItemMenu::kStrength) = TextsFor(kStrengthRows, stock.weaponPower);
  menu(ItemMenu::kRadius) = TextsFor(kRadiusRows, stock.blastRadius);
  menu(ItemMenu::kEnemy) = TextsFor(kEnemyRows, stock.enemy);
  for (size_t i = 0; i < kLaterRows.size(); ++i) later_[i] = TextsFor(kLaterRows[i], stock.later);
}

ItemTexts StockItemTexts::Of(ItemMenu menu, size_t index) const {
  return Views(menus_[static_cast<size_t>(menu)][index]);
}

ItemTexts StockItemTexts::Of(LaterItem item) const {
  return Views(later_[static_cast<size_t>(item)]);
}

ItemTexts StockItemTexts::Views(const Owned& texts) {
  ItemTexts views;
  for (size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
  return views;
}

void PlayerInfoEditor(Console& con, PlayerValues& values, const ItemChoices& choices) {
  RunItemMenu(con, kPlayerBox, kPlayerRows, values, ItemMenu::kPlayer, choices);
}

void MaxAmmoEditor(Console& con, MaxAmmoValues& values, const ItemChoices& choices) {
  constexpr LaterItem kItems[] = {LaterItem::kExpanderMaxAmmo};
  RunItemMenu(con, kMaxAmmoBox, kMaxAmmoRows, values, ItemMenu::kMaxAmmo, choices, kItems);
}

void BoxAmmoEditor(Console& con, BoxAmmoValues& values, const ItemChoices& choices) {
  constexpr LaterItem kItems[] = {LaterItem::kExpanderBoxAmmo};
  RunItemMenu(con, kBoxAmmoBox, kBoxAmmoRows, values, ItemMenu::kBoxAmmo, choices, kItems);
}

void WeaponStrengthEditor(Console& con, WeaponPowerValues& values, const ItemChoices& choices) {
  constexpr LaterItem kItems[] = {LaterItem::kExpanderStrength};
  RunItemMenu(con, kStrengthBox, kStrengthRows, values, ItemMenu::kStrength, choices, kItems);
}

void BlastRadiusEditor(Console& con, BlastRadiusValues& values, const ItemChoices& choices) {
  RunItemMenu(con, kRadiusBox, kRadiusRows, values, ItemMenu::kRadius, choices);
}

void WeaponInfoEditor(Console& con, MaxAmmoValues& max_ammo, BoxAmmoValues& box_ammo,
                      WeaponPowerValues& power, BlastRadiusValues& radius,
                      const ItemChoices& choices) {
  const std::array<std::function<void()>, 4> categories = {
      [&] { MaxAmmoEditor(con, max_ammo, choices); },
      [&] { BoxAmmoEditor(con, box_ammo, choices); },
      [&] { WeaponStrengthEditor(con, power, choices); },
      [&] { BlastRadiusEditor(con, radius, choices); },
  };
  RunMenu(con, kCategoryBox, kCategoryCaptions, [&](size_t chosen) { categories[chosen](); });
}

void EnemyInfoEditor(Console& con, EnemyValues& values, const ItemChoices& choices) {
  constexpr LaterItem kItems[] = {LaterItem::kProtectorDrone, LaterItem::kEpisode4Boss};
  RunItemMenu(con, kEnemyBox, kEnemyRows, values, ItemMenu::kEnemy, choices, kItems);
}

}  // namespace editor
