// The values file in a later game version's folder, made here with a GRP holding the
// Atomic Edition's scripts (read from their folder at test time): where the values come
// from for each size of pelmora.val, user.con written from the game's own USER.CON, the
// extended record written and read back, and Reset Default to the game's stock.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "editor/values_file.h"
#include "gtest/gtest.h"
#include "platform/files.h"
#include "platform/program_end.h"
#include "scripts/game_version.h"
#include "tests/support/grp_image.h"
#include "tests/support/record_bytes.h"
#include "tests/support/script_edits.h"
#include "tests/support/temp_folder.h"
#include "values/values_record.h"

namespace editor {
namespace {

using testing_support::ArbitraryBytes;
using testing_support::ArbitraryRecord;
using testing_support::Bytes;
using testing_support::Ending;
using testing_support::ReadAll;
using testing_support::Redefined;
using testing_support::TempFolder;
using testing_support::WriteAll;
using values::DecodeRecord;
using values::EncodeExtendedRecord;
using values::EncodeRecord;
using values::ExtendedRecord;
using values::FactoryTable;
using values::ValueTable;

std::string Atomic(const std::string& name) {
  std::string text = ReadAll(std::string(ATOMIC_CON_DIR) + "/" + name);
  if (text.empty()) ADD_FAILURE() << "no " << name << " in " << ATOMIC_CON_DIR;
  return text;
}

std::string Extended(const ValueTable& table) { return Bytes(EncodeExtendedRecord(table)); }

// A later version's folder: DUKE3D.GRP with the Atomic scripts, and a loose USER.CON when
// one is given; served as pelmora serves it.
class LaterFolderTest : public testing::Test {
 protected:
  void MakeGame(const std::optional<std::string>& loose_user_con = std::nullopt) {
    WriteAll(folder_ / "DUKE3D.GRP",
             testing_support::GrpImage({{"TILES000.ART", std::string(2000, 'a')},
                                        {"USER.CON", Atomic("USER.CON")},
                                        {"GAME.CON", Atomic("GAME.CON")},
                                        {"DEFS.CON", Atomic("DEFS.CON")}}));
    if (loose_user_con) WriteAll(folder_ / "USER.CON", *loose_user_con);
    const std::optional<scripts::LaterGameFolder> game = scripts::LookAtGameFolder(Here());
    ASSERT_TRUE(game.has_value());
    auto served = scripts::ServeLaterUserCon(*game);
    ASSERT_TRUE(std::holds_alternative<scripts::LaterUserCon>(served))
        << std::get<std::string>(served);
    later_.emplace(std::get<scripts::LaterUserCon>(std::move(served)));
  }
  platform::Folder Here() const { return platform::Folder(folder_.path()); }
  const LaterGame* Later() const { return &*later_; }
  ValueTable Loaded() {
    ValueTable table = FactoryTable();
    LoadValues(table, Here(), Later());
    return table;
  }

  TempFolder folder_;
  std::optional<LaterGame> later_;
};

TEST_F(LaterFolderTest, TheGamesOwnValuesAreTheTemplatesAndItsStock) {
  MakeGame();
  EXPECT_EQ(Extended(later_->user_con.values()), Extended(testing_support::AtomicStock(/*padded=*/true)));
  EXPECT_EQ(Extended(later_->stock), Extended(testing_support::AtomicStock(/*padded=*/true)));
}

// Where the values come from, by what stands as pelmora.val: nothing (the template's), the
// record alone (a factory text takes the game's stock, every other value is the player's),
// the record and less than the extension (the template's later values), the whole
// extension (every byte as it is), more (the first 295 bytes).
TEST_F(LaterFolderTest, ValuesComeFromTheFileByItsSize) {
  // A loose template with values of its own, so that template and stock differ.
  std::string loose = Redefined(Atomic("USER.CON"), "FREEZETHROWER_WEAPON_STRENGTH", "99");
  loose = Redefined(loose, "BOSS4STRENGTH", "7000");
  MakeGame(loose);
  ValueTable template_values = testing_support::AtomicStock(/*padded=*/true);
  template_values.weaponPower.freezer.Assign("99  ");
  template_values.later.episode4Boss.Assign("7000 ");
  ASSERT_EQ(Extended(later_->user_con.values()), Extended(template_values));

  const std::string factory = Bytes(EncodeRecord(FactoryTable()));
  const std::string player = Bytes(ArbitraryRecord(21));
  const std::string extended = Bytes(ArbitraryBytes<values::kExtendedRecordSize>(22));
  ValueTable factory_as_stock = testing_support::AtomicStock(/*padded=*/true);  // freezer 20 from the GRP, not 99
  factory_as_stock.later = template_values.later;
  ValueTable player_with_template = DecodeRecord(ArbitraryRecord(21));
  player_with_template.later = template_values.later;
  ValueTable factory_with_template = FactoryTable();
  factory_with_template.later = template_values.later;
  const struct {
    const char* what;
    std::optional<std::string> file;
    std::string loaded;  // the extended record of the table loaded
  } cases[] = {
      {"no values file", std::nullopt, Extended(template_values)},
      {"the factory record alone", factory, Extended(factory_as_stock)},
      {"a player's record alone", player, Extended(player_with_template)},
      {"the factory record and 1 byte", factory + "x", Extended(factory_with_template)},
      {"a player's record and 12 bytes", player + std::string(12, '\x7F'),
       Extended(player_with_template)},
      {"a player's record and 23 bytes", player + std::string(23, '\xFF'),
       Extended(player_with_template)},
      {"the whole extension", extended, extended},
      {"the whole extension and 5 bytes", extended + "12345", extended},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder_ / "pelmora.val");
    if (c.file) WriteAll(folder_ / "pelmora.val", *c.file);
    EXPECT_EQ(Extended(Loaded()), c.loaded);
    // Loading writes nothing.
    std::set<std::string> names = {"DUKE3D.GRP", "USER.CON"};
    if (c.file) {
      names.insert("pelmora.val");
      EXPECT_EQ(ReadAll(folder_ / "pelmora.val"), *c.file);
    }
    EXPECT_EQ(folder_.Names(), names);
  }
}

TEST_F(LaterFolderTest, AValuesFileShorterThanTheRecordEndsTheProgram) {
  MakeGame();
  for (const size_t size : {0, 1, 270}) {
    SCOPED_TRACE(size);
    const std::string file = Bytes(EncodeRecord(FactoryTable())).substr(0, size);
    WriteAll(folder_ / "pelmora.val", file);
    ValueTable table;
    EXPECT_EQ(Ending([&] { LoadValues(table, Here(), Later()); }).exit_code, 100);
    EXPECT_EQ(ReadAll(folder_ / "pelmora.val"), file);
  }
}

// The factory file copied into the folder and saved without changes writes the game's own
// USER.CON unchanged (freezer 20, not the factory text's 16), and the extended record.
TEST_F(LaterFolderTest, TheFactoryFileSavedUnchangedWritesTheGamesUserCon) {
  MakeGame();
  WriteAll(folder_ / "pelmora.val", Bytes(EncodeRecord(FactoryTable())));
  const ValueTable table = Loaded();
  SaveAll(table, Here(), Later());

  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"DUKE3D.GRP", "pelmora.val", "user.con"}));
  EXPECT_TRUE(ReadAll(folder_ / "user.con") == Atomic("USER.CON"));
  const std::string saved = ReadAll(folder_ / "pelmora.val");
  EXPECT_EQ(saved, Extended(testing_support::AtomicStock(/*padded=*/true)));
  // Read back, the file gives the same values, and a second save the same bytes.
  EXPECT_EQ(Extended(Loaded()), saved);
  SaveAll(Loaded(), Here(), Later());
  EXPECT_EQ(ReadAll(folder_ / "pelmora.val"), saved);
  EXPECT_TRUE(ReadAll(folder_ / "user.con") == Atomic("USER.CON"));
}

// A save writes the template with only the changed values replaced, under the name that
// stands in the folder (the loose USER.CON here), then the extended record; the GRP stays.
TEST_F(LaterFolderTest, ASaveChangesOnlyTheChangedValuesOfTheTemplate) {
  const std::string loose = Redefined(Atomic("USER.CON"), "FREEZETHROWER_WEAPON_STRENGTH", "99");
  MakeGame(loose);
  const std::string grp = ReadAll(folder_ / "DUKE3D.GRP");
  ValueTable table = Loaded();
  table.player.atomicHealth.Assign("150");
  table.later.episode4Boss.Assign("9000");
  SaveAll(table, Here(), Later());

  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"DUKE3D.GRP", "USER.CON", "pelmora.val"}));
  const std::string expected =
      Redefined(Redefined(loose, "MAXPLAYERATOMICHEALTH", "150"), "BOSS4STRENGTH", "9000");
  EXPECT_TRUE(ReadAll(folder_ / "USER.CON") == expected);
  EXPECT_EQ(ReadAll(folder_ / "pelmora.val"), Extended(table));
  EXPECT_TRUE(ReadAll(folder_ / "DUKE3D.GRP") == grp);
}

// Reset Default takes the game's stock (the GRP's USER.CON, not the loose template) and
// writes the extended record at once; user.con is left alone.
TEST_F(LaterFolderTest, ResetDefaultWritesTheGamesStock) {
  const std::string loose = Redefined(Atomic("USER.CON"), "FREEZETHROWER_WEAPON_STRENGTH", "99");
  MakeGame(loose);
  WriteAll(folder_ / "pelmora.val", Bytes(ArbitraryBytes<values::kExtendedRecordSize>(23)));
  ValueTable table = Loaded();

  ResetDefaults(table, Here(), Later());

  EXPECT_EQ(Extended(table), Extended(testing_support::AtomicStock(/*padded=*/true)));
  EXPECT_EQ(ReadAll(folder_ / "pelmora.val"), Extended(testing_support::AtomicStock(/*padded=*/true)));
  EXPECT_TRUE(ReadAll(folder_ / "USER.CON") == loose);
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"DUKE3D.GRP", "USER.CON", "pelmora.val"}));
}

}  // namespace
}  // namespace editor
