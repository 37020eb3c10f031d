// The values record: every field at its offset with its width, and the factory bytes.

#include "values/values_record.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace values {
namespace {

namespace fs = std::filesystem;
using testing_support::ArbitraryRecord;
using testing_support::Bytes;
using testing_support::ReadAll;

// ---- The layout, as the file's documentation gives it

// The length byte and the first character of one field of a table.
struct FieldBytes {
  uint8_t* length;
  uint8_t* chars;
};

struct LayoutRow {
  const char* name;
  int offset;
  int width;
  std::string_view factory;
  FieldBytes (*bytes)(ValueTable& table);
};

#define ROW(group, member, offset, width, factory)                                     \
  LayoutRow {                                                                          \
    #group "." #member, offset, width, factory, [](ValueTable& table) {                \
      return FieldBytes{&table.group.member.length, table.group.member.chars.data()}; \
    }                                                                                  \
  }

const LayoutRow kLayout[] = {
    ROW(player, regularHealth, 0, 3, "100"),
    ROW(player, atomicHealth, 4, 3, "200"),
    ROW(player, startingArmor, 8, 3, "0  "),
    ROW(player, maxArmor, 12, 3, "100"),
    ROW(player, medkitAmount, 16, 3, "100"),
    ROW(player, steroidBottle, 20, 4, "400 "),
    ROW(player, scubaGearTank, 25, 4, "6400"),
    ROW(player, holodukeAmount, 30, 4, "2400"),
    ROW(player, jetpackFuel, 35, 4, "1600"),
    ROW(player, bootTimeLimit, 40, 4, "200 "),
    ROW(player, nightVision, 45, 4, "1200"),
    ROW(maxAmmo, pistol, 50, 3, "200"),
    ROW(maxAmmo, shotgun, 54, 3, "50 "),
    ROW(maxAmmo, chaingun, 58, 3, "200"),
    ROW(maxAmmo, rpg, 62, 3, "50 "),
    ROW(maxAmmo, pipebomb, 66, 3, "50 "),
    ROW(maxAmmo, shrinker, 70, 3, "50 "),
    ROW(maxAmmo, devastator, 74, 3, "99 "),
    ROW(maxAmmo, freezer, 78, 3, "99 "),
    ROW(maxAmmo, tripbomb, 82, 3, "10 "),
    ROW(boxAmmo, pistol, 86, 3, "12 "),
    ROW(boxAmmo, shotgun, 90, 3, "10 "),
    ROW(boxAmmo, chaingun, 94, 3, "50 "),
    ROW(boxAmmo, rpg, 98, 3, "5  "),
    ROW(boxAmmo, pipebomb, 102, 3, "5  "),
    ROW(boxAmmo, shrinker, 106, 3, "5  "),
    ROW(boxAmmo, devastator, 110, 3, "15 "),
    ROW(boxAmmo, freezer, 114, 3, "25 "),
    ROW(weaponPower, kicking, 118, 4, "10  "),
    ROW(weaponPower, pistol, 123, 4, "6   "),
    ROW(weaponPower, shotgun, 128, 4, "10  "),
    ROW(weaponPower, chaingun, 133, 4, "9   "),
    ROW(weaponPower, rpg, 138, 4, "140 "),
    ROW(weaponPower, pipebomb, 143, 4, "140 "),
    ROW(weaponPower, shrinker, 148, 4, "0   "),
    ROW(weaponPower, freezer, 153, 4, "16  "),
    ROW(weaponPower, tripbomb, 158, 4, "100 "),
    ROW(blastRadius, rpg, 163, 5, "1780 "),
    ROW(blastRadius, pipebomb, 169, 5, "2500 "),
    ROW(blastRadius, shrinker, 175, 5, "650  "),
    ROW(blastRadius, tripbomb, 181, 5, "3800 "),
    ROW(enemy, trooper, 187, 4, "30  "),
    ROW(enemy, pigCop, 192, 4, "100 "),
    ROW(enemy, pigCopArmor1, 197, 4, "75  "),
    ROW(enemy, pigCopArmor2, 202, 4, "50  "),
    ROW(enemy, reconCar, 207, 4, "50  "),
    ROW(enemy, octabrain, 212, 4, "175 "),
    ROW(enemy, regularTurret, 217, 4, "30  "),
    ROW(enemy, rotatingTurret, 222, 4, "40  "),
    ROW(enemy, lizardEnforcer, 227, 4, "100 "),
    ROW(enemy, sentryDrone, 232, 4, "150 "),
    ROW(enemy, fatCommander, 237, 4, "350 "),
    ROW(enemy, shark, 242, 4, "35  "),
    ROW(enemy, episode1Boss, 247, 5, "4500 "),
    ROW(enemy, miniBoss, 253, 5, "1000 "),
    ROW(enemy, episode2Boss, 259, 5, "4500 "),
    ROW(enemy, episode3Boss, 265, 5, "4500 "),
};

#undef ROW

std::string FieldIn(const Record& record, const LayoutRow& row) {
  return Bytes(record).substr(static_cast<size_t>(row.offset), static_cast<size_t>(row.width) + 1);
}

std::string FieldIn(ValueTable& table, const LayoutRow& row) {
  const FieldBytes bytes = row.bytes(table);
  std::string field(1, static_cast<char>(*bytes.length));
  field.append(reinterpret_cast<const char*>(bytes.chars), static_cast<size_t>(row.width));
  return field;
}

// ---- The record

TEST(FactoryRecordTest, StartsWithThePlayerValuesAsKnown) {
  const Record record = EncodeRecord(FactoryTable());
  const std::string expected =
      "\x03"
      "100\x03"
      "200\x03"
      "0  \x03"
      "100\x03"
      "100\x04"
      "400 ";
  EXPECT_EQ(Bytes(record).substr(0, 25), expected);
}

TEST(FactoryRecordTest, EveryFieldHoldsItsFactoryTextFillingItsWidth) {
  const Record record = EncodeRecord(FactoryTable());
  ValueTable table = FactoryTable();
  for (const LayoutRow& row : kLayout) {
    const std::string whole =
        std::string(1, static_cast<char>(row.width)).append(row.factory);
    EXPECT_EQ(FieldIn(record, row), whole) << row.name << " at " << row.offset;
    EXPECT_EQ(FieldIn(table, row), whole) << row.name;
  }
  // The two factory texts that differ from the game's own script.
  EXPECT_EQ(FactoryTable().blastRadius.tripbomb.Text(), "3800 ");
  EXPECT_EQ(FactoryTable().player.medkitAmount.Text(), "100");
}

TEST(FactoryRecordTest, TheBuildFolderHoldsTheFactoryRecord) {
  const std::string path = std::string(BUILD_DIR) + "/pelmora.val";
  if (!fs::exists(path)) GTEST_SKIP() << path << " is not built yet (target factory_values)";
  EXPECT_EQ(ReadAll(path), Bytes(EncodeRecord(FactoryTable())));
}

TEST(RecordTest, EveryFieldComesFromItsOwnOffsetAndGoesBackThere) {
  const Record record = ArbitraryRecord(7);
  ValueTable table = DecodeRecord(record);
  for (const LayoutRow& row : kLayout) {
    EXPECT_EQ(FieldIn(table, row), FieldIn(record, row)) << row.name << " at " << row.offset;
  }
  EXPECT_EQ(Bytes(EncodeRecord(table)), Bytes(record));
}

}  // namespace
}  // namespace values
