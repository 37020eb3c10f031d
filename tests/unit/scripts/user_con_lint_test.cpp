// A lint of the define lines of a written user.con, as the game reads them: every value is
// a decimal number, or a name defined before it (in DEFS.CON, which the game reads first,
// or earlier in user.con), and it fits what the game keeps it in. Strengths and amounts
// go into signed 16-bit fields, blast radii into 32-bit ones.

#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "scripts/stock_texts.h"
#include "scripts/user_con.h"
#include "tests/support/temp_folder.h"
#include "values/values_record.h"

namespace scripts {
namespace {

using values::FactoryTable;
using values::ValueTable;

enum class GameField { kShort, kLong };

// Which field the game keeps a define's value in, by the define's name: blast radii are
// 32-bit; strengths, amounts, ammunition and health are 16-bit; the stock's other
// settings (times, speeds, switches) keep their stock values and are held to 32 bits.
GameField FieldOf(std::string_view identifier) {
  if (identifier.ends_with("RADIUS")) return GameField::kLong;
  for (const std::string_view part : {"STRENGTH", "AMOUNT", "AMMO", "BOX", "HEALTH"}) {
    if (identifier.find(part) != std::string_view::npos) return GameField::kShort;
  }
  return GameField::kLong;
}

bool IsDecimal(const std::string& token) {
  const size_t digits = token.starts_with('-') ? 1 : 0;
  if (token.size() == digits) return false;
  return token.find_first_not_of("0123456789", digits) == std::string::npos;
}

// The defines of the stock DEFS.CON: the names a user.con value may stand for.
std::map<std::string, long long> DefsConNames() {
  std::map<std::string, long long> names;
  for (int piece = 1; piece <= kDefsConPieces; ++piece) {
    for (const std::string_view line : StockDefsCon(piece)) {
      std::istringstream words{std::string(line)};
      std::string define, name, value;
      if (words >> define >> name >> value && define == "define" && IsDecimal(value)) {
        names[name] = std::stoll(value);
      }
    }
  }
  return names;
}

// Every define line of `user_con` that the game would not read as the value it shows,
// one message each; empty when all are sound.
std::vector<std::string> LintDefines(const std::string& user_con) {
  std::map<std::string, long long> names = DefsConNames();
  std::vector<std::string> problems;
  std::istringstream lines(user_con);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.ends_with('\r')) line.pop_back();
    std::istringstream words(line);
    std::string define, name, value;
    words >> define;
    if (define != "define") continue;
    words >> name >> value;
    const std::string where = "line " + std::to_string(number) + " `" + line + "`: ";
    long long number_value = 0;
    if (IsDecimal(value) && value.size() <= 12) {
      number_value = std::stoll(value);
    } else if (names.contains(value)) {
      number_value = names[value];
    } else {
      problems.push_back(where + "the value is no number and no name defined before");
      continue;
    }
    const bool is_short = FieldOf(name) == GameField::kShort;
    const long long low = is_short ? std::numeric_limits<int16_t>::min()
                                   : std::numeric_limits<int32_t>::min();
    const long long high = is_short ? std::numeric_limits<int16_t>::max()
                                    : std::numeric_limits<int32_t>::max();
    if (number_value < low || number_value > high) {
      problems.push_back(where + "does not fit the game's " + (is_short ? "16" : "32") +
                         "-bit field");
    }
    names[name] = number_value;
  }
  return problems;
}

std::string UserConOf(const ValueTable& table) {
  testing_support::TempFolder dir;
  platform::Folder folder(dir.path());
  OutputFile file = OutputFile::Create(folder, "user.con");
  WriteUserCon(file, table);
  file.Close();
  return testing_support::ReadAll(dir / "user.con");
}

// Every field set to `fill` repeated to its width (the factory record's length bytes are
// the widths, so the record is walked field by field), then the four bosses to `boss`.
ValueTable EveryFieldFilled(char fill, std::string_view boss) {
  values::Record record = values::EncodeRecord(FactoryTable());
  for (size_t at = 0; at < record.size(); at += 1 + record[at]) {
    for (size_t k = 1; k <= record[at]; ++k) record[at + k] = static_cast<uint8_t>(fill);
  }
  ValueTable table = values::DecodeRecord(record);
  for (auto* field : {&table.enemy.episode1Boss, &table.enemy.miniBoss,
                      &table.enemy.episode2Boss, &table.enemy.episode3Boss}) {
    field->Assign(boss);
  }
  return table;
}

struct LintCase {
  const char* name;
  ValueTable (*table)();
};

std::ostream& operator<<(std::ostream& out, const LintCase& c) { return out << c.name; }

class UserConLintTest : public testing::TestWithParam<LintCase> {};

TEST_P(UserConLintTest, EveryDefineIsANumberThatFitsTheGamesField) {
  const std::vector<std::string> problems = LintDefines(UserConOf(GetParam().table()));
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, UserConLintTest,
    testing::Values(
        LintCase{"factory", [] { return FactoryTable(); }},
        // The largest the editor stores: every digit a 9, a boss at most 32767.
        LintCase{"largest", [] { return EveryFieldFilled('9', "32767"); }},
        LintCase{"zeros", [] { return EveryFieldFilled('0', "0"); }},
        // Values from the choice lists: shorter texts with slack behind them.
        LintCase{"choices",
                 [] {
                   ValueTable table = FactoryTable();
                   table.enemy.shark.Assign("8");
                   table.enemy.episode3Boss.Assign("22500");
                   table.boxAmmo.freezer.Assign("50 ");
                   table.blastRadius.tripbomb.Assign("19000");
                   table.player.steroidBottle.Assign("0");
                   return table;
                 }}),
    [](const testing::TestParamInfo<LintCase>& param) { return std::string(param.param.name); });

// The lint itself: it finds a boss that would wrap, a value that is no number, and a
// 16-bit amount too large, and takes a five-digit blast radius.
TEST(UserConLintTest, FindsWhatTheGameWouldMisread) {
  ValueTable table = FactoryTable();
  table.enemy.episode2Boss.Assign("40000");
  table.enemy.shark.Assign("7x  ");
  table.player.scubaGearTank.Assign("9999");
  table.blastRadius.rpg.Assign("99999");
  const std::vector<std::string> problems = LintDefines(UserConOf(table));
  ASSERT_EQ(problems.size(), 2u) << testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("SHARKSTRENGTH"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("BOSS2STRENGTH"), std::string::npos) << problems[1];
  EXPECT_EQ(LintDefines("define A 32768\r\n").size(), 0u);
  EXPECT_EQ(LintDefines("define A_AMOUNT -32769\r\n").size(), 1u);
}

// Every define the editor feeds is held to its field by name: none falls among the
// stock's other settings.
TEST(UserConLintTest, EverySlottedDefineIsAStrengthAnAmountOrARadius) {
  int radii = 0;
  for (const SettingsSlot& slot : SettingsSlots) {
    const bool radius = slot.identifier.ends_with("RADIUS");
    radii += radius ? 1 : 0;
    if (!radius) {
      EXPECT_EQ(FieldOf(slot.identifier), GameField::kShort) << slot.identifier;
    }
  }
  EXPECT_EQ(radii, 4);
}

}  // namespace
}  // namespace scripts
