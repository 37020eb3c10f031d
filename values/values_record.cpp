// The values record: its layout as one table of fields with explicit offsets, the factory
// texts, and the record built from a table and read back into one.
#include "values/values_record.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace values {
namespace {

// One field of the record: which member of which group it is, its width, the offset of
// its length byte (the characters follow at offset + 1) and its factory text.
struct Field {
  std::string_view group;
  std::string_view member;
  int width;
  int offset;
  std::string_view factory;
  // The field's bytes in a table: its length byte and its first character byte.
  uint8_t* (*length)(ValueTable& table);
  uint8_t* (*chars)(ValueTable& table);
  // Stores a text into the field of a table by the assignment rule.
  void (*assign)(ValueTable& table, std::string_view text);
};

template <auto Group, auto Member>
constexpr Field MakeField(std::string_view group, std::string_view member, int offset,
                          std::string_view factory) {
  using Text = std::remove_cvref_t<decltype(std::declval<ValueTable&>().*Group.*Member)>;
  return Field{group,
               member,
               Text::kWidth,
               offset,
               factory,
               [](ValueTable& table) { return &(table.*Group.*Member).length; },
               [](ValueTable& table) { return (table.*Group.*Member).chars.data(); },
               [](ValueTable& table, std::string_view text) {
                 (table.*Group.*Member).Assign(text);
               }};
}

#define PELMORA_FIELD(group_type, group, member, offset, factory)                         \
  MakeField<&ValueTable::group, &group_type::member>(#group_type, #member, offset, factory)

// Every field in record order. The offsets are written out, not derived, so that the
// table reads as the file's layout; the checks below hold them against the widths.
constexpr std::array<Field, 57> kFields = {{
    PELMORA_FIELD(PlayerValues, player, regularHealth, 0, "100"),
    PELMORA_FIELD(PlayerValues, player, atomicHealth, 4, "200"),
    PELMORA_FIELD(PlayerValues, player, startingArmor, 8, "0  "),
    PELMORA_FIELD(PlayerValues, player, maxArmor, 12, "100"),
    PELMORA_FIELD(PlayerValues, player, medkitAmount, 16, "100"),
    PELMORA_FIELD(PlayerValues, player, steroidBottle, 20, "400 "),
    PELMORA_FIELD(PlayerValues, player, scubaGearTank, 25, "6400"),
    PELMORA_FIELD(PlayerValues, player, holodukeAmount, 30, "2400"),
    PELMORA_FIELD(PlayerValues, player, jetpackFuel, 35, "1600"),
    PELMORA_FIELD(PlayerValues, player, bootTimeLimit, 40, "200 "),
    PELMORA_FIELD(PlayerValues, player, nightVision, 45, "1200"),

    PELMORA_FIELD(MaxAmmoValues, maxAmmo, pistol, 50, "200"),
    PELMORA_FIELD(MaxAmmoValues, maxAmmo, shotgun, 54, "50 "),
    PELMORA_FIELD(MaxAmmoValues, maxAmmo, chaingun, 58, "200"),
    PELMORA_FIELD(MaxAmmoValues, maxAmmo, rpg, 62, "50 "),
    PELMORA_FIELD(MaxAmmoValues, maxAmmo, pipebomb, 66, "50 "),
    PELMORA_FIELD(MaxAmmoValues, maxAmmo, shrinker, 70, "50 "),
    PELMORA_FIELD(MaxAmmoValues, maxAmmo, devastator, 74, "99 "),
    PELMORA_FIELD(MaxAmmoValues, maxAmmo, freezer, 78, "99 "),
    PELMORA_FIELD(MaxAmmoValues, maxAmmo, tripbomb, 82, "10 "),

    PELMORA_FIELD(BoxAmmoValues, boxAmmo, pistol, 86, "12 "),
    PELMORA_FIELD(BoxAmmoValues, boxAmmo, shotgun, 90, "10 "),
    PELMORA_FIELD(BoxAmmoValues, boxAmmo, chaingun, 94, "50 "),
    PELMORA_FIELD(BoxAmmoValues, boxAmmo, rpg, 98, "5  "),
    PELMORA_FIELD(BoxAmmoValues, boxAmmo, pipebomb, 102, "5  "),
    PELMORA_FIELD(BoxAmmoValues, boxAmmo, shrinker, 106, "5  "),
    PELMORA_FIELD(BoxAmmoValues, boxAmmo, devastator, 110, "15 "),
    PELMORA_FIELD(BoxAmmoValues, boxAmmo, freezer, 114, "25 "),

    PELMORA_FIELD(WeaponPowerValues, weaponPower, kicking, 118, "10  "),
    PELMORA_FIELD(WeaponPowerValues, weaponPower, pistol, 123, "6   "),
    PELMORA_FIELD(WeaponPowerValues, weaponPower, shotgun, 128, "10  "),
    PELMORA_FIELD(WeaponPowerValues, weaponPower, chaingun, 133, "9   "),
    PELMORA_FIELD(WeaponPowerValues, weaponPower, rpg, 138, "140 "),
    PELMORA_FIELD(WeaponPowerValues, weaponPower, pipebomb, 143, "140 "),
    PELMORA_FIELD(WeaponPowerValues, weaponPower, shrinker, 148, "0   "),
    PELMORA_FIELD(WeaponPowerValues, weaponPower, freezer, 153, "16  "),
    PELMORA_FIELD(WeaponPowerValues, weaponPower, tripbomb, 158, "100 "),

    PELMORA_FIELD(BlastRadiusValues, blastRadius, rpg, 163, "1780 "),
    PELMORA_FIELD(BlastRadiusValues, blastRadius, pipebomb, 169, "2500 "),
    PELMORA_FIELD(BlastRadiusValues, blastRadius, shrinker, 175, "650  "),
    // 3800, not the 3880 of the game's own USER.CON.
    PELMORA_FIELD(BlastRadiusValues, blastRadius, tripbomb, 181, "3800 "),

    PELMORA_FIELD(EnemyValues, enemy, trooper, 187, "30  "),
    PELMORA_FIELD(EnemyValues, enemy, pigCop, 192, "100 "),
    PELMORA_FIELD(EnemyValues, enemy, pigCopArmor1, 197, "75  "),
    PELMORA_FIELD(EnemyValues, enemy, pigCopArmor2, 202, "50  "),
    PELMORA_FIELD(EnemyValues, enemy, reconCar, 207, "50  "),
    PELMORA_FIELD(EnemyValues, enemy, octabrain, 212, "175 "),
    PELMORA_FIELD(EnemyValues, enemy, regularTurret, 217, "30  "),
    PELMORA_FIELD(EnemyValues, enemy, rotatingTurret, 222, "40  "),
    PELMORA_FIELD(EnemyValues, enemy, lizardEnforcer, 227, "100 "),
    PELMORA_FIELD(EnemyValues, enemy, sentryDrone, 232, "150 "),
    PELMORA_FIELD(EnemyValues, enemy, fatCommander, 237, "350 "),
    PELMORA_FIELD(EnemyValues, enemy, shark, 242, "35  "),
    PELMORA_FIELD(EnemyValues, enemy, episode1Boss, 247, "4500 "),
    PELMORA_FIELD(EnemyValues, enemy, miniBoss, 253, "1000 "),
    PELMORA_FIELD(EnemyValues, enemy, episode2Boss, 259, "4500 "),
    PELMORA_FIELD(EnemyValues, enemy, episode3Boss, 265, "4500 "),
}};

#undef PELMORA_FIELD

// The record has no gaps and no overlaps, ends at 271 bytes, and every factory text fills
// its field (a reset leaves no slack).
constexpr bool LayoutIsWhole() {
  int next = 0;
  for (const Field& field : kFields) {
    if (field.offset != next) return false;
    if (static_cast<int>(field.factory.size()) != field.width) return false;
    next += 1 + field.width;
  }
  return next == kRecordSize;
}
static_assert(LayoutIsWhole(), "the values record must be whole and the factory texts full");

}  // namespace

Record EncodeRecord(const ValueTable& table) {
  Record record{};
  // The accessors hand out writable pointers, so they are given a copy to read.
  ValueTable source = table;
  for (const Field& field : kFields) {
    const size_t offset = static_cast<size_t>(field.offset);
    // The length byte goes out as stored, even above the width: a damaged byte read from
    // the file returns to it unchanged, and so does the slack.
    record[offset] = *field.length(source);
    std::copy_n(field.chars(source), field.width, record.begin() + offset + 1);
  }
  return record;
}

ValueTable DecodeRecord(const Record& record) {
  ValueTable table;
  for (const Field& field : kFields) {
    const size_t offset = static_cast<size_t>(field.offset);
    *field.length(table) = record[offset];
    std::copy_n(record.begin() + offset + 1, field.width, field.chars(table));
  }
  return table;
}

ValueTable FactoryTable() {
  // Every factory text fills its field, so every length byte becomes the width and no
  // slack is left.
  ValueTable table;
  for (const Field& field : kFields) field.assign(table, field.factory);
  return table;
}

}  // namespace values
