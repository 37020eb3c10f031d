// The look for a later game version: the BOSS4 search over script text, and whole folders
// made here from 1.3d's scripts and the Atomic Edition's (read from their folders at test
// time), loose and inside GRP files.

#include "scripts/game_version.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "scripts/user_con.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/grp_image.h"
#include "tests/support/temp_folder.h"
#include "values/values_record.h"

namespace scripts {
namespace {

using testing_support::FaultFileSystem;
using testing_support::GrpImage;
using testing_support::ReadAll;
using testing_support::TempFolder;
using testing_support::WriteAll;

std::string Stock(const std::string& name) {
  std::string text = ReadAll(std::string(STOCK_CON_DIR) + "/" + name);
  if (text.empty()) ADD_FAILURE() << "no " << name << " in " << STOCK_CON_DIR;
  return text;
}

std::string Atomic(const std::string& name) {
  std::string text = ReadAll(std::string(ATOMIC_CON_DIR) + "/" + name);
  if (text.empty()) ADD_FAILURE() << "no " << name << " in " << ATOMIC_CON_DIR;
  return text;
}

bool Boss4In(std::string_view text) {
  Boss4Search search;
  search.Feed(text);
  return search.found();
}

bool Boss4InBytesOneByOne(std::string_view text) {
  Boss4Search search;
  for (std::size_t i = 0; i < text.size(); ++i) search.Feed(text.substr(i, 1));
  return search.found();
}

TEST(Boss4SearchTest, AWordBeginningWithBoss4OutsideComments) {
  const struct {
    const char* text;
    bool found;
  } cases[] = {
      {"define BOSS4STRENGTH            6000\r\n", true},
      {"definesound BOSS4_DEADSPEECH abort01.voc", true},
      {"actor BOSS4", true},
      {"ifspritepal 0\n{\n\tspawn BOSS4STAYPUT }", true},
      {"/* a comment **/BOSS4", true},
      {"// a comment\nBOSS4", true},
      {"define X 1 / 2 BOSS4", true},
      {"action ABOSS4WALK 0 4 5 1 30", false},  // part of another word only
      {"BOSBOSS4", false},
      {"// BOSS4\r\n", false},
      {"/* BOSS4 */", false},
      {"/* unclosed\r\n BOSS4", false},
      {"define BOSS3STRENGTH 6000 boss4 Boss4", false},
      {"BOSS 4", false},
      {"a/BOSS4", true},
      {"x // y\nz\tBOSS4", true},
      {"/* a */ /* b*/BOSS4", true},
      {"/**/BOSS4", true},
      {"_BOSS4", false},
      {"9BOSS4", false},
      {"BOSS BOSS4", true},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Boss4In(c.text), c.found) << c.text;
    EXPECT_EQ(Boss4InBytesOneByOne(c.text), c.found) << c.text << " (a byte at a time)";
    const std::string_view text = c.text;
    for (std::size_t split = 1; split < text.size(); ++split) {
      Boss4Search search;
      search.Feed(text.substr(0, split));
      search.Feed(text.substr(split));
      EXPECT_EQ(search.found(), c.found) << c.text << " (split at " << split << ")";
    }
  }
}

TEST(Boss4SearchTest, EveryAtomicScriptAndNo13dScriptNamesIt) {
  for (const char* name : {"USER.CON", "GAME.CON", "DEFS.CON"}) {
    EXPECT_TRUE(Boss4In(Atomic(name))) << "Atomic " << name;
    EXPECT_FALSE(Boss4In(Stock(name))) << "1.3d " << name;
  }
}

// A folder set up by `make` in the given temporary folder.
struct FolderCase {
  const char* what;
  std::function<void(const TempFolder&)> make;
  std::optional<std::string> found;
};

void Put(const TempFolder& dir, const std::string& name, const std::string& text) {
  WriteAll(dir / name, text);
}

void PutStock(const TempFolder& dir) {
  for (const char* name : {"USER.CON", "GAME.CON", "DEFS.CON"}) Put(dir, name, Stock(name));
}

std::string AtomicGrp() {
  return GrpImage({{"TILES000.ART", std::string(3000, 'a')},
                   {"DEFS.CON", Atomic("DEFS.CON")},
                   {"GAME.CON", Atomic("GAME.CON")},
                   {"USER.CON", Atomic("USER.CON")}});
}

void RunCases(const std::vector<FolderCase>& cases) {
  for (const FolderCase& c : cases) {
    TempFolder dir;
    Put(dir, "pelmora.val", std::string(271, 'v'));
    c.make(dir);
    EXPECT_EQ(FindLaterGameVersion(platform::Folder(dir.path())), c.found) << c.what;
  }
}

TEST(FindLaterGameVersionTest, FoldersOfALaterVersionAreFoundByWhatTheGameReads) {
  std::vector<FolderCase> cases = {
      {"the Atomic USER.CON loose",
       [](const TempFolder& d) { Put(d, "USER.CON", Atomic("USER.CON")); }, "USER.CON"},
      {"the Atomic USER.CON under a lower-case name",
       [](const TempFolder& d) { Put(d, "user.con", Atomic("USER.CON")); }, "user.con"},
      {"the Atomic GAME.CON loose beside 1.3d's USER.CON and DEFS.CON",
       [](const TempFolder& d) {
         PutStock(d);
         Put(d, "GAME.CON", Atomic("GAME.CON"));
       },
       "GAME.CON"},
      {"the Atomic DEFS.CON alone",
       [](const TempFolder& d) { Put(d, "Defs.Con", Atomic("DEFS.CON")); }, "Defs.Con"},
      {"no loose script, the Atomic GRP",
       [](const TempFolder& d) { Put(d, "DUKE3D.GRP", AtomicGrp()); },
       "USER.CON inside DUKE3D.GRP"},
      {"1.3d's USER.CON loose, a lower-case GRP holding the Atomic GAME.CON",
       [](const TempFolder& d) {
         Put(d, "USER.CON", Stock("USER.CON"));
         Put(d, "duke3d.grp", GrpImage({{"game.con", Atomic("GAME.CON")}}));
       },
       "game.con inside duke3d.grp"},
      {"a folder named USER.CON: the game reads the GRP's",
       [](const TempFolder& d) {
         std::filesystem::create_directory(d / "USER.CON");
         Put(d, "DUKE3D.GRP", AtomicGrp());
       },
       "USER.CON inside DUKE3D.GRP"},
  };
  if (testing_support::kHasFifos) {
    cases.push_back({"a FIFO named USER.CON, never opened: the game reads the GRP's",
                     [](const TempFolder& d) {
                       ASSERT_TRUE(testing_support::MakeFifo(d / "USER.CON"));
                       Put(d, "DUKE3D.GRP", AtomicGrp());
                     },
                     "USER.CON inside DUKE3D.GRP"});
  }
  RunCases(cases);
}

// What a 1.3d player may have: every one of these goes on as before.
TEST(FindLaterGameVersionTest, FoldersThatMustNotBeRefused) {
  std::string hand_edited = Stock("USER.CON");
  const std::string old_line = "define MAXPLAYERHEALTH          100";
  const std::size_t at = hand_edited.find(old_line);
  ASSERT_NE(at, std::string::npos);
  hand_edited.replace(at, old_line.size(), "// more health\r\ndefine MAXPLAYERHEALTH 250");
  const std::string edited_with_comment =
      "/* BOSS4 is not in this version */\r\n// nor BOSS4STRENGTH\r\n" + hand_edited;

  std::string editor_user_con;
  {
    TempFolder dir;
    platform::OutputFile file =
        platform::OutputFile::Create(platform::Folder(dir.path()), "user.con");
    WriteUserCon(file, values::FactoryTable());
    file.Close();
    editor_user_con = ReadAll(dir / "user.con");
    ASSERT_FALSE(editor_user_con.empty());
  }
  std::string damaged = AtomicGrp();
  damaged.pop_back();
  std::string wrong_signature = AtomicGrp();
  wrong_signature[0] = 'k';

  std::vector<FolderCase> cases = {
      {"no game at all", [](const TempFolder&) {}, std::nullopt},
      {"1.3d's scripts loose", PutStock, std::nullopt},
      {"1.3d's scripts loose, lower-case names",
       [](const TempFolder& d) {
         for (const char* name : {"USER.CON", "GAME.CON", "DEFS.CON"}) {
           std::string lower = name;
           for (char& c : lower) c = static_cast<char>(std::tolower(c));
           Put(d, lower, Stock(name));
         }
       },
       std::nullopt},
      {"a GRP made with 1.3d's scripts",
       [](const TempFolder& d) {
         Put(d, "DUKE3D.GRP",
             GrpImage({{"TILES000.ART", "art"},
                       {"GAME.CON", Stock("GAME.CON")},
                       {"USER.CON", Stock("USER.CON")},
                       {"DEFS.CON", Stock("DEFS.CON")}}));
       },
       std::nullopt},
      {"the editor's own user.con",
       [&](const TempFolder& d) { Put(d, "user.con", editor_user_con); }, std::nullopt},
      {"a hand-edited 1.3d USER.CON", [&](const TempFolder& d) { Put(d, "USER.CON", hand_edited); },
       std::nullopt},
      {"a 1.3d USER.CON whose comments name BOSS4",
       [&](const TempFolder& d) { Put(d, "USER.CON", edited_with_comment); }, std::nullopt},
      {"1.3d's scripts loose in front of the Atomic GRP",
       [](const TempFolder& d) {
         PutStock(d);
         Put(d, "DUKE3D.GRP", AtomicGrp());
       },
       std::nullopt},
      {"an empty USER.CON", [](const TempFolder& d) { Put(d, "USER.CON", ""); }, std::nullopt},
      {"a folder named USER.CON",
       [](const TempFolder& d) { std::filesystem::create_directory(d / "USER.CON"); },
       std::nullopt},
      {"a damaged GRP holding the Atomic scripts",
       [&](const TempFolder& d) { Put(d, "DUKE3D.GRP", damaged); }, std::nullopt},
      {"a GRP with a wrong signature holding the Atomic scripts",
       [&](const TempFolder& d) { Put(d, "DUKE3D.GRP", wrong_signature); }, std::nullopt},
      {"a folder named DUKE3D.GRP",
       [](const TempFolder& d) { std::filesystem::create_directory(d / "DUKE3D.GRP"); },
       std::nullopt},
  };
  if (testing_support::kHasFifos) {
    cases.push_back({"a FIFO named GAME.CON",
                     [](const TempFolder& d) {
                       ASSERT_TRUE(testing_support::MakeFifo(d / "GAME.CON"));
                     },
                     std::nullopt});
  }
  RunCases(cases);
}

TEST(FindLaterGameVersionTest, AFolderThatCannotBeListedMarksNothing) {
  EXPECT_EQ(FindLaterGameVersion(platform::Folder("/nonexistent/folder")), std::nullopt);
}

// A file that fails while it is read is passed over as a damaged one is: a read error in
// the middle of the GRP's directory, or in a loose script (which is then judged alone, not
// by the GRP's copy). One that cannot be opened at all is as good as missing: the GRP's
// copy counts. Each case has its control: the same folder without the fault.
TEST(FindLaterGameVersionTest, ReadErrorsArePassedOverAsDamagedFiles) {
  using Call = FaultFileSystem::Call;
  // A directory longer than one read, the scripts' entries at its end.
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 300; ++i) entries.push_back({"TILE" + std::to_string(i) + ".ART", "a"});
  entries.push_back({"USER.CON", Atomic("USER.CON")});
  const std::string long_grp = GrpImage(entries);
  const std::string atomic_user_con_grp = GrpImage({{"USER.CON", Atomic("USER.CON")}});
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> make;
    Call call;  // the call that fails: its nth on a path holding path_part, with number
    int nth;
    const char* path_part;
    int number;
    std::optional<std::string> found;  // without the fault
    std::optional<std::string> found_with_fault;
  } cases[] = {
      {"a read error in the middle of the GRP's directory",
       [&](const TempFolder& d) { Put(d, "DUKE3D.GRP", long_grp); }, Call::kRead, 2,
       "DUKE3D.GRP", platform::kReadFault, "USER.CON inside DUKE3D.GRP", std::nullopt},
      {"a read error in a loose script",
       [&](const TempFolder& d) {
         Put(d, "USER.CON", Atomic("USER.CON"));
         Put(d, "DUKE3D.GRP", atomic_user_con_grp);
       },
       Call::kRead, 1, "USER.CON", platform::kReadFault, "USER.CON", std::nullopt},
      {"a loose script that cannot be opened",
       [&](const TempFolder& d) {
         Put(d, "USER.CON", Stock("USER.CON"));
         Put(d, "DUKE3D.GRP", atomic_user_con_grp);
       },
       Call::kOpen, 1, "USER.CON", platform::kAccessDenied, std::nullopt,
       "USER.CON inside DUKE3D.GRP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    c.make(dir);
    EXPECT_EQ(FindLaterGameVersion(platform::Folder(dir.path())), c.found);
    FaultFileSystem faults;
    faults.FailCall(c.call, c.nth, c.number, false, c.path_part);
    EXPECT_EQ(FindLaterGameVersion(platform::Folder(dir.path(), faults)), c.found_with_fault);
    EXPECT_GE(faults.Calls(c.call), c.nth);
  }
}

}  // namespace
}  // namespace scripts
