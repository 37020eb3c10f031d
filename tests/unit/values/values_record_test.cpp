// The values record: every field at its offset with its width, and the factory bytes; the
// later versions' extension after it; the stock a later version takes for the factory
// texts of a record alone.

#include "values/values_record.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace values {
namespace {

using testing_support::AtomicStock;

namespace fs = std::filesystem;
using testing_support::ArbitraryBytes;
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

// ---- The extension after the record

#define ROW(member, offset, width)                                                      \
  LayoutRow {                                                                           \
    "later." #member, offset, width, "", [](ValueTable& table) {                        \
      return FieldBytes{&table.later.member.length, table.later.member.chars.data()};   \
    }                                                                                   \
  }

// The fixed order of the later values, at their offsets in the file.
const LayoutRow kLaterLayout[] = {
    ROW(expanderMaxAmmo, 271, 3),  ROW(expanderBoxAmmo, 275, 3), ROW(expanderStrength, 279, 4),
    ROW(protectorDrone, 284, 4),   ROW(episode4Boss, 289, 5),
};

#undef ROW

TEST(ExtendedRecordTest, EveryByteComesFromItsOwnOffsetAndGoesBackThere) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const ExtendedRecord file = ArbitraryBytes<kExtendedRecordSize>(seed);
    ValueTable table = DecodeExtendedRecord(file);
    for (const LayoutRow& row : kLayout) {
      EXPECT_EQ(FieldIn(table, row), Bytes(file).substr(static_cast<size_t>(row.offset),
                                                       static_cast<size_t>(row.width) + 1))
          << row.name;
    }
    for (const LayoutRow& row : kLaterLayout) {
      EXPECT_EQ(FieldIn(table, row), Bytes(file).substr(static_cast<size_t>(row.offset),
                                                       static_cast<size_t>(row.width) + 1))
          << row.name << " at " << row.offset;
    }
    // Length bytes above the width and the slack, of the record and of the extension alike.
    EXPECT_EQ(Bytes(EncodeExtendedRecord(table)), Bytes(file));
    // The first 271 bytes keep their meaning: the record alone, as a 1.3d reader takes it.
    Record first{};
    std::copy_n(file.begin(), kRecordSize, first.begin());
    EXPECT_EQ(Bytes(EncodeRecord(table)), Bytes(first));
    EXPECT_EQ(Bytes(EncodeRecord(DecodeRecord(first))), Bytes(first));
    // The extension on its own.
    LaterRecord rest{};
    std::copy_n(file.begin() + kRecordSize, kLaterValuesSize, rest.begin());
    EXPECT_EQ(Bytes(EncodeLaterValues(table.later)), Bytes(rest));
    EXPECT_EQ(Bytes(EncodeLaterValues(DecodeLaterValues(rest))), Bytes(rest));
  }
}

TEST(ExtendedRecordTest, AShortenedLaterValueKeepsItsSlackInTheFile) {
  ValueTable table = FactoryTable();
  table.later.protectorDrone.Assign("300 ");
  table.later.protectorDrone.Assign("75");
  table.later.episode4Boss.Assign("6000 ");
  const std::string file = Bytes(EncodeExtendedRecord(table));
  ASSERT_EQ(file.size(), 295u);
  EXPECT_EQ(file.substr(0, kRecordSize), Bytes(EncodeRecord(FactoryTable())));
  EXPECT_EQ(file.substr(284, 5), std::string("\x02" "750 "));
  EXPECT_EQ(file.substr(289, 6), std::string("\x05" "6000 "));
  // The record alone knows nothing of the extension.
  EXPECT_EQ(Bytes(EncodeRecord(table)), Bytes(EncodeRecord(FactoryTable())));
}

TEST(ExtendedRecordTest, OnlyAFileHoldingTheWholeExtensionHasLaterValues) {
  const struct {
    uint64_t size;
    bool holds;
  } cases[] = {{0, false},   {270, false}, {271, false}, {272, false},
               {294, false}, {295, true},  {300, true},  {uint64_t{1} << 40, true}};
  for (const auto& c : cases) EXPECT_EQ(HoldsLaterValues(c.size), c.holds) << c.size << " bytes";
  // The record alone leaves the later values empty.
  const ValueTable table = DecodeRecord(ArbitraryRecord(9));
  EXPECT_EQ(Bytes(EncodeLaterValues(table.later)), std::string(kLaterValuesSize, '\0'));
  EXPECT_EQ(Bytes(EncodeLaterValues(FactoryTable().later)), std::string(kLaterValuesSize, '\0'));
}

// ---- A record alone in a later version's folder

// The template's later values, with slack of their own to be kept.
LaterValues TemplateLater() {
  LaterValues later;
  later.expanderMaxAmmo.Assign("99 ");
  later.expanderMaxAmmo.Assign("60");
  later.expanderBoxAmmo.Assign("20");
  later.expanderStrength.Assign("15");
  later.protectorDrone.Assign("300");
  later.episode4Boss.Assign("7000");
  return later;
}

struct RuleCase {
  const char* what;
  const LayoutRow* row;
  std::string in_file;  // the field's bytes in the file: length byte, then characters
  std::string taken;    // the field's bytes in the table taken
  friend std::ostream& operator<<(std::ostream& out, const RuleCase& c) {
    return out << c.what;
  }
};

const LayoutRow& RowOf(std::string_view name) {
  for (const LayoutRow& row : kLayout) {
    if (row.name == name) return row;
  }
  std::abort();
}

std::string Field(int length, std::string_view chars) {
  return std::string(1, static_cast<char>(length)).append(chars);
}

class RecordAloneTest : public testing::TestWithParam<RuleCase> {};

TEST_P(RecordAloneTest, AFactoryTextTakesTheStockEveryOtherValueIsThePlayers) {
  const RuleCase& c = GetParam();
  // Every other field holds the player's own value 7 (not a factory text, slack "xy").
  Record file{};
  for (const LayoutRow& row : kLayout) {
    const std::string own =
        Field(1, std::string("7xyzw").substr(0, static_cast<size_t>(row.width)));
    std::copy(own.begin(), own.end(), file.begin() + row.offset);
  }
  std::copy(c.in_file.begin(), c.in_file.end(), file.begin() + c.row->offset);

  ValueTable taken =
      StockForFactoryTexts(DecodeRecord(file), AtomicStock(), TemplateLater());

  Record expected = file;
  std::copy(c.taken.begin(), c.taken.end(), expected.begin() + c.row->offset);
  EXPECT_EQ(Bytes(EncodeRecord(taken)), Bytes(expected));
  EXPECT_EQ(FieldIn(taken, *c.row), c.taken);
  // The later values are the template's, slack included.
  EXPECT_EQ(Bytes(EncodeLaterValues(taken.later)), Bytes(EncodeLaterValues(TemplateLater())));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordAloneTest,
    testing::Values(
        // The factory text stands for the factory: the game's 20, padded as the factory
        // texts are, so the length is the width.
        RuleCase{"freezer factory", &RowOf("weaponPower.freezer"), Field(4, "16  "),
                 Field(4, "20  ")},
        RuleCase{"tripbomb radius factory", &RowOf("blastRadius.tripbomb"), Field(5, "3800 "),
                 Field(5, "3880 ")},
        RuleCase{"shrinker radius factory", &RowOf("blastRadius.shrinker"), Field(5, "650  "),
                 Field(5, "680  ")},
        // A factory text the stock agrees with stays what it was.
        RuleCase{"regular health factory", &RowOf("player.regularHealth"), Field(3, "100"),
                 Field(3, "100")},
        RuleCase{"rpg strength factory", &RowOf("weaponPower.rpg"), Field(4, "140 "),
                 Field(4, "140 ")},
        // The player's own values stay, slack included.
        RuleCase{"freezer player's 99", &RowOf("weaponPower.freezer"), Field(2, "99ab"),
                 Field(2, "99ab")},
        RuleCase{"freezer player's 20", &RowOf("weaponPower.freezer"), Field(4, "20  "),
                 Field(4, "20  ")},
        // The 100% choice stores "16" alone: not the factory text, so the player's.
        RuleCase{"freezer player's 16", &RowOf("weaponPower.freezer"), Field(2, "16  "),
                 Field(2, "16  ")},
        RuleCase{"tripbomb radius player's 3800", &RowOf("blastRadius.tripbomb"),
                 Field(4, "3800 "), Field(4, "3800 ")},
        // A damaged length byte reads as the width: the text is the factory's.
        RuleCase{"freezer factory, damaged length", &RowOf("weaponPower.freezer"),
                 Field(200, "16  "), Field(4, "20  ")}),
    [](const testing::TestParamInfo<RuleCase>& rule_case) {
      std::string name;
      for (const char ch : std::string(rule_case.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      }
      return name;
    });

TEST(RecordAloneTest, TheFactoryRecordBecomesTheGamesStock) {
  // The factory file copied into a later version's folder: every value is the stock's, in
  // the factory texts' form, so that a save writes the game's own values.
  const ValueTable stock = AtomicStock();
  const ValueTable taken = StockForFactoryTexts(FactoryTable(), stock, stock.later);
  ValueTable expected = FactoryTable();
  expected.weaponPower.freezer.Assign("20  ");
  expected.blastRadius.shrinker.Assign("680  ");
  expected.blastRadius.tripbomb.Assign("3880 ");
  expected.later = stock.later;
  EXPECT_EQ(Bytes(EncodeExtendedRecord(taken)), Bytes(EncodeExtendedRecord(expected)));
  // A stock that is 1.3d's own changes nothing.
  const ValueTable same = StockForFactoryTexts(FactoryTable(), FactoryTable(), LaterValues{});
  EXPECT_EQ(Bytes(EncodeExtendedRecord(same)), Bytes(EncodeExtendedRecord(FactoryTable())));
}

}  // namespace
}  // namespace values
