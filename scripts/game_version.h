// Which game a folder holds, judged from what the game itself reads there: each of
// USER.CON, GAME.CON and DEFS.CON loose in the folder (any case), else its copy inside
// DUKE3D.GRP. A 1.3d folder (or one without a game) gets 1.3d's built-in scripts; a later
// version's folder gets its own: the USER.CON the editor writes from (the template), the
// game's stock values, and the GRP's three scripts that restock puts back. Everything is read
// through the folder's file system, bounded in time and memory whatever the files claim.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/files.h"
#include "scripts/grp_file.h"
#include "scripts/user_con_template.h"
#include "values/value_table.h"

namespace scripts {

// The exit code of a refused folder (the same as when no terminal is there to draw on).
inline constexpr int kRefusedFolderExitCode = 1;

// No game script comes near this size: a larger loose script is passed over as a damaged
// one is (the GRP's copy decides), and a larger GRP entry cannot serve.
inline constexpr std::size_t kMaxScriptBytes = kMaxTemplateBytes;

// The three scripts, in the order the programs handle them, and the resource file.
inline constexpr std::array<std::string_view, 3> kScriptNames = {"USER.CON", "GAME.CON",
                                                                 "DEFS.CON"};
inline constexpr std::string_view kGrpName = "DUKE3D.GRP";

// Finds BOSS4, the episode-4 boss, which no script of 1.3d names and every later version's
// does: a word that begins with "BOSS4" (case as the game's own scripts write it), outside
// `//` and `/* */` comments. Fed a script in pieces of any size, in order.
class Boss4Search {
 public:
  void Feed(std::string_view piece);
  bool found() const { return found_; }

 private:
  enum class State { kCode, kSlash, kLineComment, kBlockComment, kBlockStar };
  State state_ = State::kCode;
  bool after_word_character_ = false;
  std::size_t matched_ = 0;
  bool found_ = false;

  void FeedCode(char c);
};

// A later game version's folder: what marks it, and where its scripts are.
struct LaterGameFolder {
  // What marks the folder as a later version's, as named to the user ("user.con", "GAME.CON
  // inside DUKE3D.GRP").
  std::string found;
  // The GRP as it stands in the folder, when one could be read; its entries are the three
  // scripts it holds (any of them may be missing).
  std::string grp_name;
  std::optional<GrpFile> grp;
  // The loose USER.CON the game reads, when it is a later version's: its name as it stands
  // and its text.
  std::string loose_user_con_name;
  std::optional<std::string> loose_user_con;
};

// Which game `folder` holds: std::nullopt for 1.3d or a folder without a game, else a later
// version's. A script that stands loose as a regular file that can be read, and is no
// larger than kMaxScriptBytes, is judged alone; any other (missing, unreadable, a folder, a
// FIFO or device, which is never opened, or too large) is judged by its copy in the GRP. A
// script that names BOSS4 outside comments marks a later version; a file that cannot be
// read or a damaged GRP marks nothing.
std::optional<LaterGameFolder> LookAtGameFolder(const platform::Folder& folder);

// What marks `folder` as a later version's (LookAtGameFolder's `found`), or std::nullopt.
std::optional<std::string> FindLaterGameVersion(const platform::Folder& folder);

// The text of the GRP's entry `name` (one of kScriptNames); std::nullopt when the GRP lacks
// it, it is larger than kMaxScriptBytes, or it cannot be read.
std::optional<std::string> ReadGrpScript(const LaterGameFolder& game, std::string_view name);

// What the editor needs of a later version's folder.
struct LaterUserCon {
  // The USER.CON the game reads now if it is a later version's, else the GRP's.
  UserConTemplate user_con;
  // The values of the GRP's USER.CON (else the template's): the game's own stock.
  values::ValueTable stock;
  // Which scripts are edited: "Atomic Edition scripts (DUKE3D.GRP)", or with the loose
  // file's name where that is the template.
  std::string label;
};

// The template and the stock of `game`, or why it cannot be served: one line naming what
// is wrong (no later version's USER.CON, neither loose nor in the GRP; the template's define
// and its fault), without a line end.
std::variant<LaterUserCon, std::string> ServeLaterUserCon(const LaterGameFolder& game);

// The message of a program refusing a folder: "<program>: <reason>", then a line saying
// that nothing was changed; each line ends in a line end.
std::string FolderRefusal(std::string_view program, std::string_view reason);

}  // namespace scripts
