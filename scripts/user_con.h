// The USER.CON writer: eight sections in a fixed order, the settings section either filled
// from the value table (the editor) or in its stock form (restock). The caller owns the
// open file; the writer only appends lines to it.
#pragma once

#include <array>
#include <string_view>

#include "platform/files.h"
#include "scripts/stock_texts.h"
#include "values/value_table.h"

namespace scripts {

using platform::OutputFile;

// One define line of the settings section whose value comes from the value table: the
// define identifier and the field (group and member) it takes, as its stored text or,
// for the eight defines the editor came to feed last, without its trailing blanks.
struct SettingsSlot {
  std::string_view identifier;
  std::string_view (*text)(const values::ValueTable& table);
};
inline constexpr int kSettingsSlotCount = 57;
// In the order the identifiers stand in the settings section.
extern const std::array<SettingsSlot, kSettingsSlotCount> SettingsSlots;

// The value column of the editor's settings section: identifiers are padded to these
// widths after "define ", so values begin at column 34 before the gamestartup statement
// and at column 40 after it.
inline constexpr int kIdentifierPadBeforeStartup = 26;
inline constexpr int kIdentifierPadAfterStartup = 32;

// Writes each line of `piece` followed by CR LF (the piece as it is held, in one write).
void WritePiece(OutputFile& file, StockPiece piece);

void WriteHeaderSection(OutputFile& file);
void WriteSettingsSection(OutputFile& file, const values::ValueTable& table);
void WriteStockSettingsSection(OutputFile& file);
void WriteQuotesSection(OutputFile& file);
void WriteLevelNamesSection(OutputFile& file);
void WriteMusicSection(OutputFile& file);
void WriteActorSoundsSection(OutputFile& file);
void WriteWeaponSoundsSection(OutputFile& file);
void WriteEquipmentSoundsSection(OutputFile& file);

// The whole user.con: the eight sections in order, the editor's settings section second.
void WriteUserCon(OutputFile& file, const values::ValueTable& table);

}  // namespace scripts
