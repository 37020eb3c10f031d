// The published figures of the stock script texts as the programs write them (CR LF after
// every line): lines, bytes and CRC-32 per section or piece and per whole file. stock_gen
// holds the game's files against them at build time; the tests hold the written files.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace scripts::figures {

struct Figures {
  int lines;
  long bytes;
  uint32_t crc32;
};

struct NamedFigures {
  std::string_view name;
  Figures figures;
};

// USER.CON by section, in file order. The header counts the writer's own three lines (an
// empty line, the credit line, an empty line); the settings section is the stock form.
inline constexpr std::array<NamedFigures, 8> kUserConSections = {{
    {"Header", {31, 1310, 0x2B2F6B6F}},
    {"Settings", {166, 5043, 0x9090BC89}},
    {"Quotes", {127, 4810, 0x7880BD7D}},
    {"LevelNames", {40, 1959, 0xDEB1384C}},
    {"Music", {23, 1004, 0xDB811C6F}},
    {"ActorSounds", {134, 6984, 0xECB11E34}},
    {"WeaponSounds", {104, 6734, 0x9CA00449}},
    {"EquipmentSounds", {156, 9172, 0x87E09223}},
}};
// Lines of the header section that are the writer's own, in front of the stock comment.
inline constexpr int kUserConOwnHeaderLines = 3;

// The settings section in the editor's form, written from the factory table.
inline constexpr Figures kFactorySettingsSection = {166, 5590, 0xE15E34F6};

inline constexpr Figures kStockUserCon = {781, 37016, 0x6C914298};
inline constexpr Figures kFactoryUserCon = {781, 37563, 0xDBDE1E55};

// GAME.CON: an empty line, the credit line, then the stock text from its first rule line.
inline constexpr std::array<Figures, 11> kGameConPieces = {{
    {315, 7907, 0xADD0FD89},
    {315, 7022, 0x754F3953},
    {315, 8908, 0x80524292},
    {315, 8636, 0x0A593FB4},
    {315, 7963, 0xA1A6AB02},
    {315, 7687, 0xF98FFAEA},
    {315, 10023, 0x3E72C53A},
    {360, 11254, 0x8C627781},
    {360, 11183, 0xED9BF651},
    {315, 9399, 0x78DCF5E7},
    {341, 9713, 0xD7CED457},
}};
inline constexpr Figures kGameCon = {3581, 99695, 0x6FB3298F};

// DEFS.CON: the credit line, then the stock text from its first rule line.
inline constexpr std::array<Figures, 6> kDefsConPieces = {{
    {180, 4665, 0x3999D2D4},
    {180, 4001, 0x78A3C4F2},
    {180, 4159, 0xCBA2C985},
    {180, 4856, 0x555A417E},
    {180, 7740, 0xD804051A},
    {83, 3528, 0x68C8DE64},
}};
inline constexpr Figures kDefsCon = {983, 28949, 0xE1AA2AEA};

}  // namespace scripts::figures
