// The look for a later game version: the BOSS4 search over script text, and whole folders
// made here from 1.3d's scripts and the Atomic Edition's (read from their folders at test
// time), loose and inside GRP files.

#include "scripts/game_version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "scripts/user_con.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/grp_image.h"
#include "tests/support/script_edits.h"
#include "tests/support/temp_folder.h"
#include "values/values_record.h"

namespace scripts {
namespace {

using testing_support::FaultFileSystem;
using testing_support::GrpImage;
using testing_support::LineOfDefine;
using testing_support::ReadAll;
using testing_support::Redefined;
using testing_support::TempFolder;
using testing_support::WithoutDefine;
using testing_support::WriteAll;

// Reads a 1.3d script from STOCK_CON_DIR at test time; an empty read is reported as a non-fatal
// failure, so a missing fixture cannot pass unnoticed, though the test goes on with the empty
// text.
std::string Stock(const std::string& name) {
  std::string text = ReadAll(std::string(STOCK_CON_DIR) + "/" + name);
  if (text.empty()) ADD_FAILURE() << "no " << name << " in " << STOCK_CON_DIR;
  return text;
}

// Same as Stock, for the Atomic Edition scripts under ATOMIC_CON_DIR.
std::string Atomic(const std::string& name) {
  std::string text = ReadAll(std::string(ATOMIC_CON_DIR) + "/" + name);
  if (text.empty()) ADD_FAILURE() << "no " << name << " in " << ATOMIC_CON_DIR;
  return text;
}

// Feeds the whole text in one call, the plainest use of the search.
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
  // Every case is checked three ways, in one piece, a byte at a time and split in two at each
  // position, and all must agree.
  for (const auto& c : cases) {
    EXPECT_EQ(Boss4In(c.text), c.found) << c.text;
    EXPECT_EQ(Boss4InBytesOneByOne(c.text), c.found) << c.text << " (a byte at a time)";
    const std::string_view text = c.text;
    // Splits run from 1 to size-1, so both pieces are non-empty; e.g. "// BOSS4\r\n" split at 1
    // feeds "/" then "/ BOSS4\r\n", and the line comment must still be seen.
    for (std::size_t split = 1; split < text.size(); ++split) {
      Boss4Search search;
      search.Feed(text.substr(0, split));
      search.Feed(text.substr(split));
      EXPECT_EQ(search.found(), c.found) << c.text << " (split at " << split << ")";
    }
  }
}

// The search is only useful if it separates the two versions: every Atomic script names BOSS4 and
// no 1.3d script does.
TEST(Boss4SearchTest, EveryAtomicScriptAndNo13dScriptNamesIt) {
  for (const char* name : {"USER.CON", "GAME.CON", "DEFS.CON"}) {
    EXPECT_TRUE(Boss4In(Atomic(name))) << "Atomic " << name;
    EXPECT_FALSE(Boss4In(Stock(name))) << "1.3d " << name;
  }
}

// A folder set up by `make` in the given temporary folder.
struct FolderCase {
  // Labels the case in failure messages.
  const char* what;
  // Builds the folder's contents inside a fresh temporary folder.
  std::function<void(const TempFolder&)> make;
  // The expected result: which file named BOSS4, as "NAME" for a loose script or "NAME inside GRP"
  // for a GRP entry; nullopt when no later version is found.
  std::optional<std::string> found;
};

// Writes text to a file of the given name in the folder; the name is used as given, so case tests
// can choose lower or mixed case.
void Put(const TempFolder& dir, const std::string& name, const std::string& text) {
  WriteAll(dir / name, text);
}

// The three 1.3d scripts, loose, under upper-case names.
void PutStock(const TempFolder& dir) {
  for (const char* name : {"USER.CON", "GAME.CON", "DEFS.CON"}) Put(dir, name, Stock(name));
}

// An Atomic GRP image with an art entry ahead of the scripts, so the scripts are not the first
// data in the file.
std::string AtomicGrp() {
  return GrpImage({{"TILES000.ART", std::string(3000, 'a')},
                   {"DEFS.CON", Atomic("DEFS.CON")},
                   {"GAME.CON", Atomic("GAME.CON")},
                   {"USER.CON", Atomic("USER.CON")}});
}

// Each case gets its own empty folder, and each folder also holds a values file that is no script,
// so its presence must never change the result.
void RunCases(const std::vector<FolderCase>& cases) {
  for (const FolderCase& c : cases) {
    TempFolder dir;
    Put(dir, "pelmora.val", std::string(271, 'v'));
    c.make(dir);
    // The folder is read through the real file system here; the fault-injecting one is used only
    // in the read-error test.
    EXPECT_EQ(FindLaterGameVersion(platform::Folder(dir.path())), c.found) << c.what;
  }
}

// The result names the file as it stands in the folder ("user.con", "Defs.Con"), and a GRP's entry
// counts only where no loose file of that name is there to be read.
TEST(FindLaterGameVersionTest, FoldersOfALaterVersionAreFoundByWhatTheGameReads) {
  std::vector<FolderCase> cases = {
      {"the Atomic USER.CON loose",
       [](const TempFolder& d) { Put(d, "USER.CON", Atomic("USER.CON")); }, "USER.CON"},
      {"the Atomic USER.CON under a lower-case name",
       [](const TempFolder& d) { Put(d, "user.con", Atomic("USER.CON")); }, "user.con"},
      {"the Atomic GAME.CON loose beside 1.3d's USER.CON and DEFS.CON",
       [](const TempFolder& d) {
         // Two 1.3d scripts beside one Atomic script: one later script is enough to find the later
         // version.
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
         // A loose 1.3d USER.CON shadows the GRP's USER.CON, but the GRP's GAME.CON still decides,
         // and the GRP is found under its lower-case name.
         Put(d, "USER.CON", Stock("USER.CON"));
         Put(d, "duke3d.grp", GrpImage({{"game.con", Atomic("GAME.CON")}}));
       },
       "game.con inside duke3d.grp"},
      {"a folder named USER.CON: the game reads the GRP's",
       [](const TempFolder& d) {
         // A directory named USER.CON is no loose script, so the GRP's USER.CON is the one that
         // counts.
         std::filesystem::create_directory(d / "USER.CON");
         Put(d, "DUKE3D.GRP", AtomicGrp());
       },
       "USER.CON inside DUKE3D.GRP"},
  };
  // FIFO cases run only where the platform can make FIFOs; opening one for reading would block
  // waiting for a writer, so the look must pass it over without opening it.
  if (testing_support::kHasFifos) {
    cases.push_back({"a FIFO named USER.CON, never opened: the game reads the GRP's",
                     [](const TempFolder& d) {
                       // ASSERT_TRUE in the lambda only returns from the lambda; RunCases still
                       // calls the look on the folder as it stands.
                       ASSERT_TRUE(testing_support::MakeFifo(d / "USER.CON"));
                       Put(d, "DUKE3D.GRP", AtomicGrp());
                     },
                     "USER.CON inside DUKE3D.GRP"});
  }
  // Every case here expects a later version found.
  RunCases(cases);
}

// What a 1.3d player may have: every one of these goes on as before.
TEST(FindLaterGameVersionTest, FoldersThatMustNotBeRefused) {
  // A 1.3d USER.CON as a player might edit it: one line replaced by a comment and a larger value.
  std::string hand_edited = Stock("USER.CON");
  const std::string old_line = "define MAXPLAYERHEALTH          100";
  const std::size_t at = hand_edited.find(old_line);
  // Guards the replace below: if the stock text lacked the line, find would give npos and replace
  // would throw.
  ASSERT_NE(at, std::string::npos);
  hand_edited.replace(at, old_line.size(), "// more health\r\ndefine MAXPLAYERHEALTH 250");
  // Comments that name BOSS4 must not count, whatever words follow it.
  const std::string edited_with_comment =
      "/* BOSS4 is not in this version */\r\n// nor BOSS4STRENGTH\r\n" + hand_edited;

  // The editor's own output: WriteUserCon fills user.con from the factory values, and the block
  // confines its temporary folder to this read.
  std::string editor_user_con;
  {
    TempFolder dir;
    platform::OutputFile file =
        platform::OutputFile::Create(platform::Folder(dir.path()), "user.con");
    WriteUserCon(file, values::FactoryTable());
    // Closed before reading, so ReadAll sees the whole written file.
    file.Close();
    editor_user_con = ReadAll(dir / "user.con");
    ASSERT_FALSE(editor_user_con.empty());
  }
  // One byte short of a well-formed image.
  std::string damaged = AtomicGrp();
  damaged.pop_back();
  // Only the first byte differs from a well-formed image.
  std::string wrong_signature = AtomicGrp();
  wrong_signature[0] = 'k';

  // Every case here expects nullopt: none of these folders may be taken for a later version.
  std::vector<FolderCase> cases = {
      {"no game at all", [](const TempFolder&) {}, std::nullopt},
      {"1.3d's scripts loose", PutStock, std::nullopt},
      {"1.3d's scripts loose, lower-case names",
       [](const TempFolder& d) {
         for (const char* name : {"USER.CON", "GAME.CON", "DEFS.CON"}) {
           std::string lower = name;
           // Cast to char because std::tolower returns int; the names are plain ASCII.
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
         // Loose 1.3d scripts stand in front of every script in the Atomic GRP, so nothing is
         // found.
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
  // A FIFO named GAME.CON must neither count nor block the look; the case expects nullopt and
  // RunCases must return.
  if (testing_support::kHasFifos) {
    cases.push_back({"a FIFO named GAME.CON",
                     [](const TempFolder& d) {
                       ASSERT_TRUE(testing_support::MakeFifo(d / "GAME.CON"));
                     },
                     std::nullopt});
  }
  RunCases(cases);
}

// A folder that cannot be listed gives nullopt rather than an error.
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
  // 300 small entries push the directory past one read, so a fault on the second read lands in its
  // middle.
  for (int i = 0; i < 300; ++i) entries.push_back({"TILE" + std::to_string(i) + ".ART", "a"});
  entries.push_back({"USER.CON", Atomic("USER.CON")});
  const std::string long_grp = GrpImage(entries);
  // A GRP holding only the Atomic USER.CON, used as the fallback copy in the loose-script cases.
  const std::string atomic_user_con_grp = GrpImage({{"USER.CON", Atomic("USER.CON")}});
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> make;
    Call call;  // the call that fails: its nth on a path holding path_part, with number
    int nth;
    const char* path_part;
    int number;
    // Expected with the plain file system.
    std::optional<std::string> found;  // without the fault
    // Expected once the fault is injected.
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
    // The control: the same folder through the real file system gives the unfaulted result.
    EXPECT_EQ(FindLaterGameVersion(platform::Folder(dir.path())), c.found);
    FaultFileSystem faults;
    // Fails the nth call of this kind on a path containing path_part, with the given DOS number.
    faults.FailCall(c.call, c.nth, c.number, false, c.path_part);
    EXPECT_EQ(FindLaterGameVersion(platform::Folder(dir.path(), faults)), c.found_with_fault);
    // Proves the fault was reached, so a case cannot pass because the faulted call was never made.
    EXPECT_GE(faults.Calls(c.call), c.nth);
  }
}


// ---- What the look keeps of a later version's folder, and what the editor is served

// The Atomic GRP with its USER.CON entry replaced by `user_con`.
std::string AtomicGrpWith(const std::string& user_con) {
  // Keeps the Atomic GRP's layout so only the USER.CON entry's text changes between cases.
  return GrpImage({{"TILES000.ART", std::string(3000, 'a')},
                   {"DEFS.CON", Atomic("DEFS.CON")},
                   {"GAME.CON", Atomic("GAME.CON")},
                   {"USER.CON", user_con}});
}

// Names in directory order; callers sort them before comparing.
std::vector<std::string> NamesIn(const GrpFile& grp) {
  std::vector<std::string> names;
  for (const GrpEntry& entry : grp.entries()) names.push_back(entry.name);
  return names;
}

// The loose later USER.CON is kept under its name as it stands; a loose 1.3d USER.CON is
// not (the template is then the GRP's), though the game reads it. Only the three scripts'
// entries of the GRP are kept.
TEST(LookAtGameFolderTest, KeepsTheLooseLaterUserConAndTheGrpsScripts) {
  // Sorted, to match the sorted names taken from the kept GRP.
  const std::vector<std::string> three = {"DEFS.CON", "GAME.CON", "USER.CON"};
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> make;
    std::string found;
    std::string grp_name;  // "" when no GRP could be read
    std::vector<std::string> grp_entries;
    std::string loose_name;  // "" when no loose USER.CON is kept
    std::string loose_text;
  } cases[] = {
      {"a loose later user.con beside the Atomic GRP",
       [](const TempFolder& d) {
         // Changing one define makes the loose text differ from the GRP's copy, so the test can
         // tell which one was kept.
         Put(d, "user.con", Redefined(Atomic("USER.CON"), "FREEZETHROWER_WEAPON_STRENGTH", "99"));
         Put(d, "DUKE3D.GRP", AtomicGrp());
       },
       "user.con", "DUKE3D.GRP", three, "user.con",
       Redefined(Atomic("USER.CON"), "FREEZETHROWER_WEAPON_STRENGTH", "99")},
      {"the Atomic GRP alone",
       [](const TempFolder& d) { Put(d, "DUKE3D.GRP", AtomicGrp()); },
       "USER.CON inside DUKE3D.GRP", "DUKE3D.GRP", three, "", ""},
      {"a loose 1.3d USER.CON beside the Atomic GRP",
       [](const TempFolder& d) {
         Put(d, "USER.CON", Stock("USER.CON"));
         Put(d, "Duke3D.grp", AtomicGrp());
       },
       "GAME.CON inside Duke3D.grp", "Duke3D.grp", three, "", ""},
      {"the three Atomic scripts loose, no GRP",
       [](const TempFolder& d) {
         for (const char* name : {"USER.CON", "GAME.CON", "DEFS.CON"}) Put(d, name, Atomic(name));
       },
       "USER.CON", "", {}, "USER.CON", Atomic("USER.CON")},
      {"the Atomic GAME.CON loose, a GRP without scripts",
       [](const TempFolder& d) {
         Put(d, "GAME.CON", Atomic("GAME.CON"));
         Put(d, "DUKE3D.GRP", GrpImage({{"TILES000.ART", "art"}}));
       },
       "GAME.CON", "DUKE3D.GRP", {}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    c.make(dir);
    // Each folder here holds a later version, so the look must return a value in every case.
    const std::optional<LaterGameFolder> game = LookAtGameFolder(platform::Folder(dir.path()));
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(game->found, c.found);
    EXPECT_EQ(game->grp_name, c.grp_name);
    // A GRP is kept exactly when its name is recorded; in the last case it is kept though it holds
    // no scripts, so its entry list is empty.
    EXPECT_EQ(game->grp.has_value(), !c.grp_name.empty());
    if (game->grp) {
      std::vector<std::string> names = NamesIn(*game->grp);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, c.grp_entries);
    }
    EXPECT_EQ(game->loose_user_con_name, c.loose_name);
    // Likewise the loose USER.CON's text is kept exactly when its name is.
    EXPECT_EQ(game->loose_user_con.has_value(), !c.loose_name.empty());
    if (game->loose_user_con) {
      // EXPECT_TRUE with == reports a mismatch without printing both whole script texts.
      EXPECT_TRUE(*game->loose_user_con == c.loose_text);
    }
  }
}

// A loose script larger than any game script is passed over as a damaged one is, so that
// the GRP's copy decides; one of exactly the limit is read (and judged alone). The files are
// sparse: their size costs nothing to make and nothing is read of it.
TEST(LookAtGameFolderTest, ALooseScriptOverTheLimitIsPassedOverForTheGrpsCopy) {
  // Differs from the GRP's USER.CON, so the kept copy can be told apart.
  const std::string loose = Redefined(Atomic("USER.CON"), "FREEZETHROWER_WEAPON_STRENGTH", "99");
  const struct {
    const char* what;
    std::uint64_t size;
    std::string found;
    bool loose_kept;
  } cases[] = {
      {"one byte over the limit", kMaxScriptBytes + 1, "USER.CON inside DUKE3D.GRP", false},
      {"4 GiB", std::uint64_t{4} << 30, "USER.CON inside DUKE3D.GRP", false},
      {"exactly the limit", kMaxScriptBytes, "USER.CON", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    Put(dir, "USER.CON", loose);
    // resize_file grows the file with zero bytes (or cuts it), so only its size differs between
    // cases; 4 GiB is past any 32-bit size.
    std::filesystem::resize_file(dir / "USER.CON", c.size);
    Put(dir, "DUKE3D.GRP", AtomicGrp());
    const std::optional<LaterGameFolder> game = LookAtGameFolder(platform::Folder(dir.path()));
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(game->found, c.found);
    EXPECT_EQ(game->loose_user_con.has_value(), c.loose_kept);
    // The result is either the served template or a refusal text.
    const auto served = ServeLaterUserCon(*game);
    if (c.loose_kept) {
      // Read whole, its NULs make it no template.
      ASSERT_TRUE(std::holds_alternative<std::string>(served));
      // Checked as a prefix only (find gives 0), so the line number of the first NUL is not
      // pinned.
      EXPECT_EQ(std::get<std::string>(served).find("cannot edit the game's values here: "
                                                   "USER.CON: not text (a NUL byte on line "),
                0u)
          << std::get<std::string>(served);
    } else {
      ASSERT_TRUE(std::holds_alternative<LaterUserCon>(served));
      // Over the limit the loose file is passed over, and the GRP's USER.CON is served as the
      // template.
      EXPECT_TRUE(std::get<LaterUserCon>(served).user_con.text() == Atomic("USER.CON"));
    }
  }
}

// The template is the loose later USER.CON where there is one, else the GRP's; the stock is
// the GRP's USER.CON whenever it can be read as one, else the template's own values.
TEST(ServeLaterUserConTest, TheTemplateTheStockAndTheLabel) {
  // Values are compared by Text(), which carries trailing spaces, e.g. 20 as "20  " and 6000 as
  // "6000 ".
  const std::string atomic = Atomic("USER.CON");
  const std::string freezer_99 = Redefined(atomic, "FREEZETHROWER_WEAPON_STRENGTH", "99");
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> make;
    std::string template_text;
    std::string template_freezer;
    std::string stock_freezer;
    std::string label;
  } cases[] = {
      {"the GRP alone", [](const TempFolder& d) { Put(d, "DUKE3D.GRP", AtomicGrp()); }, atomic,
       "20  ", "20  ", "Atomic Edition scripts (DUKE3D.GRP)"},
      {"the GRP under a lower-case name",
       [](const TempFolder& d) { Put(d, "duke3d.grp", AtomicGrp()); }, atomic, "20  ", "20  ",
       "Atomic Edition scripts (duke3d.grp)"},
      {"a loose template with freezer 99 keeps the GRP's stock",
       [&](const TempFolder& d) {
         // The label names where the template came from, under the file's name as it stands.
         Put(d, "user.con", freezer_99);
         Put(d, "DUKE3D.GRP", AtomicGrp());
       },
       freezer_99, "99  ", "20  ", "Atomic Edition scripts (user.con)"},
      {"a loose 1.3d USER.CON: the GRP's is the template",
       [](const TempFolder& d) {
         Put(d, "USER.CON", Stock("USER.CON"));
         Put(d, "DUKE3D.GRP", AtomicGrp());
       },
       atomic, "20  ", "20  ", "Atomic Edition scripts (DUKE3D.GRP)"},
      {"a loose template, no GRP: the template is the stock",
       [&](const TempFolder& d) { Put(d, "USER.CON", freezer_99); }, freezer_99, "99  ", "99  ",
       "Atomic Edition scripts (USER.CON)"},
      {"a loose template, the GRP's USER.CON no template: the template is the stock",
       [&](const TempFolder& d) {
         // The GRP's USER.CON lacks a define, so it cannot serve as the stock and the template's
         // own values become the stock ("99  ").
         Put(d, "USER.CON", freezer_99);
         Put(d, "DUKE3D.GRP",
             AtomicGrpWith(WithoutDefine(atomic, "FREEZETHROWER_WEAPON_STRENGTH")));
       },
       freezer_99, "99  ", "99  ", "Atomic Edition scripts (USER.CON)"},
      {"a loose template, the GRP's USER.CON 1.3d's: the template is the stock",
       [&](const TempFolder& d) {
         Put(d, "USER.CON", freezer_99);
         // The GRP's USER.CON is 1.3d's, so again the template is its own stock.
         Put(d, "DUKE3D.GRP", AtomicGrpWith(Stock("USER.CON")));
       },
       freezer_99, "99  ", "99  ", "Atomic Edition scripts (USER.CON)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    c.make(dir);
    const std::optional<LaterGameFolder> game = LookAtGameFolder(platform::Folder(dir.path()));
    ASSERT_TRUE(game.has_value());
    auto served = ServeLaterUserCon(*game);
    // The streamed get only runs if the assertion fails, when the variant holds the refusal
    // string, so it cannot throw.
    ASSERT_TRUE(std::holds_alternative<LaterUserCon>(served)) << std::get<std::string>(served);
    const LaterUserCon& later = std::get<LaterUserCon>(served);
    EXPECT_TRUE(later.user_con.text() == c.template_text);
    EXPECT_EQ(later.user_con.values().weaponPower.freezer.Text(), c.template_freezer);
    EXPECT_EQ(later.stock.weaponPower.freezer.Text(), c.stock_freezer);
    EXPECT_EQ(later.label, c.label);
    // Every other stock value is the game's own, later values included.
    EXPECT_EQ(later.stock.blastRadius.shrinker.Text(), "680  ");
    EXPECT_EQ(later.stock.player.medkitAmount.Text(), "100");
    EXPECT_EQ(later.stock.later.episode4Boss.Text(), "6000 ");
  }
}

// Each refusal names the file as it stands or as "NAME inside GRP", then the define, its line and
// what is wrong with it.
TEST(ServeLaterUserConTest, EachRefusalNamesWhatIsWrong) {
  const std::string atomic = Atomic("USER.CON");
  // The appended define comes after the whole Atomic text, so LineOfDefine started at
  // atomic.size() finds the second definition.
  const std::string twice = atomic + "define BOSS4STRENGTH 7000\n";
  const std::string too_wide = Redefined(atomic, "BOSS4STRENGTH", "123456");
  const std::string unknown_name = Redefined(atomic, "FIRSTAID_AMOUNT", "NOSUCHNAME");
  // The first %s takes the file that named BOSS4, the second the GRP's name.
  const std::string no_later_user_con =
      "this folder holds a later version of the game than 1.3d (%s names BOSS4), but no "
      "USER.CON of that version: neither a loose one nor one inside %s";
  // Fills the two placeholders in order; replace returns the string itself, which is then copied
  // out.
  auto no_user_con = [&](const std::string& found, const std::string& grp) {
    std::string text = no_later_user_con;
    text.replace(text.find("%s"), 2, found);
    return text.replace(text.find("%s"), 2, grp);
  };
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> make;
    std::string reason;
  } cases[] = {
      {"the Atomic GAME.CON loose, no USER.CON, no GRP",
       [](const TempFolder& d) { Put(d, "game.con", Atomic("GAME.CON")); },
       no_user_con("game.con", "DUKE3D.GRP")},
      {"1.3d's USER.CON loose and in the GRP, the GRP's GAME.CON Atomic",
       [](const TempFolder& d) {
         Put(d, "USER.CON", Stock("USER.CON"));
         // Both USER.CON copies are 1.3d's, so the later version is known only from the GRP's
         // GAME.CON, and no later USER.CON exists.
         Put(d, "duke3d.grp", AtomicGrpWith(Stock("USER.CON")));
       },
       no_user_con("GAME.CON inside duke3d.grp", "duke3d.grp")},
      {"a loose template without a define",
       [&](const TempFolder& d) {
         Put(d, "USER.CON", WithoutDefine(atomic, "FREEZETHROWER_WEAPON_STRENGTH"));
         Put(d, "DUKE3D.GRP", AtomicGrp());
       },
       "cannot edit the game's values here: USER.CON: define FREEZETHROWER_WEAPON_STRENGTH is "
       "missing"},
      {"the GRP's template defining one twice",
       [&](const TempFolder& d) { Put(d, "DUKE3D.GRP", AtomicGrpWith(twice)); },
       "cannot edit the game's values here: USER.CON inside DUKE3D.GRP: define BOSS4STRENGTH is "
       "defined twice (lines " + std::to_string(LineOfDefine(twice, "BOSS4STRENGTH")) + " and " +
           std::to_string(LineOfDefine(twice, "BOSS4STRENGTH", atomic.size())) + ")"},
      {"the GRP's template with a value too wide",
       [&](const TempFolder& d) { Put(d, "DUKE3D.GRP", AtomicGrpWith(too_wide)); },
       "cannot edit the game's values here: USER.CON inside DUKE3D.GRP: define BOSS4STRENGTH is "
       "123456 (line " + std::to_string(LineOfDefine(too_wide, "BOSS4STRENGTH")) +
           "), wider than its field of 5 digits"},
      {"a loose template naming no known define",
       [&](const TempFolder& d) { Put(d, "User.Con", unknown_name); },
       "cannot edit the game's values here: User.Con: define FIRSTAID_AMOUNT is NOSUCHNAME "
       "(line " + std::to_string(LineOfDefine(unknown_name, "FIRSTAID_AMOUNT")) +
           "), neither a decimal number nor the name of a number defined before it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    c.make(dir);
    const std::optional<LaterGameFolder> game = LookAtGameFolder(platform::Folder(dir.path()));
    ASSERT_TRUE(game.has_value());
    auto served = ServeLaterUserCon(*game);
    ASSERT_TRUE(std::holds_alternative<std::string>(served));
    EXPECT_EQ(std::get<std::string>(served), c.reason);
  }
  // A refusal is two lines, each led by the program name, the second saying that nothing was
  // changed.
  EXPECT_EQ(FolderRefusal("pelmora", "the reason"),
            "pelmora: the reason\npelmora: nothing was changed.\n");
}

// The GRP's scripts are read when asked, each up to the limit: an entry larger, one the
// GRP lacks, or one whose read fails gives nothing (and a template refused as absent).
TEST(ReadGrpScriptTest, TheEntryWholeOrNothing) {
  using Call = FaultFileSystem::Call;
  // The define line is 23 bytes, so the text is exactly kMaxScriptBytes long and must be read
  // whole.
  const std::string at_limit = "define BOSS4STRENGTH 1\n" + std::string(kMaxScriptBytes - 23, ' ');
  TempFolder dir;
  Put(dir, "DUKE3D.GRP",
      GrpImage({{"GAME.CON", Atomic("GAME.CON")},
                {"DEFS.CON", at_limit},
                {"USER.CON", Atomic("USER.CON") + std::string(kMaxScriptBytes, ' ')}}));
  FaultFileSystem faults;
  const std::optional<LaterGameFolder> game =
      LookAtGameFolder(platform::Folder(dir.path(), faults));
  ASSERT_TRUE(game.has_value());
  // The USER.CON entry is over the limit and is passed over, so GAME.CON decides what is found.
  EXPECT_EQ(game->found, "GAME.CON inside DUKE3D.GRP");

  EXPECT_EQ(ReadGrpScript(*game, "GAME.CON"), Atomic("GAME.CON"));
  // The entry name is matched whatever its case: "defs.con" finds DEFS.CON.
  EXPECT_EQ(ReadGrpScript(*game, "defs.con"), at_limit);
  EXPECT_EQ(ReadGrpScript(*game, "USER.CON"), std::nullopt);  // one limit over
  EXPECT_EQ(ReadGrpScript(*game, "TABLES.DAT"), std::nullopt);

  // The faults are armed only after the look, so they hit the reads made by ReadGrpScript alone.
  faults.FailCall(Call::kRead, 2, platform::kReadFault, false, "DUKE3D.GRP");
  EXPECT_EQ(ReadGrpScript(*game, "GAME.CON"), std::nullopt);  // its second piece fails
  faults.FailCall(Call::kOpen, 1, platform::kAccessDenied, false, "DUKE3D.GRP");
  EXPECT_EQ(ReadGrpScript(*game, "GAME.CON"), std::nullopt);
  EXPECT_EQ(ReadGrpScript(*game, "GAME.CON"), Atomic("GAME.CON"));  // the faults are spent

  // Without a GRP in the look's result, no entry can be read.
  LaterGameFolder no_grp = *game;
  no_grp.grp.reset();
  EXPECT_EQ(ReadGrpScript(no_grp, "GAME.CON"), std::nullopt);
}

// A GRP that fails while the editor is served: the loose template stands on its own, and a
// folder whose only USER.CON is the GRP's is refused.
TEST(ServeLaterUserConTest, AGrpThatCannotBeReadLeavesTheTemplateItsOwnStock) {
  using Call = FaultFileSystem::Call;
  const std::string freezer_99 =
      Redefined(Atomic("USER.CON"), "FREEZETHROWER_WEAPON_STRENGTH", "99");
  for (const bool loose : {true, false}) {
    SCOPED_TRACE(loose ? "a loose template" : "the GRP's template");
    TempFolder dir;
    if (loose) Put(dir, "USER.CON", freezer_99);
    Put(dir, "DUKE3D.GRP", AtomicGrp());
    FaultFileSystem faults;
    const std::optional<LaterGameFolder> game =
        LookAtGameFolder(platform::Folder(dir.path(), faults));
    ASSERT_TRUE(game.has_value());
    // Armed after the look, so only the serving's reads of the GRP fail.
    faults.FailCall(Call::kRead, 1, platform::kReadFault, true, "DUKE3D.GRP");
    auto served = ServeLaterUserCon(*game);
    if (loose) {
      ASSERT_TRUE(std::holds_alternative<LaterUserCon>(served));
      // The GRP could not be read for a stock, so the loose template's own freezer value stands as
      // the stock.
      EXPECT_EQ(std::get<LaterUserCon>(served).stock.weaponPower.freezer.Text(), "99  ");
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(served));
      EXPECT_NE(std::get<std::string>(served).find("no USER.CON of that version"),
                std::string::npos);
    }
    // Proves the serving really tried to read the GRP and met the fault.
    EXPECT_GE(faults.Calls(Call::kRead), 1);
  }
}

}  // namespace
}  // namespace scripts
