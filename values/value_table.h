// The 57 game values the editor offers: fixed-width texts in six groups, laid out exactly
// as the one record of the values file (see doc/values-file.md).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace values {

// One stored value of width N: a length byte (0 to N) and N character bytes. Only the
// first `length` characters are the value; the rest is slack that nothing clears.
// A length byte above N (from a damaged file) is kept as it is but read as N.
template <int N>
struct ValueText {
  static constexpr int kWidth = N;
  uint8_t length = 0;
  std::array<uint8_t, N> chars{};

  // Assignment rule: min(text length, N) characters from the start; the slack stays.
  void Assign(std::string_view text);
  // The value as shown and written: its first min(length, N) characters.
  std::string_view Text() const;
};

struct PlayerValues {
  ValueText<3> regularHealth, atomicHealth, startingArmor, maxArmor, medkitAmount;
  ValueText<4> steroidBottle, scubaGearTank, holodukeAmount, jetpackFuel, bootTimeLimit,
      nightVision;
};
struct MaxAmmoValues {
  ValueText<3> pistol, shotgun, chaingun, rpg, pipebomb, shrinker, devastator, freezer,
      tripbomb;
};
struct BoxAmmoValues {
  ValueText<3> pistol, shotgun, chaingun, rpg, pipebomb, shrinker, devastator, freezer;
};
struct WeaponPowerValues {
  ValueText<4> kicking, pistol, shotgun, chaingun, rpg, pipebomb, shrinker, freezer, tripbomb;
};
struct BlastRadiusValues {
  ValueText<5> rpg, pipebomb, shrinker, tripbomb;
};
struct EnemyValues {
  ValueText<4> trooper, pigCop, pigCopArmor1, pigCopArmor2, reconCar, octabrain,
      regularTurret, rotatingTurret, lizardEnforcer, sentryDrone, fatCommander, shark;
  ValueText<5> episode1Boss, miniBoss, episode2Boss, episode3Boss;
};

// The values only the later game versions (the Atomic Edition and what runs its GRP) have:
// the expander's maximum ammunition (MAXGROWAMMO), ammunition per crystal
// (GROWCRYSTALAMMOAMOUNT) and strength (GROWSPARK_WEAPON_STRENGTH), the Protector Drone
// (NEWBEASTSTRENGTH) and the episode-4 boss (BOSS4STRENGTH). Each is as wide as the fields of
// its kind: ammunition 3, strengths 4, bosses 5. Kept in the values file after the record.
struct LaterValues {
  ValueText<3> expanderMaxAmmo, expanderBoxAmmo;
  ValueText<4> expanderStrength, protectorDrone;
  ValueText<5> episode4Boss;
};

struct ValueTable {
  PlayerValues player;
  MaxAmmoValues maxAmmo;
  BoxAmmoValues boxAmmo;
  WeaponPowerValues weaponPower;
  BlastRadiusValues blastRadius;
  EnemyValues enemy;
  // Not part of the 271-byte record: used in a later version's folder only.
  LaterValues later;
};

// The record of the six groups, as 1.3d's folders keep it.
inline constexpr int kRecordSize = 271;

// The table's groups as members, for tables of fields that name a group and its member
// (the USER.CON writers' define tables).
namespace groups {
inline constexpr auto kPlayer = &ValueTable::player;
inline constexpr auto kMaxAmmo = &ValueTable::maxAmmo;
inline constexpr auto kBoxAmmo = &ValueTable::boxAmmo;
inline constexpr auto kWeaponPower = &ValueTable::weaponPower;
inline constexpr auto kBlastRadius = &ValueTable::blastRadius;
inline constexpr auto kEnemy = &ValueTable::enemy;
inline constexpr auto kLater = &ValueTable::later;
}  // namespace groups

}  // namespace values
