#include "scripts/game_version.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/paths.h"
#include "scripts/grp_file.h"

namespace scripts {
namespace {

constexpr std::string_view kMarker = "BOSS4";

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A loose script as the look meets it.
struct LooseScript {
  // There as a regular file that can be opened, no larger than any game script: the game
  // reads it, and the GRP's copy does not count.
  bool stands = false;
  // Its text, when it could be read to its end (a read error leaves a damaged file that
  // marks nothing).
  std::optional<std::string> text;
};

LooseScript ReadLooseScript(platform::FileSystem& fs, const std::string& path) {
  std::optional<platform::FileReader> in = platform::FileReader::Open(fs, path);
  if (!in || in->size() > kMaxScriptBytes) return {};
  std::string text;
  text.reserve(static_cast<std::size_t>(in->size()));
  for (;;) {
    const std::optional<std::string_view> piece = in->Next();
    if (!piece) return {true, std::nullopt};
    if (piece->empty()) return {true, std::move(text)};
    // Grown since it was opened: no game script is this large.
    if (text.size() + piece->size() > kMaxScriptBytes) return {true, std::nullopt};
    text.append(*piece);
  }
}

bool NamesBoss4(std::string_view text) {
  Boss4Search search;
  search.Feed(text);
  return search.found();
}

}  // namespace

void Boss4Search::Feed(std::string_view piece) {
  std::size_t at = 0;
  // Where the next '/' and the next marker's first letter stand at or after `at` (npos:
  // none in the piece), each looked for again only once `at` has passed it, so that code
  // with many of one and none of the other is still read through once.
  std::size_t next_slash = piece.find('/');
  std::size_t next_letter = piece.find(kMarker[0]);
  while (at < piece.size() && !found_) {
    // Runs that cannot change the answer are passed over at memchr's speed: a comment's
    // text up to its end, and code up to the next byte that may start a comment or the
    // marker (a 1.3d script is read through in a fraction of the time byte by byte takes).
    if (state_ == State::kLineComment || state_ == State::kBlockComment) {
      const std::size_t end = piece.find(state_ == State::kLineComment ? '\n' : '*', at);
      if (end == std::string_view::npos) return;
      at = end;
    } else if (state_ == State::kCode && matched_ == 0) {
      if (next_slash != std::string_view::npos && next_slash < at) next_slash = piece.find('/', at);
      if (next_letter != std::string_view::npos && next_letter < at) {
        next_letter = piece.find(kMarker[0], at);
      }
      const std::size_t end = std::min({next_slash, next_letter, piece.size()});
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

std::optional<LaterGameFolder> LookAtGameFolder(const platform::Folder& folder) {
  platform::FileSystem& fs = folder.fs();
  LaterGameFolder game;
  bool grp_looked_for = false;
  auto look_for_grp = [&] {
    if (grp_looked_for) return;
    grp_looked_for = true;
    if (const std::optional<std::string> found = folder.FindName(kGrpName)) {
      game.grp = GrpFile::Open(fs, platform::JoinPath(folder.path(), *found), kScriptNames);
      if (game.grp) game.grp_name = *found;
    }
  };
  bool later = false;
  auto mark = [&](std::string what) {
    game.found = std::move(what);
    later = true;
  };
  for (const std::string_view name : kScriptNames) {
    // The first mark decides: the scripts after it can change nothing kept here.
    if (later) break;
    if (const std::optional<std::string> loose = folder.FindName(name)) {
      LooseScript script = ReadLooseScript(fs, platform::JoinPath(folder.path(), *loose));
      if (script.stands) {
        if (script.text && NamesBoss4(*script.text)) {
          mark(*loose);
          if (name == kScriptNames[0]) {
            game.loose_user_con_name = *loose;
            game.loose_user_con = std::move(script.text);
          }
        }
        continue;
      }
    }
    look_for_grp();
    const GrpEntry* entry = game.grp ? game.grp->Find(name) : nullptr;
    if (entry == nullptr || entry->size > kMaxScriptBytes) continue;
    Boss4Search search;
    const bool read = game.grp->ReadEntry(*entry, [&search](std::string_view piece) {
      search.Feed(piece);
      return !search.found();
    });
    if (read && search.found()) mark(entry->name + " inside " + game.grp_name);
  }
  if (!later) return std::nullopt;
  // Where every script stands loose, the GRP still holds the game's stock.
  look_for_grp();
  return game;
}

std::optional<std::string> ReadGrpScript(const LaterGameFolder& game, std::string_view name) {
  const GrpEntry* entry = game.grp ? game.grp->Find(name) : nullptr;
  if (entry == nullptr || entry->size > kMaxScriptBytes) return std::nullopt;
  std::string text;
  text.reserve(entry->size);
  if (!game.grp->ReadEntry(*entry, [&text](std::string_view piece) {
        text.append(piece);
        return true;
      })) {
    return std::nullopt;
  }
  return text;
}

std::variant<LaterUserCon, std::string> ServeLaterUserCon(const LaterGameFolder& game) {
  const std::string grp_name = game.grp ? game.grp_name : std::string(kGrpName);
  std::optional<std::string> grp_user_con = ReadGrpScript(game, kScriptNames[0]);
  if (grp_user_con && !NamesBoss4(*grp_user_con)) grp_user_con.reset();
  // The template: the game's loose USER.CON where it is a later version's, else the GRP's.
  const std::string* text = nullptr;
  std::string file, where;
  if (game.loose_user_con) {
    text = &*game.loose_user_con;
    file = where = game.loose_user_con_name;
  } else if (grp_user_con) {
    text = &*grp_user_con;
    file = "USER.CON inside " + grp_name;
    where = grp_name;
  } else {
    return "this folder holds a later version of the game than 1.3d (" + game.found +
           " names BOSS4), but no USER.CON of that version: neither a loose one nor one "
           "inside " + grp_name;
  }
  std::variant<UserConTemplate, TemplateRefusal> read = UserConTemplate::Read(*text);
  if (const TemplateRefusal* refusal = std::get_if<TemplateRefusal>(&read)) {
    return "cannot edit the game's values here: " + refusal->Message(file);
  }
  LaterUserCon served{std::get<UserConTemplate>(std::move(read)), {}, {}};
  served.stock = served.user_con.values();
  if (grp_user_con && text != &*grp_user_con) {
    std::variant<UserConTemplate, TemplateRefusal> stock = UserConTemplate::Read(*grp_user_con);
    if (const UserConTemplate* own = std::get_if<UserConTemplate>(&stock)) {
      served.stock = own->values();
    }
  }
  served.label = "Atomic Edition scripts (" + where + ")";
  return served;
}

std::string FolderRefusal(std::string_view program, std::string_view reason) {
  const std::string name(program);
  return name + ": " + std::string(reason) + "\n" + name + ": nothing was changed.\n";
}

std::optional<std::string> FindLaterGameVersion(const platform::Folder& folder) {
  std::optional<LaterGameFolder> game = LookAtGameFolder(folder);
  if (!game) return std::nullopt;
  return std::move(game->found);
}

}  // namespace scripts
