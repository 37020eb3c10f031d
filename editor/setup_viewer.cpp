// The four pages of the setup viewer as tables of labels and fields, and the paging loop.

#include "editor/setup_viewer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/kit.h"
#include "editor/screen_colors.h"
#include "editor/values_file.h"
#include "term/colors.h"
#include "term/cp437.h"
#include "term/scan_codes.h"

namespace editor {

using values::BlastRadiusValues;
using values::BoxAmmoValues;
using values::EnemyValues;
using values::MaxAmmoValues;
using values::PlayerValues;
using values::ValueTable;
using values::WeaponPowerValues;
namespace {

// The six groups the pages read from.
struct Groups {
  const PlayerValues& player;
  const MaxAmmoValues& max_ammo;
  const BoxAmmoValues& box_ammo;
  const WeaponPowerValues& power;
  const BlastRadiusValues& radius;
  const EnemyValues& enemy;
  const values::LaterValues* later;  // none in a 1.3d folder
};

// One row of a page after its title and the empty second row: a 22-character label (the
// name right-aligned in 17 characters, then " ==> ") and the field shown right after it.
// A row without a label is an empty row.
struct PageRow {
  std::string_view label;
  std::string_view (*field)(const Groups&);
};

// One of the four pages, in paging order.
struct SetupPage {
  std::string_view title;  // 28 characters, in kTitleFg on kTitleBg
  std::span<const PageRow> rows;
  // Written into the bottom frame. The narrower indicators of the first and last pages
  // are preceded by five frame characters that mend the frame where the wider one stood.
  bool mend_frame;
  std::string_view indicator;
};

constexpr PageRow kEmptyRow = {"", nullptr};

#define PELMORA_FIELD(group, name) [](const Groups& g) { return g.group.name.Text(); }

constexpr PageRow kGeneralRows[] = {
    {"   Regular Health ==> ", PELMORA_FIELD(player, regularHealth)},
    {"    Atomic Health ==> ", PELMORA_FIELD(player, atomicHealth)},
    {"   Starting Armor ==> ", PELMORA_FIELD(player, startingArmor)},
    {"        Max Armor ==> ", PELMORA_FIELD(player, maxArmor)},
    kEmptyRow,
    {"   Steroid Bottle ==> ", PELMORA_FIELD(player, steroidBottle)},
    {"  Scuba Gear Tank ==> ", PELMORA_FIELD(player, scubaGearTank)},
    {"  Holoduke Amount ==> ", PELMORA_FIELD(player, holodukeAmount)},
    {"     Jetpack Fuel ==> ", PELMORA_FIELD(player, jetpackFuel)},
    {"  Boot Time Limit ==> ", PELMORA_FIELD(player, bootTimeLimit)},
    {"     Night Vision ==> ", PELMORA_FIELD(player, nightVision)},
    {"    Medkit Amount ==> ", PELMORA_FIELD(player, medkitAmount)},
};

constexpr PageRow kEnemyRows[] = {
    {"          Trooper ==> ", PELMORA_FIELD(enemy, trooper)},
    {"          Pig Cop ==> ", PELMORA_FIELD(enemy, pigCop)},
    {"  Pig Cop Armor 1 ==> ", PELMORA_FIELD(enemy, pigCopArmor1)},
    {"  Pig Cop Armor 2 ==> ", PELMORA_FIELD(enemy, pigCopArmor2)},
    {"        Recon Car ==> ", PELMORA_FIELD(enemy, reconCar)},
    {"        Octabrain ==> ", PELMORA_FIELD(enemy, octabrain)},
    {"   Regular Turret ==> ", PELMORA_FIELD(enemy, regularTurret)},
    {"  Rotating Turret ==> ", PELMORA_FIELD(enemy, rotatingTurret)},
    {"     Sentry Drone ==> ", PELMORA_FIELD(enemy, sentryDrone)},
    {"  Lizard Enforcer ==> ", PELMORA_FIELD(enemy, lizardEnforcer)},
    {"            Shark ==> ", PELMORA_FIELD(enemy, shark)},
    {"    Fat Commander ==> ", PELMORA_FIELD(enemy, fatCommander)},
    {"      Mini Boss 1 ==> ", PELMORA_FIELD(enemy, miniBoss)},
    kEmptyRow,
    {"   Episode 1 Boss ==> ", PELMORA_FIELD(enemy, episode1Boss)},
    {"   Episode 2 Boss ==> ", PELMORA_FIELD(enemy, episode2Boss)},
    {"   Episode 3 Boss ==> ", PELMORA_FIELD(enemy, episode3Boss)},
};

constexpr PageRow kWeapon1Rows[] = {
    {"      Pistol Ammo ==> ", PELMORA_FIELD(max_ammo, pistol)},
    {"     Shotgun Ammo ==> ", PELMORA_FIELD(max_ammo, shotgun)},
    {"    Chaingun Ammo ==> ", PELMORA_FIELD(max_ammo, chaingun)},
    {"         RPG Ammo ==> ", PELMORA_FIELD(max_ammo, rpg)},
    {"    Pipebomb Ammo ==> ", PELMORA_FIELD(max_ammo, pipebomb)},
    {"    Shrinker Ammo ==> ", PELMORA_FIELD(max_ammo, shrinker)},
    {"  Devastator Ammo ==> ", PELMORA_FIELD(max_ammo, devastator)},
    {"    Tripbomb Ammo ==> ", PELMORA_FIELD(max_ammo, tripbomb)},
    {"     Freezer Ammo ==> ", PELMORA_FIELD(max_ammo, freezer)},
    kEmptyRow,
    {"       RPG Radius ==> ", PELMORA_FIELD(radius, rpg)},
    {"  Pipebomb Radius ==> ", PELMORA_FIELD(radius, pipebomb)},
    {"  Shrinker Radius ==> ", PELMORA_FIELD(radius, shrinker)},
    {"  Tripbomb Radius ==> ", PELMORA_FIELD(radius, tripbomb)},
};

// The shrinker's strength stands on no page.
constexpr PageRow kWeapon2Rows[] = {
    {"       Pistol Box ==> ", PELMORA_FIELD(box_ammo, pistol)},
    {"      Shotgun Box ==> ", PELMORA_FIELD(box_ammo, shotgun)},
    {"     Chaingun Box ==> ", PELMORA_FIELD(box_ammo, chaingun)},
    {"          RPG Box ==> ", PELMORA_FIELD(box_ammo, rpg)},
    {"     Pipebomb Box ==> ", PELMORA_FIELD(box_ammo, pipebomb)},
    {"     Shrinker Box ==> ", PELMORA_FIELD(box_ammo, shrinker)},
    {"   Devastator Box ==> ", PELMORA_FIELD(box_ammo, devastator)},
    {"      Freezer Box ==> ", PELMORA_FIELD(box_ammo, freezer)},
    kEmptyRow,
    {"    Kicking Power ==> ", PELMORA_FIELD(power, kicking)},
    {"     Pistol Power ==> ", PELMORA_FIELD(power, pistol)},
    {"    Shotgun Power ==> ", PELMORA_FIELD(power, shotgun)},
    {"   Chaingun Power ==> ", PELMORA_FIELD(power, chaingun)},
    {"        RPG Power ==> ", PELMORA_FIELD(power, rpg)},
    {"   Pipebomb Power ==> ", PELMORA_FIELD(power, pipebomb)},
    {"   Tripbomb Power ==> ", PELMORA_FIELD(power, tripbomb)},
    {"    Freezer Power ==> ", PELMORA_FIELD(power, freezer)},
};

// A later version's folder: its five values join the pages of their kind. The enemy page
// and the second weapon page then have no empty row between their parts, to hold them.
#define PELMORA_LATER_FIELD(name) [](const Groups& g) { return g.later->name.Text(); }

constexpr PageRow kLaterEnemyRows[] = {
    kEnemyRows[0],  kEnemyRows[1],  kEnemyRows[2],  kEnemyRows[3],  kEnemyRows[4],
    kEnemyRows[5],  kEnemyRows[6],  kEnemyRows[7],  kEnemyRows[8],  kEnemyRows[9],
    kEnemyRows[10], kEnemyRows[11],
    {"  Protector Drone ==> ", PELMORA_LATER_FIELD(protectorDrone)},
    kEnemyRows[12], kEnemyRows[14], kEnemyRows[15], kEnemyRows[16],
    {"   Episode 4 Boss ==> ", PELMORA_LATER_FIELD(episode4Boss)},
};

constexpr PageRow kLaterWeapon1Rows[] = {
    kWeapon1Rows[0], kWeapon1Rows[1], kWeapon1Rows[2], kWeapon1Rows[3],  kWeapon1Rows[4],
    kWeapon1Rows[5], kWeapon1Rows[6], kWeapon1Rows[7], kWeapon1Rows[8],
    {"    Expander Ammo ==> ", PELMORA_LATER_FIELD(expanderMaxAmmo)},
    kWeapon1Rows[9], kWeapon1Rows[10], kWeapon1Rows[11], kWeapon1Rows[12], kWeapon1Rows[13],
};

constexpr PageRow kLaterWeapon2Rows[] = {
    kWeapon2Rows[0],  kWeapon2Rows[1],  kWeapon2Rows[2],  kWeapon2Rows[3],
    kWeapon2Rows[4],  kWeapon2Rows[5],  kWeapon2Rows[6],  kWeapon2Rows[7],
    {"     Expander Box ==> ", PELMORA_LATER_FIELD(expanderBoxAmmo)},
    kWeapon2Rows[9],  kWeapon2Rows[10], kWeapon2Rows[11], kWeapon2Rows[12],
    kWeapon2Rows[13], kWeapon2Rows[14], kWeapon2Rows[15], kWeapon2Rows[16],
    {"   Expander Power ==> ", PELMORA_LATER_FIELD(expanderStrength)},
};

#undef PELMORA_LATER_FIELD
#undef PELMORA_FIELD

// In paging order: the enemies come second, unlike in the main menu.
constexpr std::array<SetupPage, 4> kPages = {{
    {"       General Settings     ", kGeneralRows, true, " PgDn "},
    {"       Enemy Settings       ", kEnemyRows, false, " PgUp|PgDn "},
    {"      Weapon Settings 1     ", kWeapon1Rows, false, " PgUp|PgDn "},
    {"      Weapon Settings 2     ", kWeapon2Rows, true, " PgUp "},
}};
constexpr std::array<SetupPage, 4> kLaterPages = {{
    kPages[0],
    {kPages[1].title, kLaterEnemyRows, kPages[1].mend_frame, kPages[1].indicator},
    {kPages[2].title, kLaterWeapon1Rows, kPages[2].mend_frame, kPages[2].indicator},
    {kPages[3].title, kLaterWeapon2Rows, kPages[3].mend_frame, kPages[3].indicator},
}};

// The box at column 30, row 2, 31 by 22; its inner window and the indicator's window on
// the bottom frame row.
constexpr int kBoxLeft = 30, kBoxTop = 2, kBoxWidth = 31, kBoxHeight = 22;
constexpr int kInnerLeft = 31, kInnerTop = 3, kInnerRight = 59, kInnerBottom = 22;
constexpr int kIndicatorLeft = 49, kIndicatorRight = 60, kIndicatorRow = 23;
constexpr console::BoxArea kBox = {kBoxLeft, kBoxTop, kBoxLeft + kBoxWidth - 1,
                                   kBoxTop + kBoxHeight - 1};
constexpr uint8_t kFrameLine = term::glyphs::kDoubleHorizontal;
// A page's title: light cyan on black.
constexpr int kTitleFg = term::kLightCyan, kTitleBg = term::kBlack;
constexpr int kMendWidth = 5;

using term::scan_codes::kPgDn;
using term::scan_codes::kPgUp;

void DrawPage(platform::Console& con, const Groups& groups, const SetupPage& page) {
  con.ClearWindow();
  console::SetColors(con, kTitleFg, kTitleBg);
  con.Write(page.title);
  console::SetColors(con, kBoxFg, kBoxBg);
  con.NewLine();  // row 2 stays empty
  for (const PageRow& row : page.rows) {
    con.NewLine();
    if (row.field == nullptr) continue;
    con.Write(row.label);
    con.Write(row.field(groups));
  }

  con.SetWindow(kIndicatorLeft, kIndicatorRow, kIndicatorRight, kIndicatorRow);
  if (page.mend_frame) {
    console::SetColors(con, kBoxFg, kBoxBg);
    for (int i = 0; i < kMendWidth; ++i) con.Write(kFrameLine);
  }
  console::SetColors(con, kFrameTextFg, kFrameTextBg);
  con.Write(page.indicator);

  con.SetWindow(kInnerLeft, kInnerTop, kInnerRight, kInnerBottom);
  console::ParkCursor(con, 1, 1, kBoxBg);
}

}  // namespace

void SetupViewer(platform::Console& con, const PlayerValues& player,
                 const MaxAmmoValues& max_ammo, const BoxAmmoValues& box_ammo,
                 const WeaponPowerValues& power, const BlastRadiusValues& radius,
                 const EnemyValues& enemy, const values::LaterValues* later) {
  const Groups groups{player, max_ammo, box_ammo, power, radius, enemy, later};
  const std::array<SetupPage, 4>& pages = later != nullptr ? kLaterPages : kPages;
  console::DrawBox(con, kBoxFg, kBoxBg, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight,
                   /*frame=*/true, /*shadow=*/true);
  size_t page = 0;
  uint8_t key = kPgUp;  // so that the first pass draws
  while (true) {
    // PgUp and PgDn redraw even where the page stays (PgUp on the first, PgDn on the last).
    if (key == kPgUp || key == kPgDn) DrawPage(con, groups, pages[page]);
    key = con.ReadKey();
    if (key == 0) key = con.ReadKey();  // an extended key: its scan code counts
    // The wheel turns the pages; a right click or a click outside the box leaves.
    switch (console::ReadMouse(con, kBox).meaning) {
      case console::MouseMeaning::kWheelUp: key = kPgUp; break;
      case console::MouseMeaning::kWheelDown: key = kPgDn; break;
      case console::MouseMeaning::kLeave: key = console::kEsc; break;
      default: break;
    }
    if (key == kPgUp && page > 0) --page;
    if (key == kPgDn && page + 1 < pages.size()) ++page;
    if (key == console::kEnter || key == console::kEsc) return;
  }
}

void ShowCurrentFiles(platform::Console& con, const platform::Folder& folder,
                      const LaterGame* later) {
  ValueTable scratch;
  LoadValues(scratch, folder, later);
  SetupViewer(con, scratch.player, scratch.maxAmmo, scratch.boxAmmo, scratch.weaponPower,
              scratch.blastRadius, scratch.enemy, later != nullptr ? &scratch.later : nullptr);
}

}  // namespace editor
