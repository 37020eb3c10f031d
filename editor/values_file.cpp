// The values file: the three operations that read and write pelmora.val (and user.con on
// a save); the record itself is built and read in values/values_record.cpp.
#include "editor/values_file.h"

#include "scripts/user_con.h"

namespace editor {

using values::DecodeRecord;
using values::EncodeRecord;
using values::FactoryTable;
using values::Record;
using values::ValueTable;
namespace {

// Writes the values file from `table` (steps 4 to 6 of a save): created (or replaced only
// once the new record is complete), written, closed.
void WriteValuesFile(const ValueTable& table, const platform::Folder& folder) {
  const Record record = EncodeRecord(table);
  platform::OutputFile file = platform::OutputFile::Create(folder, kValuesFileName);
  file.WriteRecord(record);
  file.Close();
}

}  // namespace

void LoadValues(ValueTable& table, const platform::Folder& folder) {
  // Opened for reading and writing, so that a read-only values file is refused (5) at
  // start-up as it always was. Bytes after the first 271 are never looked at.
  platform::InputFile file = platform::InputFile::Open(folder, kValuesFileName);
  Record record{};
  file.ReadRecord(record);
  file.Close();
  table = DecodeRecord(record);
}

void SaveAll(const ValueTable& table, const platform::Folder& folder) {
  {
    // user.con is complete, closed and in place before the values file is touched.
    platform::OutputFile user_con = platform::OutputFile::Create(folder, kUserConFileName);
    scripts::WriteUserCon(user_con, table);
    user_con.Close();
  }
  WriteValuesFile(table, folder);
}

void ResetDefaults(ValueTable& table, const platform::Folder& folder) {
  // The table holds the factory values before the file is written, so a failed write
  // still leaves them in memory.
  table = FactoryTable();
  WriteValuesFile(table, folder);
}

}  // namespace editor
