// The values record and the extension after it: their layout as tables of fields with
// explicit offsets, the factory texts, the bytes built from a table and read back into
// one, and the stock taken for the factory texts of a record alone.
#include "values/values_record.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace values {
namespace {

// One field of the file: which member of which group it is, its width, the offset of its
// length byte in the file (the characters follow at offset + 1) and its factory text
// (none for the later values).
struct Field {
  std::string_view group;
  std::string_view member;
  int width;
  int offset;
  std::string_view factory;
  // The field's bytes in a table: its length byte and its first character byte.
  uint8_t* (*length)(ValueTable& table);
  uint8_t* (*chars)(ValueTable& table);
  // The field's value as shown and written.
  std::string_view (*text)(const ValueTable& table);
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
               [](const ValueTable& table) { return (table.*Group.*Member).Text(); },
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

// The extension of a later version's file, in its fixed order: the expander's maximum and
// box ammunition (3 wide, as the other amounts), its strength and the Protector Drone's
// (4 wide, as the other strengths and ordinary enemies), the episode-4 boss (5 wide, as the
// other bosses). No factory text: 1.3d has none of them.
constexpr std::array<Field, 5> kLaterFields = {{
    PELMORA_FIELD(LaterValues, later, expanderMaxAmmo, 271, ""),
    PELMORA_FIELD(LaterValues, later, expanderBoxAmmo, 275, ""),
    PELMORA_FIELD(LaterValues, later, expanderStrength, 279, ""),
    PELMORA_FIELD(LaterValues, later, protectorDrone, 284, ""),
    PELMORA_FIELD(LaterValues, later, episode4Boss, 289, ""),
}};

#undef PELMORA_FIELD

// The record has no gaps and no overlaps, ends at 271 bytes, and every factory text fills
// its field (a reset leaves no slack); the extension follows it without a gap and ends at
// 295 bytes.
constexpr bool LayoutIsWhole() {
  int next = 0;
  for (const Field& field : kFields) {
    if (field.offset != next) return false;
    if (static_cast<int>(field.factory.size()) != field.width) return false;
    next += 1 + field.width;
  }
  if (next != kRecordSize) return false;
  for (const Field& field : kLaterFields) {
    if (field.offset != next) return false;
    next += 1 + field.width;
  }
  return next == kExtendedRecordSize;
}
static_assert(LayoutIsWhole(), "the values record must be whole and the factory texts full");

// Every byte of `fields` from a table into `bytes`, which start at file offset `first`.
// The length byte goes out as stored, even above the width: a damaged byte read from the
// file returns to it unchanged, and so does the slack.
void EncodeFields(std::span<const Field> fields, const ValueTable& table, int first,
                  std::span<uint8_t> bytes) {
  // The accessors hand out writable pointers, so they are given a copy to read.
  ValueTable source = table;
  for (const Field& field : fields) {
    const size_t at = static_cast<size_t>(field.offset - first);
    bytes[at] = *field.length(source);
    std::copy_n(field.chars(source), field.width, bytes.begin() + static_cast<ptrdiff_t>(at) + 1);
  }
}

void DecodeFields(std::span<const Field> fields, std::span<const uint8_t> bytes, int first,
                  ValueTable& table) {
  for (const Field& field : fields) {
    const size_t at = static_cast<size_t>(field.offset - first);
    *field.length(table) = bytes[at];
    std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at) + 1, field.width,
                field.chars(table));
  }
}

}  // namespace

Record EncodeRecord(const ValueTable& table) {
  Record record{};
  EncodeFields(kFields, table, 0, record);
  return record;
}

ValueTable DecodeRecord(const Record& record) {
  ValueTable table;
  DecodeFields(kFields, record, 0, table);
  return table;
}

ValueTable FactoryTable() {
  // Every factory text fills its field, so every length byte becomes the width and no
  // slack is left.
  ValueTable table;
  for (const Field& field : kFields) field.assign(table, field.factory);
  return table;
}

LaterRecord EncodeLaterValues(const LaterValues& later) {
  ValueTable table;
  table.later = later;
  LaterRecord bytes{};
  EncodeFields(kLaterFields, table, kRecordSize, bytes);
  return bytes;
}

LaterValues DecodeLaterValues(const LaterRecord& bytes) {
  ValueTable table;
  DecodeFields(kLaterFields, bytes, kRecordSize, table);
  return table.later;
}

ExtendedRecord EncodeExtendedRecord(const ValueTable& table) {
  ExtendedRecord record{};
  const std::span<uint8_t> whole(record);
  EncodeFields(kFields, table, 0, whole.first(kRecordSize));
  EncodeFields(kLaterFields, table, kRecordSize, whole.subspan(kRecordSize));
  return record;
}

ValueTable DecodeExtendedRecord(const ExtendedRecord& record) {
  ValueTable table;
  const std::span<const uint8_t> whole(record);
  DecodeFields(kFields, whole.first(kRecordSize), 0, table);
  DecodeFields(kLaterFields, whole.subspan(kRecordSize), kRecordSize, table);
  return table;
}

ValueTable StockForFactoryTexts(const ValueTable& record_alone, const ValueTable& stock,
                                const LaterValues& later) {
  ValueTable table = record_alone;
  for (const Field& field : kFields) {
    // The value as shown (a damaged length byte read as the width), against the factory
    // text, which fills its field: only a full-width value can equal it.
    if (field.text(table) != field.factory) continue;
    std::string padded(field.text(stock));
    padded.resize(std::max(padded.size(), static_cast<size_t>(field.width)), ' ');
    field.assign(table, padded);
  }
  table.later = later;
  return table;
}

}  // namespace values
