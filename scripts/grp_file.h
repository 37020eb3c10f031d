// The game's resource file, DUKE3D.GRP: the signature "KenSilverman", a 32-bit little-endian
// count of entries, the directory (per entry a name of 12 bytes padded with NULs and a
// 32-bit little-endian size), then the entries' data back to back in directory order.
// Only the directory and the entries asked for are read, never the whole file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace scripts {

struct GrpEntry {
  std::string name;      // as stored, without its padding
  std::uint64_t offset;  // of its data, from the start of the file
  std::uint32_t size;
};

class GrpFile {
 public:
  // The directory of the GRP file at `path`, read through `fs` as a stream: with `wanted`,
  // only the entries of those names (any case) are kept, else every entry. std::nullopt when
  // it is not a regular file (a FIFO or device is never opened), cannot be read, or is
  // damaged: a wrong signature, more entries than any game's resource file holds
  // (kMaxEntries), a directory or any entry's data running past the end of the file.
  // Time and memory stay bounded whatever the file claims.
  static std::optional<GrpFile> Open(platform::FileSystem& fs, const std::string& path,
                                     std::span<const std::string_view> wanted = {});

  // More entries than this, and the file is taken as damaged.
  static constexpr std::uint64_t kMaxEntries = 65536;

  const std::vector<GrpEntry>& entries() const { return entries_; }

  // The entry called `name` in any case (the first of several); nullptr when there is none.
  const GrpEntry* Find(std::string_view name) const;

  // Hands the entry's data to `piece` a few kilobytes at a time, in order, until all of it
  // is read or `piece` returns false. False when the file could not be read to its end.
  bool ReadEntry(const GrpEntry& entry, const std::function<bool(std::string_view)>& piece) const;

 private:
  GrpFile(platform::FileSystem& fs, std::string path, std::vector<GrpEntry> entries)
      : fs_(&fs), path_(std::move(path)), entries_(std::move(entries)) {}
  platform::FileSystem* fs_;
  std::string path_;
  std::vector<GrpEntry> entries_;
};

}  // namespace scripts
