// The values file: the three operations that read and write pelmora.val (and user.con on
// a save); the record itself is built and read in values/values_record.cpp.
#include "editor/values_file.h"

#include <cstdint>
#include <span>

#include "scripts/user_con.h"

namespace editor {

using values::DecodeRecord;
using values::EncodeRecord;
using values::FactoryTable;
using values::Record;
using values::ValueTable;
namespace {

// Writes the values file from `table` (steps 4 to 6 of a save): created (or replaced only
// once the new record is complete), written, closed. A later version's folder keeps its
// five values after the record.
void WriteValuesFile(const ValueTable& table, const platform::Folder& folder, bool later) {
  platform::OutputFile file = platform::OutputFile::Create(folder, kValuesFileName);
  if (later) {
    file.WriteRecord(values::EncodeExtendedRecord(table));
  } else {
    file.WriteRecord(EncodeRecord(table));
  }
  file.Close();
}

// A later version's folder: the record, and after it the later values where the file
// holds them all (else the template's); a record alone takes the game's stock for the
// editor's 1.3d factory texts.
void LoadLaterValues(ValueTable& table, const platform::Folder& folder, const LaterGame& later) {
  if (!folder.Exists(kValuesFileName)) {
    table = later.user_con.values();
    return;
  }
  platform::InputFile file = platform::InputFile::Open(folder, kValuesFileName);
  values::ExtendedRecord bytes{};
  // One byte more than the extended record tells a file of exactly the record's size
  // from a longer one.
  std::array<uint8_t, values::kExtendedRecordSize + 1> read{};
  const size_t size = file.ReadUpTo(read);
  file.Close();
  if (size < static_cast<size_t>(values::kRecordSize)) {
    platform::RunTimeError(platform::kReadPastEnd, platform::CheckSite::Here());
  }
  std::copy_n(read.begin(), bytes.size(), bytes.begin());
  if (values::HoldsLaterValues(size)) {
    table = values::DecodeExtendedRecord(bytes);
    return;
  }
  Record record{};
  std::copy_n(bytes.begin(), record.size(), record.begin());
  table = DecodeRecord(record);
  table.later = later.user_con.values().later;
  if (size == static_cast<size_t>(values::kRecordSize)) {
    table = values::StockForFactoryTexts(table, later.stock, table.later);
  }
}

}  // namespace

void LoadValues(ValueTable& table, const platform::Folder& folder, const LaterGame* later) {
  if (later != nullptr) {
    LoadLaterValues(table, folder, *later);
    return;
  }
  // Opened for reading and writing, so that a read-only values file is refused (5) at
  // start-up as it always was. Bytes after the first 271 are never looked at.
  platform::InputFile file = platform::InputFile::Open(folder, kValuesFileName);
  Record record{};
  file.ReadRecord(record);
  file.Close();
  table = DecodeRecord(record);
}

void SaveAll(const ValueTable& table, const platform::Folder& folder, const LaterGame* later) {
  {
    // user.con is complete, closed and in place before the values file is touched.
    platform::OutputFile user_con = platform::OutputFile::Create(folder, kUserConFileName);
    if (later != nullptr) {
      user_con.WriteBytes(later->user_con.Write(table));
    } else {
      scripts::WriteUserCon(user_con, table);
    }
    user_con.Close();
  }
  WriteValuesFile(table, folder, later != nullptr);
}

void ResetDefaults(ValueTable& table, const platform::Folder& folder, const LaterGame* later) {
  // The table holds the factory values before the file is written, so a failed write
  // still leaves them in memory.
  table = later != nullptr ? later->stock : FactoryTable();
  WriteValuesFile(table, folder, later != nullptr);
}

}  // namespace editor
