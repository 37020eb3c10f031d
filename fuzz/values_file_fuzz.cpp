// Fuzzes the values file through the editor's own load and save, on a folder held in memory
// (memory_file_system.h: every call checked, reads and writes of sizes the input chooses):
// the input is what pelmora.val holds. A file of at least one record is loaded and saved
// again, and every byte of its record must come back (length bytes beyond their field's
// width, slack, control bytes and all), with user.con written beside it, no temporary file
// left and every file closed. A shorter file must end the program with 100 and change
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/values_file.h"
#include "fuzz/memory_file_system.h"
#include "platform/files.h"
#include "platform/program_end_capture.h"

namespace {

using fuzz::MemoryFileSystem;
using fuzz::ReadSizes;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "values file: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const uint64_t hash = fuzz::InputHash(input);
  // One input in four is read and written in pieces of chosen sizes (mostly a few bytes).
  const ReadSizes::Kind kind =
      (hash & 3) == 0 ? ReadSizes::Kind::kChosen : ReadSizes::Kind::kAsAsked;
  MemoryFileSystem fs(ReadSizes(kind, hash >> 2), MemoryFileSystem::Writes::kAllowed);
  const std::string values_name(editor::kValuesFileName);
  fs.Put(values_name, std::string(input));

  const platform::Folder folder(MemoryFileSystem::kFolder, fs);
  const platform::ScopedEndCapture capture;
  values::ValueTable table;
  constexpr size_t kRecord = values::kRecordSize;
  try {
    editor::LoadValues(table, folder);
    if (size < kRecord) Fail("a short values file was loaded");
    editor::SaveAll(table, folder);
  } catch (const platform::ProgramEnded& ended) {
    fs.CheckAllClosed();
    if (size >= kRecord) {
      Fail("a whole record ended the program with " + std::to_string(ended.exit_code));
    }
    if (ended.exit_code != platform::kReadPastEnd) {
      Fail("a short values file ended the program with " + std::to_string(ended.exit_code));
    }
    const std::string* kept = fs.Bytes(values_name);
    if (kept == nullptr || *kept != input) Fail("a short values file was changed or removed");
    if (fs.Names() != std::vector<std::string>{values_name}) {
      Fail("files beside a short values file");
    }
    return 0;
  }
  fs.CheckAllClosed();
  const std::string* saved = fs.Bytes(values_name);
  if (saved == nullptr || *saved != input.substr(0, kRecord)) {
    Fail("the saved record differs from the loaded one");
  }
  if (fs.Names() != std::vector<std::string>{values_name, std::string(editor::kUserConFileName)}) {
    Fail("other files after a save");
  }
  return 0;
}
