#include "scripts/game_version.h"

#include <array>
#include <exception>

#include "platform/paths.h"
#include "scripts/grp_file.h"

namespace scripts {
namespace {

constexpr std::string_view kMarker = "BOSS4";
constexpr std::array<std::string_view, 3> kScriptNames = {"USER.CON", "GAME.CON", "DEFS.CON"};
constexpr std::string_view kGrpName = "DUKE3D.GRP";

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the loose script at `path` names BOSS4; std::nullopt when it does not stand
// there as a regular file that can be read (then the game reads the GRP's copy).
std::optional<bool> LooseScriptNamesBoss4(platform::FileSystem& fs, const std::string& path) {
  std::optional<platform::FileReader> in = platform::FileReader::Open(fs, path);
  if (!in) return std::nullopt;
  Boss4Search search;
  while (!search.found()) {
    const std::optional<std::string_view> piece = in->Next();
    if (!piece) return false;  // read as far as it could be: no sign of a later version
    if (piece->empty()) break;
    search.Feed(*piece);
  }
  return search.found();
}

std::optional<std::string> Look(const platform::Folder& folder) {
  platform::FileSystem& fs = folder.fs();
  bool grp_looked_for = false;  // at the first script that does not stand loose
  std::optional<GrpFile> grp;
  std::string grp_name;
  for (const std::string_view name : kScriptNames) {
    if (const std::optional<std::string> loose = folder.FindName(name)) {
      const std::string path = platform::JoinPath(folder.path(), *loose);
      if (const std::optional<bool> names = LooseScriptNamesBoss4(fs, path)) {
        if (*names) return *loose;
        continue;
      }
    }
    if (!grp_looked_for) {
      grp_looked_for = true;
      if (const std::optional<std::string> found = folder.FindName(kGrpName)) {
        grp = GrpFile::Open(fs, platform::JoinPath(folder.path(), *found));
        grp_name = *found;
      }
    }
    const GrpEntry* entry = grp ? grp->Find(name) : nullptr;
    if (entry == nullptr) continue;
    Boss4Search search;
    const bool read = grp->ReadEntry(*entry, [&search](std::string_view piece) {
      search.Feed(piece);
      return !search.found();
    });
    if (read && search.found()) return entry->name + " inside " + grp_name;
  }
  return std::nullopt;
}

}  // namespace

void Boss4Search::Feed(std::string_view piece) {
  std::size_t at = 0;
  while (at < piece.size() && !found_) {
    // Runs that cannot change the answer are passed over at memchr's speed: a comment's
    // text up to its end, and code up to the next byte that may start a comment or the
    // marker (a 1.3d script is read through in a fraction of the time byte by byte takes).
    if (state_ == State::kLineComment || state_ == State::kBlockComment) {
      const std::size_t end = piece.find(state_ == State::kLineComment ? '\n' : '*', at);
      if (end == std::string_view::npos) return;
      at = end;
    } else if (state_ == State::kCode && matched_ == 0) {
      std::size_t end = at;
      while (end < piece.size() && piece[end] != '/' && piece[end] != kMarker[0]) ++end;
      if (end > at) after_word_character_ = IsWordCharacter(piece[end - 1]);
      at = end;
      if (at == piece.size()) return;
    }
    const char c = piece[at++];
    switch (state_) {
      case State::kCode:
        if (c == '/') {
          state_ = State::kSlash;
        } else {
          FeedCode(c);
        }
        break;
      case State::kSlash:
        if (c == '/') {
          state_ = State::kLineComment;
        } else if (c == '*') {
          state_ = State::kBlockComment;
        } else {
          state_ = State::kCode;
          FeedCode('/');
          FeedCode(c);
        }
        break;
      case State::kLineComment:
        if (c == '\n') state_ = State::kCode;
        break;
      case State::kBlockComment:
        if (c == '*') state_ = State::kBlockStar;
        break;
      case State::kBlockStar:
        if (c == '/') {
          state_ = State::kCode;
        } else if (c != '*') {
          state_ = State::kBlockComment;
        }
        break;
    }
    // A comment ends a word as a blank does.
    if (state_ != State::kCode) {
      after_word_character_ = false;
      matched_ = 0;
    }
  }
}

void Boss4Search::FeedCode(char c) {
  if (c == kMarker[matched_] && (matched_ > 0 || !after_word_character_)) {
    found_ = ++matched_ == kMarker.size();
  } else {
    matched_ = 0;
  }
  after_word_character_ = IsWordCharacter(c);
}

std::optional<std::string> FindLaterGameVersion(const platform::Folder& folder) {
  try {
    return Look(folder);
  } catch (const std::exception&) {
    return std::nullopt;  // what cannot be looked at marks nothing
  }
}

std::string LaterGameVersionRefusal(std::string_view program, std::string_view found) {
  const std::string name(program);
  return name + ": not writing here: " + std::string(found) +
         " belongs to a later version of the game than 1.3d (it names BOSS4, the episode-4 "
         "boss).\n" +
         name +
         " writes the scripts of 1.3d, and they would stop this game from starting. "
         "Nothing was changed.\n";
}

}  // namespace scripts
