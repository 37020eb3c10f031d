// The Player, Weapon and Enemy Info editors driven by keys on the scripted console: every
// item's caption, the field it changes, the list it opens and the text each choice
// stores; the selections while a menu is open and after reopening; what each leaves on
// the screen. The texts of the percentage entries for a game's own stock.

#include "editor/info_editors.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/kit.h"
#include "editor/values_file.h"
#include "gtest/gtest.h"
#include "platform/console.h"
#include "term/text_screen.h"
#include "tests/support/record_bytes.h"
#include "tests/support/scripted_console.h"
#include "values/value_table.h"

namespace editor {

using values::EnemyValues;
using values::FactoryTable;
using values::ValueTable;
using values::ValueText;
using values::kRecordSize;
namespace {

using testing_support::AtomicStock;

namespace ts = testing_support;
using term::MakeAttribute;
using term::TextScreen;

static_assert(sizeof(ValueTable) == kRecordSize + sizeof(values::LaterValues),
              "the table is its record and the later versions' values, byte for byte");

// A table whose every byte is 'x' (length bytes too, read as the width), so that any text
// stored anywhere shows, slack included.
ValueTable Filled() {
  ValueTable table;
  std::memset(static_cast<void*>(&table), 'x', sizeof table);
  return table;
}

// The table's bytes, small numbers (the length bytes) as digits.
std::string Bytes(const ValueTable& table) {
  std::string out(sizeof table, ' ');
  std::memcpy(out.data(), static_cast<const void*>(&table), sizeof table);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 10) c = static_cast<char>('0' + c);
  }
  return out;
}

template <auto kGroup, auto kField>
void AssignTo(ValueTable& table, std::string_view text) {
  ((table.*kGroup).*kField).Assign(text);
}

enum class Menu { kPlayer, kMaxAmmo, kBoxAmmo, kStrength, kRadius, kEnemy };

struct MenuPlace {
  const char* name;
  ts::KeyCodes to_menu;    // from the editor's start to its item menu
  ts::KeyCodes from_menu;  // Esc out of the item menu and the editor
  int box_column, box_row;
};

const MenuPlace& PlaceOf(Menu menu) {
  static const std::map<Menu, MenuPlace> places = {
      {Menu::kPlayer, {"Player", {}, ts::kEsc, 21, 2}},
      {Menu::kMaxAmmo, {"MaxAmmo", ts::kEnter, ts::Keys({ts::kEsc, ts::kEsc}), 47, 2}},
      {Menu::kBoxAmmo,
       {"BoxAmmo", ts::Keys({ts::kDown, ts::kEnter}), ts::Keys({ts::kEsc, ts::kEsc}), 47, 2}},
      {Menu::kStrength,
       {"Strength", ts::Keys({ts::kDown, ts::kDown, ts::kEnter}),
        ts::Keys({ts::kEsc, ts::kEsc}), 47, 2}},
      {Menu::kRadius,
       {"Radius", ts::Keys({ts::kUp, ts::kEnter}), ts::Keys({ts::kEsc, ts::kEsc}), 47, 2}},
      {Menu::kEnemy, {"Enemy", {}, ts::kEsc, 21, 2}},
  };
  return places.at(menu);
}

void RunEditor(Menu menu, platform::Console& con, ValueTable& t) {
  switch (menu) {
    case Menu::kPlayer: PlayerInfoEditor(con, t.player); break;
    case Menu::kEnemy: EnemyInfoEditor(con, t.enemy); break;
    default: WeaponInfoEditor(con, t.maxAmmo, t.boxAmmo, t.weaponPower, t.blastRadius);
  }
}

// What a list's box shows: its corner, width, first caption and number of entries.
struct ListLook {
  int column, row, width;
  std::string first;
  int entries;
};
const ListLook kHundreds = {49, 2, 9, " 100 ", 10};
const ListLook kAmmo = {67, 2, 9, " 50 ", 11};
const ListLook kInventory = {49, 2, 10, "   0% ", 6};
const ListLook kStrength = {67, 2, 11, "   25% ", 7};
const ListLook kEnemy = {46, 2, 11, "   25% ", 6};
const ListLook kWideAt65 = {65, 2, 10, "  25% ", 6};
const ListLook kWideAt46 = {46, 2, 10, "  25% ", 6};

struct ItemCase {
  Menu menu;
  int item;  // menu entry, 1-based
  std::string caption;
  const char* field_name;
  void (*assign)(ValueTable&, std::string_view);
  ListLook list;
  std::vector<std::string> stores;  // the stored text of each entry before UDC
  friend std::ostream& operator<<(std::ostream& out, const ItemCase& c) {
    return out << PlaceOf(c.menu).name << " entry " << c.item << " (" << c.field_name << ")";
  }
};

#define FIELD(group, field) #field, &AssignTo<&ValueTable::group, &decltype(ValueTable::group)::field>

const std::vector<std::string> kHundredsStores = {"100", "200", "300", "400", "500",
                                                  "600", "700", "800", "900"};
const std::vector<std::string> kAmmoStores = {"50 ", "100", "200", "300", "400",
                                              "500", "600", "700", "800", "900"};

const std::vector<ItemCase>& ItemCases() {
  static const std::vector<ItemCase> cases = {
      // Player Info: Max Armor before Armor Start, Medkit last.
      {Menu::kPlayer, 1, " Max Regular Health ", FIELD(player, regularHealth), kHundreds,
       kHundredsStores},
      {Menu::kPlayer, 2, " Max Atomic Health ", FIELD(player, atomicHealth), kHundreds,
       kHundredsStores},
      {Menu::kPlayer, 3, " Max Armor Amount ", FIELD(player, maxArmor), kHundreds,
       kHundredsStores},
      {Menu::kPlayer, 4, " Armor Start Amount ", FIELD(player, startingArmor), kHundreds,
       kHundredsStores},
      {Menu::kPlayer, 5, " Steroid Bottle ", FIELD(player, steroidBottle), kInventory,
       {"0", "100", "200", "300", "400"}},
      {Menu::kPlayer, 6, " Scuba Gear Tank ", FIELD(player, scubaGearTank), kInventory,
       {"0", "1600", "3200", "4800", "6400"}},
      {Menu::kPlayer, 7, " Holoduke Amount ", FIELD(player, holodukeAmount), kInventory,
       {"0", "600", "1200", "1800", "2400"}},
      {Menu::kPlayer, 8, " Jetpack Fuel ", FIELD(player, jetpackFuel), kInventory,
       {"0", "400", "800", "1200", "1600"}},
      {Menu::kPlayer, 9, " Boot Amount ", FIELD(player, bootTimeLimit), kInventory,
       {"0", "50", "100", "150", "200"}},
      {Menu::kPlayer, 10, " Night Vision ", FIELD(player, nightVision), kInventory,
       {"0", "300", "600", "900", "1200"}},
      {Menu::kPlayer, 11, " Medkit Amount ", FIELD(player, medkitAmount), kHundreds,
       kHundredsStores},
      // Max Weapon Ammo: Tripbomb before Freezer.
      {Menu::kMaxAmmo, 1, " Pistol ", FIELD(maxAmmo, pistol), kAmmo, kAmmoStores},
      {Menu::kMaxAmmo, 2, " Shotgun ", FIELD(maxAmmo, shotgun), kAmmo, kAmmoStores},
      {Menu::kMaxAmmo, 3, " Chaingun ", FIELD(maxAmmo, chaingun), kAmmo, kAmmoStores},
      {Menu::kMaxAmmo, 4, " RPG ", FIELD(maxAmmo, rpg), kAmmo, kAmmoStores},
      {Menu::kMaxAmmo, 5, " Pipebomb ", FIELD(maxAmmo, pipebomb), kAmmo, kAmmoStores},
      {Menu::kMaxAmmo, 6, " Shrinker ", FIELD(maxAmmo, shrinker), kAmmo, kAmmoStores},
      {Menu::kMaxAmmo, 7, " Devastator ", FIELD(maxAmmo, devastator), kAmmo, kAmmoStores},
      {Menu::kMaxAmmo, 8, " Tripbomb ", FIELD(maxAmmo, tripbomb), kAmmo, kAmmoStores},
      {Menu::kMaxAmmo, 9, " Freezer ", FIELD(maxAmmo, freezer), kAmmo, kAmmoStores},
      // Box Ammo Amount: field order, no Tripbomb.
      {Menu::kBoxAmmo, 1, " Pistol ", FIELD(boxAmmo, pistol), kAmmo, kAmmoStores},
      {Menu::kBoxAmmo, 2, " Shotgun ", FIELD(boxAmmo, shotgun), kAmmo, kAmmoStores},
      {Menu::kBoxAmmo, 3, " Chaingun ", FIELD(boxAmmo, chaingun), kAmmo, kAmmoStores},
      {Menu::kBoxAmmo, 4, " RPG ", FIELD(boxAmmo, rpg), kAmmo, kAmmoStores},
      {Menu::kBoxAmmo, 5, " Pipebomb ", FIELD(boxAmmo, pipebomb), kAmmo, kAmmoStores},
      {Menu::kBoxAmmo, 6, " Shrinker ", FIELD(boxAmmo, shrinker), kAmmo, kAmmoStores},
      {Menu::kBoxAmmo, 7, " Devastator ", FIELD(boxAmmo, devastator), kAmmo, kAmmoStores},
      {Menu::kBoxAmmo, 8, " Freezer ", FIELD(boxAmmo, freezer), kAmmo, kAmmoStores},
      // Weapon Strength: no Shrinker; Tripbomb before Freezer.
      {Menu::kStrength, 1, " Kicking ", FIELD(weaponPower, kicking), kStrength,
       {"2", "5", "10", "50", "100", "500"}},
      {Menu::kStrength, 2, " Pistol ", FIELD(weaponPower, pistol), kStrength,
       {"1", "3", "6", "30", "60", "300"}},
      {Menu::kStrength, 3, " Shotgun ", FIELD(weaponPower, shotgun), kStrength,
       {"2", "5", "10", "50", "100", "500"}},
      {Menu::kStrength, 4, " Chaingun ", FIELD(weaponPower, chaingun), kStrength,
       {"2", "4", "9", "45", "90", "450"}},
      {Menu::kStrength, 5, " RPG ", FIELD(weaponPower, rpg), kStrength,
       {"35", "70", "140", "700", "1400", "7000"}},
      {Menu::kStrength, 6, " Pipebomb ", FIELD(weaponPower, pipebomb), kStrength,
       {"35", "70", "140", "700", "1400", "7000"}},
      {Menu::kStrength, 7, " Tripbomb ", FIELD(weaponPower, tripbomb), kStrength,
       {"25", "50", "100", "500", "1000", "5000"}},
      {Menu::kStrength, 8, " Freezer ", FIELD(weaponPower, freezer), kStrength,
       {"4", "8", "16", "80", "160", "800"}},
      // Blast Radius, the dialog at column 65; the shrinker's 250% is 1620.
      {Menu::kRadius, 1, " RPG ", FIELD(blastRadius, rpg), kWideAt65,
       {"445", "890", "1780", "4450", "8900"}},
      {Menu::kRadius, 2, " Pipebomb ", FIELD(blastRadius, pipebomb), kWideAt65,
       {"625", "1250", "2500", "6250", "12500"}},
      {Menu::kRadius, 3, " Shrinker ", FIELD(blastRadius, shrinker), kWideAt65,
       {"162", "325", "650", "1620", "3250"}},
      {Menu::kRadius, 4, " Tripbomb ", FIELD(blastRadius, tripbomb), kWideAt65,
       {"950", "1900", "3800", "9500", "19000"}},
      // Enemy Info: Sentry Drone before Lizard Enforcer, Shark before Fat Commander, Mini
      // Boss before Episode 1 Boss; the octabrain's 41 and 82, the shark's 170.
      {Menu::kEnemy, 1, " Trooper ", FIELD(enemy, trooper), kEnemy,
       {"7", "15", "30", "150", "300"}},
      {Menu::kEnemy, 2, " Pig Cop ", FIELD(enemy, pigCop), kEnemy,
       {"25", "50", "100", "500", "1000"}},
      {Menu::kEnemy, 3, " Pig Cop Armor 1 ", FIELD(enemy, pigCopArmor1), kEnemy,
       {"18", "37", "75", "375", "750"}},
      {Menu::kEnemy, 4, " Pig Cop Armor 2 ", FIELD(enemy, pigCopArmor2), kEnemy,
       {"12", "25", "50", "250", "500"}},
      {Menu::kEnemy, 5, " Recon Car ", FIELD(enemy, reconCar), kEnemy,
       {"12", "25", "50", "250", "500"}},
      {Menu::kEnemy, 6, " Octabrain ", FIELD(enemy, octabrain), kEnemy,
       {"41", "82", "175", "875", "1750"}},
      {Menu::kEnemy, 7, " Regular Turret ", FIELD(enemy, regularTurret), kEnemy,
       {"7", "15", "30", "150", "300"}},
      {Menu::kEnemy, 8, " Rotating Turret ", FIELD(enemy, rotatingTurret), kEnemy,
       {"10", "20", "40", "200", "400"}},
      {Menu::kEnemy, 9, " Sentry Drone ", FIELD(enemy, sentryDrone), kEnemy,
       {"37", "75", "150", "750", "1500"}},
      {Menu::kEnemy, 10, " Lizard Enforcer ", FIELD(enemy, lizardEnforcer), kEnemy,
       {"25", "50", "100", "500", "1000"}},
      {Menu::kEnemy, 11, " Shark ", FIELD(enemy, shark), kEnemy,
       {"8", "17", "35", "170", "350"}},
      {Menu::kEnemy, 12, " Fat Commander ", FIELD(enemy, fatCommander), kEnemy,
       {"87", "175", "350", "1750", "3500"}},
      {Menu::kEnemy, 13, " Mini Boss ", FIELD(enemy, miniBoss), kWideAt46,
       {"250", "500", "1000", "2500", "5000"}},
      {Menu::kEnemy, 14, " Episode 1 Boss ", FIELD(enemy, episode1Boss), kWideAt46,
       {"1125", "2250", "4500", "11250", "22500"}},
      {Menu::kEnemy, 15, " Episode 2 Boss ", FIELD(enemy, episode2Boss), kWideAt46,
       {"1125", "2250", "4500", "11250", "22500"}},
      {Menu::kEnemy, 16, " Episode 3 Boss ", FIELD(enemy, episode3Boss), kWideAt46,
       {"1125", "2250", "4500", "11250", "22500"}},
  };
  return cases;
}

#undef FIELD

ts::KeyCodes Downs(int count) {
  ts::KeyCodes keys;
  for (int i = 0; i < count; ++i) keys = ts::Keys({keys, ts::kDown});
  return keys;
}

class ItemTest : public testing::TestWithParam<ItemCase> {};

TEST_P(ItemTest, EachChoiceStoresItsTextIntoTheItemsFieldOnly) {
  const ItemCase& c = GetParam();
  const MenuPlace& place = PlaceOf(c.menu);
  for (size_t choice = 0; choice < c.stores.size(); ++choice) {
    SCOPED_TRACE("choice " + std::to_string(choice + 1) + " \"" + c.stores[choice] + "\"");
    const ts::KeyCodes to_dialog = ts::Keys({place.to_menu, Downs(c.item - 1), ts::kEnter});
    ts::ScriptedConsole device(ts::Keys(
        {to_dialog, Downs(static_cast<int>(choice)), ts::kEnter, place.from_menu}));
    std::map<size_t, TextScreen> shown;
    device.OnPresent([&](const TextScreen& screen) { shown[device.keys_read()] = screen; });
    platform::Console con(device);
    ValueTable table = Filled();

    RunEditor(c.menu, con, table);

    ValueTable expected = Filled();
    c.assign(expected, c.stores[choice]);
    EXPECT_EQ(Bytes(table), Bytes(expected));
    EXPECT_EQ(device.keys_left(), 0u);
    if (choice != 0) continue;
    // The caption in the item menu, and the list the entry opens.
    const TextScreen& menu = shown.at(place.to_menu.size());
    const int row = place.box_row + c.item;
    EXPECT_EQ(ts::ScreenText(menu, place.box_column + 2, row,
                             place.box_column + 1 + static_cast<int>(c.caption.size()), row),
              c.caption + "\n");
    const TextScreen& dialog = shown.at(to_dialog.size());
    const ListLook& list = c.list;
    EXPECT_EQ(dialog.At(list.column, list.row).ch, 201);
    EXPECT_EQ(dialog.At(list.column + list.width - 1, list.row).ch, 187);
    EXPECT_EQ(ts::ScreenText(dialog, list.column + 2, list.row + 1,
                             list.column + 1 + static_cast<int>(list.first.size()),
                             list.row + 1),
              list.first + "\n");
    const int last_row = list.row + list.entries;
    EXPECT_EQ(ts::ScreenText(dialog, list.column + list.width - 6, last_row,
                             list.column + list.width - 2, last_row),
              "UDC  \n");
    EXPECT_EQ(dialog.At(list.column, last_row + 1).ch, 200);
  }
}

INSTANTIATE_TEST_SUITE_P(Items, ItemTest, testing::ValuesIn(ItemCases()),
                         [](const testing::TestParamInfo<ItemCase>& item_case) {
                           return std::string(PlaceOf(item_case.param.menu).name) +
                                  std::to_string(item_case.param.item);
                         });

// ---- The texts for a game's stock

ItemMenu ItemMenuOf(Menu menu) {
  switch (menu) {
    case Menu::kPlayer: return ItemMenu::kPlayer;
    case Menu::kMaxAmmo: return ItemMenu::kMaxAmmo;
    case Menu::kBoxAmmo: return ItemMenu::kBoxAmmo;
    case Menu::kStrength: return ItemMenu::kStrength;
    case Menu::kRadius: return ItemMenu::kRadius;
    case Menu::kEnemy: return ItemMenu::kEnemy;
  }
  return ItemMenu::kPlayer;
}

std::vector<std::string> Strings(const ItemTexts& texts) {
  std::vector<std::string> out;
  for (const std::string_view text : texts) {
    if (!text.empty()) out.emplace_back(text);
  }
  return out;
}

// The texts an item stores for a stock: the percentage lists' (the absolute lists take
// their own captions and have none).
std::vector<std::string> PercentTexts(const ItemCase& c) {
  return c.list.first.find('%') == std::string::npos ? std::vector<std::string>{} : c.stores;
}

TEST(StockItemTextsTest, A13dStockKeepsEveryListAsItIs) {
  const StockItemTexts texts(FactoryTable());
  for (const ItemCase& c : ItemCases()) {
    EXPECT_EQ(Strings(texts.Of(ItemMenuOf(c.menu), static_cast<size_t>(c.item - 1))),
              PercentTexts(c))
        << c;
  }
}

TEST(StockItemTextsTest, TheAtomicStockChangesTheThreeListsOfItsOtherValuesOnly) {
  const std::map<std::string, std::vector<std::string>> changed = {
      {"freezer Strength", {"5", "10", "20", "100", "200", "1000"}},
      // The 250% entry is 1700 here: the 1620 belongs to 1.3d's 650.
      {"shrinker Radius", {"170", "340", "680", "1700", "3400"}},
      {"tripbomb Radius", {"970", "1940", "3880", "9700", "19400"}},
  };
  const StockItemTexts texts(AtomicStock());
  size_t seen = 0;
  for (const ItemCase& c : ItemCases()) {
    const auto it = changed.find(std::string(c.field_name) + " " + PlaceOf(c.menu).name);
    seen += it != changed.end();
    EXPECT_EQ(Strings(texts.Of(ItemMenuOf(c.menu), static_cast<size_t>(c.item - 1))),
              it != changed.end() ? it->second : PercentTexts(c))
        << c;
  }
  EXPECT_EQ(seen, changed.size());
}

// One stock value other than the factory text, and what the item's entries then store.
struct StockCase {
  Menu menu;
  int item;
  const char* field_name;
  void (*assign)(ValueTable&, std::string_view);
  std::string stock;
  std::vector<std::string> texts;
  friend std::ostream& operator<<(std::ostream& out, const StockCase& c) {
    return out << c.field_name << " \"" << c.stock << "\"";
  }
};

#define FIELD(group, field) #field, &AssignTo<&ValueTable::group, &decltype(ValueTable::group)::field>

class StockTextTest : public testing::TestWithParam<StockCase> {};

TEST_P(StockTextTest, OnlyTheItemOfTheValueChanges) {
  const StockCase& c = GetParam();
  ValueTable stock = FactoryTable();
  c.assign(stock, c.stock);
  const StockItemTexts texts(stock);
  for (const ItemCase& item : ItemCases()) {
    const bool this_one = item.menu == c.menu && item.item == c.item;
    EXPECT_EQ(Strings(texts.Of(ItemMenuOf(item.menu), static_cast<size_t>(item.item - 1))),
              this_one ? c.texts : PercentTexts(item))
        << item;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StockTextTest,
    testing::Values(
        // The quirks of 1.3d's lists are gone with another stock.
        StockCase{Menu::kEnemy, 6, FIELD(enemy, octabrain), "176",
                  {"44", "88", "176", "880", "1760"}},
        StockCase{Menu::kEnemy, 11, FIELD(enemy, shark), "36", {"9", "18", "36", "180", "360"}},
        StockCase{Menu::kPlayer, 5, FIELD(player, steroidBottle), "500",
                  {"0", "125", "250", "375", "500"}},
        StockCase{Menu::kEnemy, 14, FIELD(enemy, episode1Boss), "6000",
                  {"1500", "3000", "6000", "15000", "30000"}},
        // Padded as the factory texts are, the same number.
        StockCase{Menu::kStrength, 8, FIELD(weaponPower, freezer), "20  ",
                  {"5", "10", "20", "100", "200", "1000"}},
        // Longer than the field: the dialog cuts it, as every text.
        StockCase{Menu::kStrength, 8, FIELD(weaponPower, freezer), "9999",
                  {"2499", "4999", "9999", "49995", "99990", "499950"}},
        // The factory number with a leading zero is still the factory number.
        StockCase{Menu::kEnemy, 6, FIELD(enemy, octabrain), "0175",
                  {"41", "82", "175", "875", "1750"}},
        // Not a number: the item keeps its own list.
        StockCase{Menu::kEnemy, 6, FIELD(enemy, octabrain), "17x",
                  {"41", "82", "175", "875", "1750"}},
        StockCase{Menu::kRadius, 3, FIELD(blastRadius, shrinker), "",
                  {"162", "325", "650", "1620", "3250"}}),
    [](const testing::TestParamInfo<StockCase>& stock_case) {
      std::string name = stock_case.param.field_name;
      for (const char ch : stock_case.param.stock) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      }
      return name + "_" + std::to_string(stock_case.index);
    });

#undef FIELD

TEST(StockItemTextsTest, TheLaterItemsTakeTheirListsFromTheirStock) {
  using Item = LaterItem;
  struct Case {
    Item item;
    std::vector<std::string> atomic, other;
  };
  const Case cases[] = {
      {Item::kExpanderMaxAmmo, {}, {}},
      {Item::kExpanderBoxAmmo, {}, {}},
      {Item::kExpanderStrength, {"3", "7", "15", "75", "150", "750"},
       {"5", "10", "20", "100", "200", "1000"}},
      {Item::kProtectorDrone, {"75", "150", "300", "1500", "3000"},
       {"62", "125", "250", "1250", "2500"}},
      {Item::kEpisode4Boss, {"1500", "3000", "6000", "15000", "30000"},
       {"2000", "4000", "8000", "20000", "40000"}},
  };
  ValueTable other = AtomicStock();
  other.later.expanderMaxAmmo.Assign("99");
  other.later.expanderStrength.Assign("20");
  other.later.protectorDrone.Assign("250 ");
  other.later.episode4Boss.Assign("8000");
  const StockItemTexts atomic_texts(AtomicStock()), other_texts(other);
  for (const Case& c : cases) {
    EXPECT_EQ(Strings(atomic_texts.Of(c.item)), c.atomic) << static_cast<int>(c.item);
    EXPECT_EQ(Strings(other_texts.Of(c.item)), c.other) << static_cast<int>(c.item);
  }
}

// In a later version's folder Enemy Info holds 18 items in a box 20 rows high (rows 2 to
// 21), the Protector Drone and the episode-4 boss last; the drone's list takes the texts of
// the game's stock, and the boss refuses above 32767 as the other bosses do.
TEST(LaterItemsTest, EnemyInfoGrowsDownwardToHoldTheDroneAndTheEpisode4Boss) {
  const ValueTable stock = AtomicStock();
  const StockItemTexts texts(stock);
  // Drone: 25% (the first entry); boss: UDC, 32768 refused, Backspace, Enter stores 3276.
  const ts::KeyCodes keys = ts::Keys({Downs(16), ts::kEnter, ts::kEnter, ts::kDown,
                                      ts::kEnter, ts::kUp, ts::kEnter, ts::Text("32768"),
                                      ts::kEnter, ts::kBackspace, ts::kEnter, ts::kEsc});
  ts::ScriptedConsole device(keys);
  platform::Console con(device);
  std::string menu_then;
  device.OnPresent([&](const TextScreen& screen) {
    if (device.keys_read() == 0) menu_then = ts::ScreenGlyphs(screen, 21, 1, 42, 23);
  });
  ValueTable table = stock;
  EnemyInfoEditor(con, table.enemy, ItemChoices{&texts, &table.later});
  EXPECT_EQ(table.later.protectorDrone.Text(), "75");
  EXPECT_EQ(table.later.episode4Boss.Text(), "3276 ");
  EXPECT_EQ(device.tones().size(), 1u);
  std::vector<std::string> rows;
  for (size_t at = 0; at < menu_then.size();) {
    const size_t end = menu_then.find('\n', at);
    rows.push_back(menu_then.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_TRUE(rows[1].starts_with("\u2554\u2550\u2550")) << "top frame on row 2";
  EXPECT_NE(rows[18].find(" Protector Drone "), std::string::npos) << rows[18];
  EXPECT_NE(rows[19].find(" Episode 4 Boss "), std::string::npos) << rows[19];
  EXPECT_TRUE(rows[20].starts_with("\u255a\u2550\u2550")) << "bottom frame on row 21";
  EXPECT_EQ(rows[22], std::string(22, ' ')) << "row 23 untouched";
}

// The expander joins the three weapon menus of its kind as their last item; Blast Radius
// and the menus of a 1.3d folder keep their items.
TEST(LaterItemsTest, TheExpanderIsTheLastItemOfItsThreeWeaponMenus) {
  const ValueTable stock = AtomicStock();
  const StockItemTexts texts(stock);
  // Max Weapon Ammo: Expander, " 50 "; Box Ammo Amount: Expander, " 100 "; Weapon
  // Strength: Expander, 50% ("7").
  const ts::KeyCodes keys = ts::Keys(
      {ts::kEnter, Downs(9), ts::kEnter, ts::kEnter, ts::kEsc,
       ts::kDown, ts::kEnter, Downs(8), ts::kEnter, ts::kDown, ts::kEnter, ts::kEsc,
       ts::kDown, ts::kEnter, Downs(8), ts::kEnter, ts::kDown, ts::kEnter, ts::kEsc, ts::kEsc});
  ts::ScriptedConsole device(keys);
  platform::Console con(device);
  ValueTable table = stock;
  WeaponInfoEditor(con, table.maxAmmo, table.boxAmmo, table.weaponPower, table.blastRadius,
                   ItemChoices{&texts, &table.later});
  EXPECT_EQ(table.later.expanderMaxAmmo.Text(), "50 ");
  EXPECT_EQ(table.later.expanderBoxAmmo.Text(), "100");
  EXPECT_EQ(table.later.expanderStrength.Text(), "7");
  // Everything else as it was.
  ValueTable expected = stock;
  expected.later = table.later;
  EXPECT_EQ(Bytes(table), Bytes(expected));
}

TEST(InfoEditorTest, UdcThroughAnItemStoresTheTypedValue) {
  // Enemy Info, Shark (entry 11), UDC, 1, 2, Backspace, 3, Enter.
  ts::ScriptedConsole device(ts::Keys({Downs(10), ts::kEnter, ts::kUp, ts::kEnter,
                                       ts::Text("12"), ts::kBackspace, ts::Key('3'),
                                       ts::kEnter, ts::kEsc}));
  platform::Console con(device);
  ValueTable table = FactoryTable();
  EnemyInfoEditor(con, table.enemy);
  EXPECT_EQ(table.enemy.shark.Text(), "13  ");
  EXPECT_EQ(table.enemy.fatCommander.Text(), "350 ");
}

// The game keeps an actor's strength in a signed 16-bit field: the four bosses' UDC
// entries take 32767 and refuse 32768 like a key they cannot take (one tone, nothing
// stored, the entry still open with the digits in it), so that Backspace and Enter then
// store 3276.
struct BossCase {
  int item;
  const char* name;
  ValueText<5> EnemyValues::*field;
};

std::ostream& operator<<(std::ostream& out, const BossCase& c) { return out << c.name; }

class BossUdcTest : public testing::TestWithParam<BossCase> {};

TEST_P(BossUdcTest, TakesUpTo32767AndRefusesMoreWithTheEntryStillOpen) {
  const BossCase& c = GetParam();
  const ts::KeyCodes to_udc = ts::Keys({Downs(c.item - 1), ts::kEnter, ts::kUp, ts::kEnter});
  {
    ts::ScriptedConsole device(ts::Keys({to_udc, ts::Text("32767"), ts::kEnter, ts::kEsc}));
    platform::Console con(device);
    ValueTable table = FactoryTable();
    EnemyInfoEditor(con, table.enemy);
    EXPECT_EQ((table.enemy.*c.field).Text(), "32767");
    EXPECT_TRUE(device.tones().empty());
  }
  const ts::KeyCodes typed = ts::Keys({to_udc, ts::Text("32768"), ts::kEnter});
  ts::ScriptedConsole device(ts::Keys({typed, ts::kBackspace, ts::kEnter, ts::kEsc}));
  platform::Console con(device);
  std::string after_refusal;
  size_t tones_then = 0;
  device.OnPresent([&](const TextScreen& screen) {
    if (device.keys_read() != typed.size()) return;
    after_refusal = ts::ScreenText(screen, 48, 13, 72, 14);  // the box's two rows
    tones_then = device.tones().size();
  });
  ValueTable table = FactoryTable();
  ValueTable expected = FactoryTable();
  (expected.enemy.*c.field).Assign("3276 ");
  EnemyInfoEditor(con, table.enemy);
  EXPECT_EQ(after_refusal, "Enter new value (0-99999)\n==>  32768" + std::string(15, ' ') + "\n");
  EXPECT_EQ(tones_then, 1u);
  EXPECT_EQ(device.tones(), (std::vector<ts::ScriptedConsole::ToneCall>{{700, 50}}));
  EXPECT_EQ(Bytes(table), Bytes(expected));
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossUdcTest,
                         testing::Values(BossCase{13, "MiniBoss", &EnemyValues::miniBoss},
                                         BossCase{14, "Episode1Boss", &EnemyValues::episode1Boss},
                                         BossCase{15, "Episode2Boss", &EnemyValues::episode2Boss},
                                         BossCase{16, "Episode3Boss", &EnemyValues::episode3Boss}),
                         [](const testing::TestParamInfo<BossCase>& param) {
                           return std::string(param.param.name);
                         });

// The blast radii share the bosses' list, but the game keeps them in 32 bits: their UDC
// takes every five-digit number.
TEST(InfoEditorTest, ABlastRadiusTakesFiveNines) {
  ts::ScriptedConsole device(ts::Keys({ts::kEnter, ts::kUp, ts::kEnter, ts::Text("99999"),
                                       ts::kEnter, ts::kEsc}));
  platform::Console con(device);
  ValueTable table = FactoryTable();
  BlastRadiusEditor(con, table.blastRadius);
  EXPECT_EQ(table.blastRadius.rpg.Text(), "99999");
  EXPECT_TRUE(device.tones().empty());
}

TEST(InfoEditorTest, EscInTheDialogChangesNothingAndReturnsToTheSameItem) {
  // Steroid Bottle, Esc in the dialog; Enter opens the Steroid Bottle again: 50%.
  ts::ScriptedConsole device(ts::Keys({Downs(4), ts::kEnter, ts::kEsc, ts::kEnter, Downs(2),
                                       ts::kEnter, ts::kEsc}));
  platform::Console con(device);
  ValueTable table = FactoryTable();
  ValueTable expected = FactoryTable();
  expected.player.steroidBottle.Assign("200");
  PlayerInfoEditor(con, table.player);
  EXPECT_EQ(Bytes(table), Bytes(expected));
}

TEST(InfoEditorTest, SelectionIsKeptWhileOpenAndStartsAtOneOnReopening) {
  ts::ScriptedConsole device;
  platform::Console con(device);
  ValueTable table = Filled();
  // Max Armor (3), 200; then Enter again opens Max Armor, 300; Esc.
  device.AddKeys(ts::Keys({Downs(2), ts::kEnter, ts::kDown, ts::kEnter, ts::kEnter, Downs(2),
                           ts::kEnter, ts::kEsc}));
  PlayerInfoEditor(con, table.player);
  EXPECT_EQ(table.player.maxArmor.Text(), "300");
  // Reopened: Enter is on Max Regular Health.
  device.AddKeys(ts::Keys({ts::kEnter, ts::kEnter, ts::kEsc}));
  PlayerInfoEditor(con, table.player);
  EXPECT_EQ(table.player.regularHealth.Text(), "100");
  EXPECT_EQ(device.keys_left(), 0u);
}

TEST(InfoEditorTest, WeaponMenusKeepTheirSelectionsAndStartAtOneOnReopening) {
  ts::ScriptedConsole device;
  platform::Console con(device);
  ValueTable table = Filled();
  // Weapon Strength, Freezer (8) 25%, then Enter again: Freezer 50%. Esc to the category
  // menu, still on Weapon Strength: Enter opens it at Kicking, 100%.
  device.AddKeys(ts::Keys({Downs(2), ts::kEnter, ts::kUp, ts::kEnter, ts::kEnter,
                           ts::kEnter, ts::kDown, ts::kEnter, ts::kEsc, ts::kEnter,
                           ts::kEnter, Downs(2), ts::kEnter, ts::kEsc, ts::kEsc}));
  WeaponInfoEditor(con, table.maxAmmo, table.boxAmmo, table.weaponPower, table.blastRadius);
  ValueTable expected = Filled();
  expected.weaponPower.freezer.Assign("8");
  expected.weaponPower.kicking.Assign("10");
  EXPECT_EQ(Bytes(table), Bytes(expected));
  // Reopened: the category menu starts on Max Weapon Ammo, its menu on Pistol.
  device.AddKeys(ts::Keys({ts::kEnter, ts::kEnter, ts::kEnter, ts::kEsc, ts::kEsc}));
  WeaponInfoEditor(con, table.maxAmmo, table.boxAmmo, table.weaponPower, table.blastRadius);
  expected.maxAmmo.pistol.Assign("50 ");
  EXPECT_EQ(Bytes(table), Bytes(expected));
  EXPECT_EQ(device.keys_left(), 0u);
}

struct Rect {
  int left, top, right, bottom;
  bool Holds(int column, int row) const {
    return column >= left && column <= right && row >= top && row <= bottom;
  }
};

// The screen as one letter per cell: '.' the backdrop (a blank in red on magenta),
// 'c' a blank in yellow on blue, '#' anything else.
std::string Classes(const TextScreen& s) {
  std::string out;
  for (int row = 1; row <= term::kScreenHeight; ++row) {
    for (int column = 1; column <= term::kScreenWidth; ++column) {
      const term::Cell& cell = s.At(column, row);
      out += cell.ch != ' '                             ? '#'
             : cell.attr == MakeAttribute(2, 5)         ? '.'
             : cell.attr == MakeAttribute(14, 1)        ? 'c'
                                                        : '#';
    }
    out += '\n';
  }
  return out;
}

// The same as expected: `drawn` (a box with its shadow) marked '#', then `cleared` 'c'.
std::string ExpectedClasses(const Rect& drawn, const Rect* cleared) {
  std::string out;
  for (int row = 1; row <= term::kScreenHeight; ++row) {
    for (int column = 1; column <= term::kScreenWidth; ++column) {
      out += cleared != nullptr && cleared->Holds(column, row) ? 'c'
             : drawn.Holds(column, row)                       ? '#'
                                                              : '.';
    }
    out += '\n';
  }
  return out;
}

// Classes() treats the shadow's blanks in black as drawn, and the two cells that a
// shadow leaves free at the box's lower left and upper right as the backdrop.
std::string WithShadowCorners(std::string classes, const Rect& drawn) {
  const auto mark = [&](int column, int row) {
    classes[static_cast<size_t>((row - 1) * (term::kScreenWidth + 1) + column - 1)] = '.';
  };
  for (int column = drawn.left; column < drawn.left + 2; ++column) mark(column, drawn.bottom);
  mark(drawn.right - 1, drawn.top);
  mark(drawn.right, drawn.top);
  return classes;
}

struct LeaveCase {
  const char* name;
  ts::KeyCodes keys;
  Menu editor;
  Rect drawn;        // the box that stays, shadow included
  bool has_cleared;  // an area cleared in yellow on blue
  Rect cleared;
  friend std::ostream& operator<<(std::ostream& out, const LeaveCase& c) {
    return out << c.name;
  }
};

class LeaveTest : public testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveTest, ItemMenusOfWeaponInfoClearTheirAreaTheOthersNothing) {
  const LeaveCase& c = GetParam();
  ts::ScriptedConsole device(c.keys);
  platform::Console con(device);
  console::ClearWindow(con, 2, 5, 1, 1, 80, 25);
  ValueTable table = FactoryTable();
  RunEditor(c.editor, con, table);
  EXPECT_EQ(Classes(con.screen()),
            WithShadowCorners(ExpectedClasses(c.drawn, c.has_cleared ? &c.cleared : nullptr),
                              c.drawn));
  EXPECT_EQ(device.keys_left(), 0u);
}

// Category menu box 21..42 x 2..7, shadow to column 44 and row 8.
constexpr Rect kCategoryDrawn = {21, 2, 44, 8};

INSTANTIATE_TEST_SUITE_P(
    Cases, LeaveTest,
    testing::Values(
        LeaveCase{"PlayerInfo", ts::kEsc, Menu::kPlayer, {21, 2, 46, 15}, false, {}},
        // Only the dialog's own area is cleared (by the dialog).
        LeaveCase{"PlayerInfoAfterAChoice",
                  ts::Keys({Downs(5), ts::kEnter, ts::kEnter, ts::kEsc}), Menu::kPlayer,
                  {21, 2, 46, 15}, true, {49, 2, 76, 11}},
        LeaveCase{"EnemyInfo", ts::kEsc, Menu::kEnemy, {21, 2, 43, 20}, false, {}},
        LeaveCase{"WeaponInfo", ts::kEsc, Menu::kMaxAmmo, kCategoryDrawn, false, {}},
        LeaveCase{"MaxWeaponAmmo", ts::Keys({ts::kEnter, ts::kEsc, ts::kEsc}), Menu::kMaxAmmo,
                  kCategoryDrawn, true, {47, 2, 70, 14}},
        LeaveCase{"BoxAmmoAmount", ts::Keys({ts::kDown, ts::kEnter, ts::kEsc, ts::kEsc}),
                  Menu::kBoxAmmo, kCategoryDrawn, true, {47, 2, 70, 13}},
        LeaveCase{"WeaponStrength",
                  ts::Keys({ts::kDown, ts::kDown, ts::kEnter, ts::kEsc, ts::kEsc}),
                  Menu::kStrength, kCategoryDrawn, true, {47, 2, 70, 13}},
        LeaveCase{"BlastRadius", ts::Keys({ts::kUp, ts::kEnter, ts::kEsc, ts::kEsc}),
                  Menu::kRadius, kCategoryDrawn, true, {47, 2, 68, 8}}),
    [](const testing::TestParamInfo<LeaveCase>& leave_case) {
      return std::string(leave_case.param.name);
    });

}  // namespace
}  // namespace editor
