// The USER.CON writer: the eight sections in their fixed order, and the settings section
// rebuilt from the value table with the values in two fixed columns.

#include "scripts/user_con.h"

#include <algorithm>
#include <string>
#include <vector>

#include "scripts/identifier_index.h"
#include "scripts/stock_texts.h"

namespace scripts {
namespace {

using values::ValueTable;

// The stored text of one field: `Group` picks the group of the table, `Field` the value.
template <auto Group, auto Field>
std::string_view FieldText(const ValueTable& table) {
  // Group is a pointer to a member of ValueTable and Field a pointer to a member of that group,
  // both fixed at compile time, so each instance is a plain function that fits SettingsSlot's text
  // pointer.
  return ((table.*Group).*Field).Text();
}

// The stored text without its trailing blanks: the line keeps the shape of the stock line
// it replaces, so that with the factory value it is that line, byte for byte.
template <auto Group, auto Field>
std::string_view TrimmedText(const ValueTable& table) {
  const std::string_view text = FieldText<Group, Field>(table);
  // Only spaces are dropped. For "150  " the last non-blank is at 2, so the result is "150". An
  // empty or all-blank text gives npos and so an empty view.
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

using values::BlastRadiusValues;
using values::BoxAmmoValues;
using values::EnemyValues;
using values::MaxAmmoValues;
using values::PlayerValues;
using values::WeaponPowerValues;
namespace groups = values::groups;

// The trailing blank is part of the match, so "definequote" and other define-prefixed keywords are
// not taken as define lines. SplitDefine skips exactly this many bytes.
constexpr std::string_view kDefine = "define ";
// Once a settings line starts with this word, every later define is padded to the wider column;
// the flag is never reset.
constexpr std::string_view kGameStartup = "gamestartup";

// All three fields are views into the line given to SplitDefine and live only as long as that
// text.
struct DefineLine {
  std::string_view identifier;
  std::string_view value;
  std::string_view tail;  // everything after the value, leading blanks included
};

// REQUIRES: `line` begins with "define ".
DefineLine SplitDefine(std::string_view line) {
  // For "define  FOO   100  // x", rest is " FOO   100  // x", and the two words below give
  // identifier "FOO", value "100" and tail "  // x".
  std::string_view rest = line.substr(kDefine.size());
  auto word = [&rest]() {
    // Each call consumes leading blanks and one word from the shared `rest`. When only blanks
    // remain, `rest` is emptied and the word is "", so a define without a value gets an empty
    // value and tail.
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
      rest = {};
      return std::string_view();
    }
    rest.remove_prefix(start);
    // find gives npos for the last word on the line, so the minimum takes it to the end.
    const size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view found = rest.substr(0, end);
    rest.remove_prefix(end);
    return found;
  };
  // The calls must run in this order: each one consumes the word the previous one left at the
  // front of `rest`.
  DefineLine define;
  define.identifier = word();
  define.value = word();
  define.tail = rest;
  return define;
}

}  // namespace

// An identifier found here has its stock value dropped from the editor's settings text and
// replaced by the function's result. A define whose identifier is not here keeps its stock value.
// Entries using TrimmedText write the value without its trailing blanks.
constexpr std::array<SettingsSlot, kSettingsSlotCount> SettingsSlots = {{
    {"MAXPLAYERHEALTH", FieldText<groups::kPlayer, &PlayerValues::regularHealth>},
    {"MAXPLAYERATOMICHEALTH", FieldText<groups::kPlayer, &PlayerValues::atomicHealth>},
    {"STARTARMORHEALTH", FieldText<groups::kPlayer, &PlayerValues::startingArmor>},
    {"MAXPISTOLAMMO", FieldText<groups::kMaxAmmo, &MaxAmmoValues::pistol>},
    {"MAXSHOTGUNAMMO", FieldText<groups::kMaxAmmo, &MaxAmmoValues::shotgun>},
    {"MAXCHAINGUNAMMO", FieldText<groups::kMaxAmmo, &MaxAmmoValues::chaingun>},
    {"MAXRPGAMMO", FieldText<groups::kMaxAmmo, &MaxAmmoValues::rpg>},
    {"MAXHANDBOMBAMMO", FieldText<groups::kMaxAmmo, &MaxAmmoValues::pipebomb>},
    {"MAXSHRINKERAMMO", FieldText<groups::kMaxAmmo, &MaxAmmoValues::shrinker>},
    {"MAXDEVISTATORAMMO", FieldText<groups::kMaxAmmo, &MaxAmmoValues::devastator>},
    {"MAXFREEZEAMMO", FieldText<groups::kMaxAmmo, &MaxAmmoValues::freezer>},
    {"MAXTRIPBOMBAMMO", FieldText<groups::kMaxAmmo, &MaxAmmoValues::tripbomb>},
    {"RPGBLASTRADIUS", FieldText<groups::kBlastRadius, &BlastRadiusValues::rpg>},
    {"PIPEBOMBRADIUS", FieldText<groups::kBlastRadius, &BlastRadiusValues::pipebomb>},
    {"SHRINKERBLASTRADIUS", FieldText<groups::kBlastRadius, &BlastRadiusValues::shrinker>},
    {"TRIPBOMBBLASTRADIUS", FieldText<groups::kBlastRadius, &BlastRadiusValues::tripbomb>},
    {"KNEE_WEAPON_STRENGTH", FieldText<groups::kWeaponPower, &WeaponPowerValues::kicking>},
    {"PISTOL_WEAPON_STRENGTH", FieldText<groups::kWeaponPower, &WeaponPowerValues::pistol>},
    {"HANDBOMB_WEAPON_STRENGTH", FieldText<groups::kWeaponPower, &WeaponPowerValues::pipebomb>},
    {"RPG_WEAPON_STRENGTH", FieldText<groups::kWeaponPower, &WeaponPowerValues::rpg>},
    {"SHRINKER_WEAPON_STRENGTH", FieldText<groups::kWeaponPower, &WeaponPowerValues::shrinker>},
    {"SHOTGUN_WEAPON_STRENGTH", FieldText<groups::kWeaponPower, &WeaponPowerValues::shotgun>},
    {"CHAINGUN_WEAPON_STRENGTH", FieldText<groups::kWeaponPower, &WeaponPowerValues::chaingun>},
    {"FREEZETHROWER_WEAPON_STRENGTH", FieldText<groups::kWeaponPower, &WeaponPowerValues::freezer>},
    {"TRIPBOMB_STRENGTH", FieldText<groups::kWeaponPower, &WeaponPowerValues::tripbomb>},
    {"TROOPSTRENGTH", FieldText<groups::kEnemy, &EnemyValues::trooper>},
    {"PIGCOPSTRENGTH", FieldText<groups::kEnemy, &EnemyValues::pigCop>},
    {"PIG_SHIELD_AMOUNT1", FieldText<groups::kEnemy, &EnemyValues::pigCopArmor1>},
    {"PIG_SHIELD_AMOUNT2", FieldText<groups::kEnemy, &EnemyValues::pigCopArmor2>},
    {"LIZSTRENGTH", FieldText<groups::kEnemy, &EnemyValues::lizardEnforcer>},
    {"OCTASTRENGTH", FieldText<groups::kEnemy, &EnemyValues::octabrain>},
    {"RECONSTRENGTH", FieldText<groups::kEnemy, &EnemyValues::reconCar>},
    {"TURRETSTRENGTH", FieldText<groups::kEnemy, &EnemyValues::regularTurret>},
    {"ROTTURRETSTRENGTH", FieldText<groups::kEnemy, &EnemyValues::rotatingTurret>},
    {"DRONESTRENGTH", FieldText<groups::kEnemy, &EnemyValues::sentryDrone>},
    {"COMMANDERSTRENGTH", TrimmedText<groups::kEnemy, &EnemyValues::fatCommander>},
    {"SHARKSTRENGTH", TrimmedText<groups::kEnemy, &EnemyValues::shark>},
    {"PISTOLAMMOAMOUNT", FieldText<groups::kBoxAmmo, &BoxAmmoValues::pistol>},
    {"SHOTGUNAMMOAMOUNT", FieldText<groups::kBoxAmmo, &BoxAmmoValues::shotgun>},
    {"CHAINGUNAMMOAMOUNT", FieldText<groups::kBoxAmmo, &BoxAmmoValues::chaingun>},
    {"RPGAMMOBOX", FieldText<groups::kBoxAmmo, &BoxAmmoValues::rpg>},
    {"CRYSTALAMMOAMOUNT", TrimmedText<groups::kBoxAmmo, &BoxAmmoValues::shrinker>},
    {"DEVISTATORAMMOAMOUNT", TrimmedText<groups::kBoxAmmo, &BoxAmmoValues::devastator>},
    {"FREEZEAMMOAMOUNT", TrimmedText<groups::kBoxAmmo, &BoxAmmoValues::freezer>},
    {"HANDBOMBBOX", FieldText<groups::kBoxAmmo, &BoxAmmoValues::pipebomb>},
    {"BOSS1STRENGTH", FieldText<groups::kEnemy, &EnemyValues::episode1Boss>},
    {"BOSS1PALSTRENGTH", TrimmedText<groups::kEnemy, &EnemyValues::miniBoss>},
    {"BOSS2STRENGTH", TrimmedText<groups::kEnemy, &EnemyValues::episode2Boss>},
    {"BOSS3STRENGTH", TrimmedText<groups::kEnemy, &EnemyValues::episode3Boss>},
    {"STEROID_AMOUNT", FieldText<groups::kPlayer, &PlayerValues::steroidBottle>},
    {"SHIELD_AMOUNT", FieldText<groups::kPlayer, &PlayerValues::maxArmor>},
    {"SCUBA_AMOUNT", FieldText<groups::kPlayer, &PlayerValues::scubaGearTank>},
    {"HOLODUKE_AMOUNT", FieldText<groups::kPlayer, &PlayerValues::holodukeAmount>},
    {"JETPACK_AMOUNT", FieldText<groups::kPlayer, &PlayerValues::jetpackFuel>},
    {"HEAT_AMOUNT", FieldText<groups::kPlayer, &PlayerValues::nightVision>},
    {"FIRSTAID_AMOUNT", FieldText<groups::kPlayer, &PlayerValues::medkitAmount>},
    {"BOOT_AMOUNT", FieldText<groups::kPlayer, &PlayerValues::bootTimeLimit>},
}};

namespace {

// A define line finds its slot by its identifier: no two slots may share one.
static_assert(IdentifiersDiffer(SettingsSlots));

// The index is built once, on the first call. The lookup is exact in case, so a stock define
// spelled in another case keeps its stock value.
const SettingsSlot* FindSlot(std::string_view identifier) {
  static const IdentifierIndex index(SettingsSlots);
  return index.Find(identifier);
}

// The editor's settings section without the table's values: the stock section with each
// define's identifier padded to its value column, and the stock value kept where no slot
// takes it. Each slot's value goes in at its place; the text before, between and after them
// is the same at every save.
struct SettingsForm {
  // `at` is the byte offset in `text` where the slot's value is written at save. No stock value
  // stands there, so the text that follows begins at that same offset.
  struct Place {
    size_t at;  // in text, where the value goes
    const SettingsSlot* slot;
  };
  std::string text;
  std::vector<Place> places;  // in the text's order
};

// Every line of the stock settings section is copied as it is, except define lines, which are
// rebuilt. The identifier is padded so the value starts at column 34 before gamestartup and column
// 40 after it. For "MAXPISTOLAMMO" (13 characters) with pad 26, 13 blanks follow, so the value
// starts at byte 7 + 26 = 33 of the line.
SettingsForm MakeSettingsForm() {
  SettingsForm form;
  bool after_startup = false;
  for (const std::string_view line : StockUserCon(UserConSection::Settings)) {
    // This test runs before the define test, so a gamestartup line sets the wider pad for the
    // defines after it, never for one before it.
    if (line.starts_with(kGameStartup)) after_startup = true;
    if (line.starts_with(kDefine)) {
      const DefineLine define = SplitDefine(line);
      const size_t pad = static_cast<size_t>(after_startup ? kIdentifierPadAfterStartup
                                                           : kIdentifierPadBeforeStartup);
      form.text.append(kDefine);
      form.text.append(define.identifier);
      // An identifier as long as the pad still gets one blank before its value.
      form.text.append(define.identifier.size() < pad ? pad - define.identifier.size() : 1, ' ');
      // In both branches the stock tail follows, so a comment after the value survives whether the
      // value is the stock one or the table's.
      if (const SettingsSlot* slot = FindSlot(define.identifier)) {
        form.places.push_back({form.text.size(), slot});
      } else {
        form.text.append(define.value);
      }
      form.text.append(define.tail);
    } else {
      form.text.append(line);
    }
    // The CR LF is part of `text`, so every later place's offset counts it.
    form.text.append(StockPiece::kLineEnd);
  }
  return form;
}

}  // namespace

// Written() is empty for a piece with no lines, so an empty piece writes nothing.
void WritePiece(OutputFile& file, StockPiece piece) { file.WriteBytes(piece.Written()); }

void WriteHeaderSection(OutputFile& file) {
  file.WriteLine("");
  file.WriteLine(kCreditLine);
  file.WriteLine("");
  WritePiece(file, StockUserCon(UserConSection::Header));
}

void WriteSettingsSection(OutputFile& file, const ValueTable& table) {
  // The form is built on the first save and reused. Only the slots' values differ from one save to
  // the next.
  static const SettingsForm form = MakeSettingsForm();
  const std::string_view text = form.text;
  // `written` is how much of `text` has gone out. Each place writes the text from there up to the
  // place, then the value. With places at 40 and 90, the writes are bytes 0–39, value, 40–89,
  // value, then the rest from 90.
  size_t written = 0;
  for (const SettingsForm::Place& place : form.places) {
    file.WriteBytes(text.substr(written, place.at - written));
    // This is either the stored text with its blanks or, for a TrimmedText slot, the text without
    // trailing blanks.
    file.WriteBytes(place.slot->text(table));
    written = place.at;
  }
  // This writes the last define's tail and every line after it.
  file.WriteBytes(text.substr(written));
}

// Unlike WriteSettingsSection, this keeps the stock spacing and the stock values of every define.
void WriteStockSettingsSection(OutputFile& file) {
  WritePiece(file, StockUserCon(UserConSection::Settings));
}

void WriteQuotesSection(OutputFile& file) {
  WritePiece(file, StockUserCon(UserConSection::Quotes));
}

void WriteLevelNamesSection(OutputFile& file) {
  WritePiece(file, StockUserCon(UserConSection::LevelNames));
}

void WriteMusicSection(OutputFile& file) {
  WritePiece(file, StockUserCon(UserConSection::Music));
}

void WriteActorSoundsSection(OutputFile& file) {
  WritePiece(file, StockUserCon(UserConSection::ActorSounds));
}

void WriteWeaponSoundsSection(OutputFile& file) {
  WritePiece(file, StockUserCon(UserConSection::WeaponSounds));
}

void WriteEquipmentSoundsSection(OutputFile& file) {
  WritePiece(file, StockUserCon(UserConSection::EquipmentSounds));
}

// The order of these calls is the order of UserConSection's enumerators.
void WriteUserCon(OutputFile& file, const ValueTable& table) {
  WriteHeaderSection(file);
  WriteSettingsSection(file, table);
  WriteQuotesSection(file);
  WriteLevelNamesSection(file);
  WriteMusicSection(file);
  WriteActorSoundsSection(file);
  WriteWeaponSoundsSection(file);
  WriteEquipmentSoundsSection(file);
}

}  // namespace scripts
