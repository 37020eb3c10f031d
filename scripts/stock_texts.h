// The game's stock script texts, generated at build time from STOCK_CON_DIR by
// tools/stock_gen and checked there against their published figures. Lines are held
// without line ends, trailing blanks kept.
#pragma once

#include <span>
#include <string_view>

namespace scripts {

// A section or piece: consecutive lines of a script file.
using StockPiece = std::span<const std::string_view>;

// The credit line that heads every script file the programs write.
inline constexpr std::string_view kCreditLine =
    "/* This .CON file edited using Pelmora ver 2.0 by Tobrenik";

enum class UserConSection {
  kHeader, kSettings, kQuotes, kLevelNames, kMusic, kActorSounds, kWeaponSounds,
  kEquipmentSounds,
};
inline constexpr int kUserConSections = 8;

// The stock USER.CON by section. The header section holds only the stock header comment
// (28 lines); the writer puts its own three lines in front. The settings section is the
// stock form (166 lines).
StockPiece StockUserCon(UserConSection section);

// The pieces of GAME.CON and DEFS.CON, written one by one with a progress dot after each.
using GameConPiece = StockPiece;
using DefsConPiece = StockPiece;
inline constexpr int kGameConPieces = 11;
inline constexpr int kDefsConPieces = 6;
// Piece k, 1-based, in file order (empty for any other k). Each begins the file's text as
// written (GAME.CON's first piece starts with its empty line and the credit line; DEFS.CON's
// with the credit line).
GameConPiece StockGameCon(int piece);
DefsConPiece StockDefsCon(int piece);

}  // namespace scripts
