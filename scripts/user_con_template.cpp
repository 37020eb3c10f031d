// The USER.CON template: its words read as the game's script compiler reads them, its
// defines checked and resolved, and the text written back with only the editor's values
// replaced.

#include "scripts/user_con_template.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "scripts/identifier_index.h"
#include "values/values_record.h"

namespace scripts {
namespace {

using values::ValueTable;

template <auto Group, auto Member>
constexpr TemplateDefine Entry(std::string_view identifier) {
  using Text = std::remove_cvref_t<decltype(std::declval<ValueTable&>().*Group.*Member)>;
  return TemplateDefine{
      identifier, Text::kWidth,
      [](const ValueTable& table) { return (table.*Group.*Member).Text(); },
      [](ValueTable& table, std::string_view text) { (table.*Group.*Member).Assign(text); }};
}

using values::BlastRadiusValues;
using values::BoxAmmoValues;
using values::EnemyValues;
using values::LaterValues;
using values::MaxAmmoValues;
using values::PlayerValues;
using values::WeaponPowerValues;
namespace groups = values::groups;

// Blanks, control bytes and line ends part words. A NUL never gets here (such a text is
// refused first): it ends the text for the C library's span functions.
constexpr std::array<char, ' ' + 1> kSpaces = [] {
  std::array<char, ' ' + 1> spaces{};
  for (size_t c = 1; c <= ' '; ++c) spaces[c - 1] = static_cast<char>(c);
  return spaces;  // and its last, a NUL
}();
// Where a word may end: a space, or a slash that begins a comment.
constexpr std::array<char, ' ' + 2> kWordEnds = [] {
  std::array<char, ' ' + 2> ends{};
  for (size_t c = 0; c < ' '; ++c) ends[c] = kSpaces[c];
  ends[' '] = '/';
  return ends;
}();

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digits of a plain decimal number without its leading zeros ("0" stays), or "" when
// `text` is not one.
std::string_view NumberDigits(std::string_view text) {
  if (!IsDigits(text)) return {};
  const size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
  return text.substr(first);
}

// The number a stored text holds with the blanks around it dropped, as NumberDigits.
std::string_view StoredNumber(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return NumberDigits(text.substr(first, last - first + 1));
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// The statements that take the rest of their line as text (a quote, a level's title).
bool TakesRestOfLine(std::string_view keyword) {
  return keyword == "definequote" || keyword == "definevolumename" ||
         keyword == "defineskillname" || keyword == "definelevelname";
}

// The words of code in a text, in order, comments passed over. Runs of blanks and words are
// each passed over by one call of the C library's span functions, comments by a search for
// their end; line ends are counted only where a line is asked for (LineCounter).
class Words {
 public:
  // REQUIRES: `text` holds no NUL (its terminating NUL ends every span); it outlives this.
  explicit Words(const std::string& text)
      : at_(text.c_str()), end_(text.c_str() + text.size()) {}

  // A view into the text.
  std::optional<std::string_view> Next() {
    const char* at = at_;
    for (;;) {
      at += std::strspn(at, kSpaces.data());
      if (at == end_) break;
      if (CommentStartsAt(at, '/')) {
        at = LineEndFrom(at);
      } else if (CommentStartsAt(at, '*')) {
        const std::string_view rest(at + 2, static_cast<size_t>(end_ - at - 2));
        const size_t close = rest.find("*/");
        at = close == std::string_view::npos ? end_ : rest.data() + close + 2;
      } else {
        const char* const start = at;
        // A slash that begins no comment belongs to the word.
        do {
          at += std::strcspn(at + 1, kWordEnds.data()) + 1;
        } while (*at == '/' && !CommentStartsAt(at, '/') && !CommentStartsAt(at, '*'));
        at_ = at;
        return std::string_view(start, static_cast<size_t>(at - start));
      }
    }
    at_ = at;
    return std::nullopt;
  }

  // Passes over the rest of the current line, whatever it holds; its line end stays.
  void SkipLine() { at_ = LineEndFrom(at_); }

 private:
  // The first line end from `at` on, or the text's end.
  const char* LineEndFrom(const char* at) const {
    const void* line_end = std::memchr(at, '\n', static_cast<size_t>(end_ - at));
    return line_end == nullptr ? end_ : static_cast<const char*>(line_end);
  }

  // Whether "/" followed by `second` stands at `at` (the terminating NUL stands after the
  // last byte). REQUIRES: at < end_.
  static bool CommentStartsAt(const char* at, char second) {
    return at[0] == '/' && at[1] == second;
  }

  const char* at_;
  const char* end_;
};

int LineEnds(std::string_view text) {
  int count = 0;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    ++count;
  }
  return count;
}

// The line (1-based) of a place in a text, asked for places in the text's order: each line
// end is counted once.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}

  // REQUIRES: `at` is no earlier than the place last asked for.
  int LineOf(size_t at) {
    line_ += LineEnds(text_.substr(counted_, at - counted_));
    counted_ = at;
    return line_;
  }

 private:
  std::string_view text_;
  size_t counted_ = 0;
  int line_ = 1;
};

// A game's USER.CON defines about 120 names: room for them from the start.
constexpr size_t kUsualDefines = 128;

// The first define of each name, found by its name: an open-addressing table of the
// defines' numbers, kept at most half full. A text of many defines costs one hash of each
// name, where a map would also allocate a node for each.
class DefineNames {
 public:
  // Room for `expected` names before the table grows. REQUIRES: expected > 0.
  explicit DefineNames(size_t expected)
      : slot_count_(std::bit_ceil(2 * expected)),
        slots_(std::make_unique<uint32_t[]>(slot_count_)) {
    names_.reserve(expected);
  }

  // The number of the define first given `name`, or -1.
  int Find(std::string_view name) const {
    for (size_t at = Start(name);; at = (at + 1) & (slot_count_ - 1)) {
      const uint32_t slot = slots_[at];
      if (slot == kEmpty) return -1;
      if (names_[slot - 1] == name) return static_cast<int>(slot - 1);
    }
  }

  // Gives `name` the next number, from 0. REQUIRES: Find(name) is -1.
  void Add(std::string_view name) {
    names_.push_back(name);
    if (2 * names_.size() <= slot_count_) {
      Place(names_.size() - 1);
      return;
    }
    slot_count_ *= 2;
    slots_ = std::make_unique<uint32_t[]>(slot_count_);
    for (size_t define = 0; define < names_.size(); ++define) Place(define);
  }

 private:
  // A place holds a define's number plus one; a new table (zeroed) is all empty places.
  static constexpr uint32_t kEmpty = 0;

  size_t Start(std::string_view name) const {
    return std::hash<std::string_view>()(name) & (slot_count_ - 1);
  }

  void Place(size_t define) {
    size_t at = Start(names_[define]);
    while (slots_[at] != kEmpty) at = (at + 1) & (slot_count_ - 1);
    slots_[at] = static_cast<uint32_t>(define + 1);
  }

  std::vector<std::string_view> names_;  // by number
  size_t slot_count_;                    // a power of two
  std::unique_ptr<uint32_t[]> slots_;
};

// A value as a message shows it: printable ASCII only, and not too long.
std::string Shown(std::string_view text) {
  constexpr size_t kMost = 24;
  std::string shown;
  for (const char c : text.substr(0, kMost)) shown += c >= ' ' && c <= '~' ? c : '?';
  if (text.size() > kMost) shown += "...";
  return shown;
}

TemplateRefusal Refused(TemplateFault fault, std::string_view identifier = {}, int line = 0) {
  TemplateRefusal refusal;
  refusal.fault = fault;
  refusal.identifier = identifier;
  refusal.line = line;
  return refusal;
}

}  // namespace

constexpr std::array<TemplateDefine, kTemplateDefineCount> kTemplateDefines = {{
    Entry<groups::kPlayer, &PlayerValues::regularHealth>("MAXPLAYERHEALTH"),
    Entry<groups::kPlayer, &PlayerValues::atomicHealth>("MAXPLAYERATOMICHEALTH"),
    Entry<groups::kPlayer, &PlayerValues::startingArmor>("STARTARMORHEALTH"),
    Entry<groups::kMaxAmmo, &MaxAmmoValues::pistol>("MAXPISTOLAMMO"),
    Entry<groups::kMaxAmmo, &MaxAmmoValues::shotgun>("MAXSHOTGUNAMMO"),
    Entry<groups::kMaxAmmo, &MaxAmmoValues::chaingun>("MAXCHAINGUNAMMO"),
    Entry<groups::kMaxAmmo, &MaxAmmoValues::rpg>("MAXRPGAMMO"),
    Entry<groups::kMaxAmmo, &MaxAmmoValues::pipebomb>("MAXHANDBOMBAMMO"),
    Entry<groups::kMaxAmmo, &MaxAmmoValues::shrinker>("MAXSHRINKERAMMO"),
    Entry<groups::kMaxAmmo, &MaxAmmoValues::devastator>("MAXDEVISTATORAMMO"),
    Entry<groups::kMaxAmmo, &MaxAmmoValues::freezer>("MAXFREEZEAMMO"),
    Entry<groups::kMaxAmmo, &MaxAmmoValues::tripbomb>("MAXTRIPBOMBAMMO"),
    Entry<groups::kBlastRadius, &BlastRadiusValues::rpg>("RPGBLASTRADIUS"),
    Entry<groups::kBlastRadius, &BlastRadiusValues::pipebomb>("PIPEBOMBRADIUS"),
    Entry<groups::kBlastRadius, &BlastRadiusValues::shrinker>("SHRINKERBLASTRADIUS"),
    Entry<groups::kBlastRadius, &BlastRadiusValues::tripbomb>("TRIPBOMBBLASTRADIUS"),
    Entry<groups::kWeaponPower, &WeaponPowerValues::kicking>("KNEE_WEAPON_STRENGTH"),
    Entry<groups::kWeaponPower, &WeaponPowerValues::pistol>("PISTOL_WEAPON_STRENGTH"),
    Entry<groups::kWeaponPower, &WeaponPowerValues::pipebomb>("HANDBOMB_WEAPON_STRENGTH"),
    Entry<groups::kWeaponPower, &WeaponPowerValues::rpg>("RPG_WEAPON_STRENGTH"),
    Entry<groups::kWeaponPower, &WeaponPowerValues::shrinker>("SHRINKER_WEAPON_STRENGTH"),
    Entry<groups::kWeaponPower, &WeaponPowerValues::shotgun>("SHOTGUN_WEAPON_STRENGTH"),
    Entry<groups::kWeaponPower, &WeaponPowerValues::chaingun>("CHAINGUN_WEAPON_STRENGTH"),
    Entry<groups::kWeaponPower, &WeaponPowerValues::freezer>("FREEZETHROWER_WEAPON_STRENGTH"),
    Entry<groups::kWeaponPower, &WeaponPowerValues::tripbomb>("TRIPBOMB_STRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::trooper>("TROOPSTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::pigCop>("PIGCOPSTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::pigCopArmor1>("PIG_SHIELD_AMOUNT1"),
    Entry<groups::kEnemy, &EnemyValues::pigCopArmor2>("PIG_SHIELD_AMOUNT2"),
    Entry<groups::kEnemy, &EnemyValues::lizardEnforcer>("LIZSTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::octabrain>("OCTASTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::reconCar>("RECONSTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::regularTurret>("TURRETSTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::rotatingTurret>("ROTTURRETSTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::sentryDrone>("DRONESTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::fatCommander>("COMMANDERSTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::shark>("SHARKSTRENGTH"),
    Entry<groups::kBoxAmmo, &BoxAmmoValues::pistol>("PISTOLAMMOAMOUNT"),
    Entry<groups::kBoxAmmo, &BoxAmmoValues::shotgun>("SHOTGUNAMMOAMOUNT"),
    Entry<groups::kBoxAmmo, &BoxAmmoValues::chaingun>("CHAINGUNAMMOAMOUNT"),
    Entry<groups::kBoxAmmo, &BoxAmmoValues::rpg>("RPGAMMOBOX"),
    Entry<groups::kBoxAmmo, &BoxAmmoValues::shrinker>("CRYSTALAMMOAMOUNT"),
    Entry<groups::kBoxAmmo, &BoxAmmoValues::devastator>("DEVISTATORAMMOAMOUNT"),
    Entry<groups::kBoxAmmo, &BoxAmmoValues::freezer>("FREEZEAMMOAMOUNT"),
    Entry<groups::kBoxAmmo, &BoxAmmoValues::pipebomb>("HANDBOMBBOX"),
    Entry<groups::kEnemy, &EnemyValues::episode1Boss>("BOSS1STRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::miniBoss>("BOSS1PALSTRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::episode2Boss>("BOSS2STRENGTH"),
    Entry<groups::kEnemy, &EnemyValues::episode3Boss>("BOSS3STRENGTH"),
    Entry<groups::kPlayer, &PlayerValues::steroidBottle>("STEROID_AMOUNT"),
    Entry<groups::kPlayer, &PlayerValues::maxArmor>("SHIELD_AMOUNT"),
    Entry<groups::kPlayer, &PlayerValues::scubaGearTank>("SCUBA_AMOUNT"),
    Entry<groups::kPlayer, &PlayerValues::holodukeAmount>("HOLODUKE_AMOUNT"),
    Entry<groups::kPlayer, &PlayerValues::jetpackFuel>("JETPACK_AMOUNT"),
    Entry<groups::kPlayer, &PlayerValues::nightVision>("HEAT_AMOUNT"),
    Entry<groups::kPlayer, &PlayerValues::medkitAmount>("FIRSTAID_AMOUNT"),
    Entry<groups::kPlayer, &PlayerValues::bootTimeLimit>("BOOT_AMOUNT"),

    Entry<groups::kLater, &LaterValues::expanderMaxAmmo>("MAXGROWAMMO"),
    Entry<groups::kLater, &LaterValues::expanderBoxAmmo>("GROWCRYSTALAMMOAMOUNT"),
    Entry<groups::kLater, &LaterValues::expanderStrength>("GROWSPARK_WEAPON_STRENGTH"),
    Entry<groups::kLater, &LaterValues::protectorDrone>("NEWBEASTSTRENGTH"),
    Entry<groups::kLater, &LaterValues::episode4Boss>("BOSS4STRENGTH"),
}};

static_assert(IdentifiersDiffer(kTemplateDefines));

const TemplateDefine* FindTemplateDefine(std::string_view identifier) {
  static const IdentifierIndex index(kTemplateDefines);
  return index.Find(identifier);
}

std::string TemplateRefusal::Message(std::string_view file) const {
  std::string message(file);
  message += ": ";
  const std::string define = "define " + identifier;
  const std::string at = " (line " + std::to_string(line) + ")";
  switch (fault) {
    case TemplateFault::kTooLarge:
      message += "larger than " + std::to_string(kMaxTemplateBytes) +
                 " bytes, more than any game script";
      break;
    case TemplateFault::kNotText:
      message += "not text (a NUL byte on line " + std::to_string(line) + ")";
      break;
    case TemplateFault::kMissing:
      message += define + " is missing";
      break;
    case TemplateFault::kTwice:
      message += define + " is defined twice (lines " + std::to_string(first_line) + " and " +
                 std::to_string(line) + ")";
      break;
    case TemplateFault::kNoValue:
      message += define + " has no value" + at;
      break;
    case TemplateFault::kNotOnOneLine:
      message += define + " does not stand on one line with its value" + at;
      break;
    case TemplateFault::kTooWide: {
      const TemplateDefine* entry = FindTemplateDefine(identifier);
      const int width = entry != nullptr ? entry->width : 0;
      message += define + " is " + value + at + ", wider than its field of " +
                 std::to_string(width) + " digits";
      break;
    }
    case TemplateFault::kNotANumber:
      message += define + " is " + value + at +
                 ", neither a decimal number nor the name of a number defined before it";
      break;
  }
  return message;
}

std::variant<UserConTemplate, TemplateRefusal> UserConTemplate::Read(std::string_view text) {
  if (text.size() > kMaxTemplateBytes) return Refused(TemplateFault::kTooLarge);
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return Refused(TemplateFault::kNotText, {}, 1 + LineEnds(text.substr(0, nul)));
  }
  UserConTemplate read;
  read.text_.assign(text);
  const std::string_view all = read.text_;
  auto at = [all](std::string_view word) { return static_cast<size_t>(word.data() - all.data()); };

  // The first define of each name, and the number each resolves to ("" for none).
  DefineNames first(kUsualDefines);
  std::vector<std::string_view> resolved;
  resolved.reserve(kUsualDefines);
  read.defines_.reserve(kUsualDefines);
  // The line of each of the editor's defines, 0 until it is found.
  std::array<int, kTemplateDefineCount> slot_line{};

  Words words(read.text_);
  LineCounter lines(all);
  while (const std::optional<std::string_view> keyword = words.Next()) {
    // The statements read here all begin so; most words are something else.
    if (!keyword->starts_with("define")) continue;
    if (TakesRestOfLine(*keyword)) {
      words.SkipLine();
      continue;
    }
    if (*keyword != "define") continue;
    // The game reads the name and the value wherever they follow; only the editor's
    // defines must stand on one line, where the writer can find them again.
    const std::optional<std::string_view> identifier = words.Next();
    if (!identifier) break;
    const TemplateDefine* entry = FindTemplateDefine(*identifier);
    const int slot = entry == nullptr ? -1 : static_cast<int>(entry - kTemplateDefines.data());
    const std::optional<std::string_view> value = words.Next();
    int line = 0;  // the keyword's, for the editor's defines
    if (slot >= 0) {
      const size_t s = static_cast<size_t>(slot);
      line = lines.LineOf(at(*keyword));
      if (slot_line[s] > 0) {
        TemplateRefusal refusal = Refused(TemplateFault::kTwice, *identifier, line);
        refusal.first_line = slot_line[s];
        return refusal;
      }
      if (!value) return Refused(TemplateFault::kNoValue, *identifier, line);
      // The name stands between the keyword and the value.
      if (all.substr(at(*keyword), at(*value) - at(*keyword)).find('\n') !=
          std::string_view::npos) {
        return Refused(TemplateFault::kNotOnOneLine, *identifier, line);
      }
    }
    if (!value) break;
    // A second define of a name is ignored, as the game ignores it.
    if (first.Find(*identifier) >= 0) continue;

    Define define;
    define.value_at = at(*value);
    define.value_size = value->size();
    define.slot = slot;
    std::string_view number = NumberDigits(*value);
    if (!number.empty()) {
      define.number_at = at(number);
      define.number_size = number.size();
    } else if (const int named = first.Find(*value); named >= 0) {
      define.named = named;
      number = resolved[static_cast<size_t>(named)];
    }
    if (slot >= 0) {
      if (number.empty() || number.size() > static_cast<size_t>(entry->width)) {
        TemplateRefusal refusal = Refused(TemplateFault::kNotANumber, *identifier, line);
        refusal.value = Shown(*value);
        // What must fit is the number the game reads, whether written out or named.
        if (!number.empty()) {
          refusal.fault = TemplateFault::kTooWide;
          if (define.named >= 0) refusal.value += " (" + std::string(number) + ")";
        }
        return refusal;
      }
      std::string padded(static_cast<size_t>(entry->width), ' ');
      padded.replace(0, number.size(), number);
      entry->assign(read.values_, padded);
      slot_line[static_cast<size_t>(slot)] = line;
    }
    first.Add(*identifier);
    resolved.push_back(number);
    read.defines_.push_back(define);
  }

  for (size_t s = 0; s < kTemplateDefines.size(); ++s) {
    if (slot_line[s] == 0) {
      return Refused(TemplateFault::kMissing, kTemplateDefines[s].identifier);
    }
  }
  return read;
}

std::string UserConTemplate::Write(const ValueTable& table) const {
  std::string out;
  out.reserve(text_.size() + kTemplateDefineCount * 5);
  const std::string_view all = text_;
  // The number each define gives the game in the file being written ("" for none).
  std::vector<std::string_view> written(defines_.size());
  size_t copied = 0;
  for (size_t k = 0; k < defines_.size(); ++k) {
    const Define& define = defines_[k];
    std::string_view gives;
    if (define.number_size > 0) {
      gives = all.substr(define.number_at, define.number_size);
    } else if (define.named >= 0) {
      gives = written[static_cast<size_t>(define.named)];
    }
    if (define.slot >= 0) {
      const TemplateDefine& entry = kTemplateDefines[static_cast<size_t>(define.slot)];
      const std::string_view stored = entry.text(table);
      const std::string_view number = StoredNumber(stored);
      if (number.empty() || number != gives) {
        out.append(all.substr(copied, define.value_at - copied));
        out.append(WithoutTrailingBlanks(stored));
        copied = define.value_at + define.value_size;
        gives = number;
      }
    }
    written[k] = gives;
  }
  out.append(all.substr(copied));
  return out;
}

bool SameNumber(std::string_view a, std::string_view b) {
  const std::string_view number = StoredNumber(a);
  return !number.empty() && number == StoredNumber(b);
}

bool StockEqualsFactory(const ValueTable& stock, const TemplateDefine& define) {
  static const ValueTable factory = values::FactoryTable();
  return SameNumber(define.text(stock), define.text(factory));
}

}  // namespace scripts
