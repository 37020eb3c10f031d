// The GRP directory reader on small GRP files made here: the signature, a little-endian
// count, 16-byte directory entries, then the data in directory order.

#include "scripts/grp_file.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace scripts
