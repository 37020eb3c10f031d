// Whether the current folder holds a later version of the game than the 1.3d whose scripts
// the programs write, judged from what the game itself reads there: each of USER.CON,
// GAME.CON and DEFS.CON loose in the folder (any case), else its copy inside DUKE3D.GRP.
// Writing 1.3d's scripts beside a later version's stops that game from starting, so both
// programs look before anything else and refuse such a folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace scripts {

// The exit code of a refused folder (the same as when no terminal is there to draw on).
inline constexpr int kLaterGameVersionExitCode = 1;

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

// What marks `folder` as a later version's, as it is named to the user ("user.con",
// "GAME.CON inside DUKE3D.GRP"), or std::nullopt for a folder of 1.3d or without a game.
// A script that stands loose as a regular file that can be read is judged alone; one that
// does not (missing, unreadable, a folder, a FIFO or device, which is never opened) is
// judged by its copy in the GRP. A file that cannot be read or a damaged GRP marks nothing.
// Reads the loose scripts as a stream, the GRP's directory and the entries it needs, all
// through the folder's file system.
std::optional<std::string> FindLaterGameVersion(const platform::Folder& folder);

// The message a refusing program gives on standard error, two lines ending in a line end.
std::string LaterGameVersionRefusal(std::string_view program, std::string_view found);

}  // namespace scripts
