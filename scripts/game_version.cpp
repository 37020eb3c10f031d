#include "scripts/game_version.h"

#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <system_error>
#include <vector>

#include "scripts/grp_file.h"

namespace scripts {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = "BOSS4";
constexpr std::array<std::string_view, 3> kScriptNames = {"USER.CON", "GAME.CON", "DEFS.CON"};
constexpr std::string_view kGrpName = "DUKE3D.GRP";
constexpr std::size_t kPieceBytes = 4096;

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A file's name as UTF-8 bytes (on Windows, path::string() would throw on a name that the
// local code page cannot hold; the names looked for are plain ASCII).
std::string NameOf(const fs::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

// The file `name` means in `folder`, found as the saves find it: that very name, else the
// one that differs only in case (the first in sorted order of several).
std::optional<fs::path> FindByName(const fs::path& folder, std::string_view name) {
  std::error_code error;
  fs::path exact = folder / fs::path(name);
  if (fs::exists(fs::symlink_status(exact, error))) return exact;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string entry = NameOf(it->path());
    if (SameNameIgnoringCase(entry, name)) matches.push_back(std::move(entry));
  }
  if (matches.empty()) return std::nullopt;
  return folder / *std::min_element(matches.begin(), matches.end());
}

// Whether the loose script at `path` names BOSS4; std::nullopt when it does not stand
// there as a regular file that can be read (then the game reads the GRP's copy).
std::optional<bool> LooseScriptNamesBoss4(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Boss4Search search;
  std::array<char, kPieceBytes> buffer;
  while (!search.found() && in) {
    in.read(buffer.data(), buffer.size());
    search.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  if (in.bad()) return false;  // read as far as it could be: no sign of a later version
  return search.found();
}

std::optional<std::string> Look(const fs::path& folder) {
  bool grp_looked_for = false;  // at the first script that does not stand loose
  std::optional<GrpFile> grp;
  std::string grp_name;
  for (const std::string_view name : kScriptNames) {
    const std::optional<fs::path> loose = FindByName(folder, name);
    if (loose) {
      if (const std::optional<bool> names = LooseScriptNamesBoss4(*loose)) {
        if (*names) return NameOf(*loose);
        continue;
      }
    }
    if (!grp_looked_for) {
      grp_looked_for = true;
      if (const std::optional<fs::path> path = FindByName(folder, kGrpName)) {
        grp = GrpFile::Open(*path);
        grp_name = NameOf(*path);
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

std::optional<std::string> FindLaterGameVersion(const std::filesystem::path& folder) {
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
