// The GRP directory reader on small GRP files made here: the signature, a little-endian
// count, 16-byte directory entries, then the data in directory order.

#include "scripts/grp_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/grp_image.h"
#include "tests/support/temp_folder.h"

namespace scripts {
namespace {

using platform::FileSystem;
using testing_support::FaultFileSystem;
using testing_support::GrpImage;
using testing_support::LittleEndian32;
using testing_support::TempFolder;
using testing_support::WriteAll;

std::string ReadWhole(const GrpFile& grp, const GrpEntry& entry) {
  std::string data;
  EXPECT_TRUE(grp.ReadEntry(entry, [&data](std::string_view piece) {
    data += piece;
    return true;
  }));
  return data;
}

class GrpFileTest : public ::testing::Test {
 protected:
  std::string Make(const std::string& image) {
    WriteAll(dir_ / "DUKE3D.GRP", image);
    return dir_ / "DUKE3D.GRP";
  }
  TempFolder dir_;
};

TEST_F(GrpFileTest, EntriesAreFoundByNameInAnyCaseAndReadBackExactly) {
  const std::string big(10000, 'g');  // more than one piece
  const auto grp = GrpFile::Open(FileSystem::Real(), Make(GrpImage({{"TILES000.ART", "art"},
                                                {"game.con", big},
                                                {"USER.CON", std::string("u\0\r\n", 4)},
                                                {"EMPTY", ""}})));
  ASSERT_TRUE(grp.has_value());
  ASSERT_EQ(grp->entries().size(), 4u);
  EXPECT_EQ(grp->entries()[0].name, "TILES000.ART");  // all 12 bytes, no NUL

  for (const char* name : {"GAME.CON", "game.con", "Game.Con"}) {
    const GrpEntry* entry = grp->Find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->name, "game.con");
    EXPECT_EQ(entry->offset, 16u + 4 * 16 + 3);
    EXPECT_EQ(ReadWhole(*grp, *entry), big);
  }
  EXPECT_EQ(ReadWhole(*grp, *grp->Find("user.con")), std::string("u\0\r\n", 4));
  EXPECT_EQ(ReadWhole(*grp, *grp->Find("empty")), "");
  EXPECT_EQ(grp->Find("DEFS.CON"), nullptr);
  EXPECT_EQ(grp->Find("GAME.CO"), nullptr);
}

TEST_F(GrpFileTest, ReadingStopsWhenThePieceSaysSo) {
  const auto grp =
      GrpFile::Open(FileSystem::Real(), Make(GrpImage({{"GAME.CON", std::string(20000, 'x')}})));
  ASSERT_TRUE(grp.has_value());
  std::size_t pieces = 0, bytes = 0;
  EXPECT_TRUE(grp->ReadEntry(grp->entries()[0], [&](std::string_view piece) {
    bytes += piece.size();
    return ++pieces < 2;
  }));
  EXPECT_EQ(pieces, 2u);
  EXPECT_LT(bytes, 20000u);
}

TEST_F(GrpFileTest, AnEmptyDirectoryIsAGrpWithNothingInIt) {
  const auto grp = GrpFile::Open(FileSystem::Real(), Make(GrpImage({})));
  ASSERT_TRUE(grp.has_value());
  EXPECT_EQ(grp->Find("GAME.CON"), nullptr);
}

TEST_F(GrpFileTest, DamagedFilesAreNotRecognised) {
  const std::string good = GrpImage({{"USER.CON", "abc"}, {"GAME.CON", "defgh"}});
  std::string signature = good;
  signature[3] = 's';
  const struct {
    const char* what;
    std::string image;
  } cases[] = {
      {"a wrong signature", signature},
      {"no count", good.substr(0, 14)},
      {"a directory cut short", good.substr(0, 16 + 16 + 7)},
      {"a count past the end", GrpImage({{"USER.CON", "abc"}}, 0x10000000)},
      {"the last entry running past the end", good.substr(0, good.size() - 1)},
      {"an entry larger than the file",
       GrpImage({{"USER.CON", "abc"}}).replace(28, 4, LittleEndian32(0xFFFFFFFF))},
      {"an empty file", ""},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(GrpFile::Open(FileSystem::Real(), Make(c.image)).has_value()) << c.what;
  }
  EXPECT_TRUE(GrpFile::Open(FileSystem::Real(), Make(good)).has_value());
}

TEST_F(GrpFileTest, WhatIsNotARegularFileIsNotOpened) {
  EXPECT_FALSE(GrpFile::Open(FileSystem::Real(), dir_ / "missing.grp").has_value());
  EXPECT_FALSE(GrpFile::Open(FileSystem::Real(), dir_.path()).has_value());
}

// A read that fails is a damaged file: in the middle of the directory, nothing is
// recognised; in an entry's data, that entry is not read to its end.
TEST_F(GrpFileTest, ReadErrorsAreDamage) {
  using Call = FaultFileSystem::Call;
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 300; ++i) entries.push_back({"TILE" + std::to_string(i) + ".ART", "a"});
  entries.push_back({"GAME.CON", std::string(10000, 'g')});
  const std::string path = Make(GrpImage(entries));

  FaultFileSystem directory_fails;
  directory_fails.FailCall(Call::kRead, 2, platform::kReadFault);  // the directory's second piece
  EXPECT_FALSE(GrpFile::Open(directory_fails, path).has_value());
  EXPECT_EQ(directory_fails.Calls(Call::kRead), 2);

  FaultFileSystem entry_fails;
  const auto grp = GrpFile::Open(entry_fails, path);
  ASSERT_TRUE(grp.has_value());
  entry_fails.FailCall(Call::kRead, 2, platform::kReadFault);
  std::string data;
  EXPECT_FALSE(grp->ReadEntry(*grp->Find("GAME.CON"), [&data](std::string_view piece) {
    data += piece;
    return true;
  }));
  EXPECT_EQ(data, std::string(4096, 'g'));
  FaultFileSystem seek_fails;
  const auto seek_grp = GrpFile::Open(seek_fails, path);
  ASSERT_TRUE(seek_grp.has_value());
  seek_fails.FailCall(Call::kSeek, 1, platform::kGeneralFailure);
  EXPECT_FALSE(seek_grp->ReadEntry(*seek_grp->Find("GAME.CON"), [](std::string_view) {
    return true;
  }));
}


// No game's resource file holds more than kMaxEntries entries: a directory claiming more is
// damaged even where every entry it claims would fit the file. The one of issue's size (a
// count of 134,217,727, the file 2 GiB of holes) is refused from its header alone.
TEST_F(GrpFileTest, ACountAboveTheMostAnyGameHoldsIsDamage) {
  const auto directory_of = [](std::uint64_t count) {
    // Entries of no name and no data: every one fits.
    return GrpImage({}, static_cast<std::int64_t>(count)) + std::string(count * 16, '\0');
  };
  const auto at_most = GrpFile::Open(FileSystem::Real(), Make(directory_of(GrpFile::kMaxEntries)));
  ASSERT_TRUE(at_most.has_value());
  EXPECT_EQ(at_most->entries().size(), GrpFile::kMaxEntries);
  EXPECT_FALSE(
      GrpFile::Open(FileSystem::Real(), Make(directory_of(GrpFile::kMaxEntries + 1))).has_value());

  const std::string huge = Make(GrpImage({{"USER.CON", "abc"}}, 134217727));
  std::filesystem::resize_file(huge, std::uint64_t{1} << 31);
  FaultFileSystem counted;
  EXPECT_FALSE(GrpFile::Open(counted, huge).has_value());
  EXPECT_EQ(counted.Calls(FaultFileSystem::Call::kRead), 1);
}

// With `wanted`, only those entries are kept, in any case, at the offsets the whole
// directory gives them; the entries passed over still count for the damage checks.
TEST_F(GrpFileTest, WantedNamesKeepOnlyTheirEntries) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"TILES000.ART", std::string(5000, 'a')}, {"game.con", "the game"},
      {"E1L1.MAP", "map"},                       {"USER.CON", "the user"},
      {"DEFS.CON", "the defs"}};
  const std::string image = GrpImage(entries);
  const std::string_view wanted[] = {"USER.CON", "GAME.CON"};
  const auto grp = GrpFile::Open(FileSystem::Real(), Make(image), wanted);
  ASSERT_TRUE(grp.has_value());
  ASSERT_EQ(grp->entries().size(), 2u);
  EXPECT_EQ(grp->entries()[0].name, "game.con");
  EXPECT_EQ(grp->entries()[1].name, "USER.CON");
  EXPECT_EQ(grp->entries()[1].offset, 16u + 5 * 16 + 5000 + 8 + 3);
  EXPECT_EQ(ReadWhole(*grp, *grp->Find("GAME.CON")), "the game");
  EXPECT_EQ(ReadWhole(*grp, *grp->Find("user.con")), "the user");
  EXPECT_EQ(grp->Find("DEFS.CON"), nullptr);
  EXPECT_EQ(grp->Find("TILES000.ART"), nullptr);

  // An entry not wanted that runs past the end of the file is still damage.
  std::string damaged = image;
  damaged.replace(16 + 2 * 16 + 12, 4, LittleEndian32(0x7FFFFFFF));
  EXPECT_FALSE(GrpFile::Open(FileSystem::Real(), Make(damaged), wanted).has_value());
}

}  // namespace
}  // namespace scripts
