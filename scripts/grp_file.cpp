/*
 * Reads a GRP archive: a 16-byte header of signature and little-endian 32-bit entry count, a
 * directory of 16-byte records each holding a 12-byte name and a 32-bit size, then the entries'
 * data back to back in directory order. Open checks the header and that every entry ends inside
 * the file, and keeps only the wanted names with their data offsets. Find and ReadEntry work on
 * that kept list, and ReadEntry reopens the file through the stored file system on each call.
 */
#include "scripts/grp_file.h"

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "platform/paths.h"

namespace scripts {
namespace {

constexpr std::string_view kSignature = "KenSilverman";
constexpr std::size_t kHeaderBytes = 16;  // signature and count
constexpr std::size_t kEntryBytes = 16;   // name and size
constexpr std::size_t kNameBytes = 12;

std::uint32_t LittleEndian32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

std::optional<GrpFile> GrpFile::Open(platform::FileSystem& fs, const std::string& path,
                                     std::span<const std::string_view> wanted) {
  std::optional<platform::FileReader> in = platform::FileReader::Open(fs, path);
  if (!in) return std::nullopt;
  const std::uint64_t file_size = in->size();

  std::array<char, kHeaderBytes> header;
  if (!in->Read(header.data(), header.size())) return std::nullopt;
  if (std::string_view(header.data(), kSignature.size()) != kSignature) return std::nullopt;
  const std::uint64_t count = LittleEndian32(header.data() + kSignature.size());
  if (count > kMaxEntries) return std::nullopt;
  // Data starts right after the directory: 3 entries put the first at 16 + 3 × 16 = 64, and each
  // later entry where the one before it ends.
  std::uint64_t offset = kHeaderBytes + count * kEntryBytes;
  if (offset > file_size) return std::nullopt;

  // Nothing is reserved by the count the file claims: entries are kept as they are met.
  std::vector<GrpEntry> entries;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::array<char, kEntryBytes> raw;
    if (!in->Read(raw.data(), raw.size())) return std::nullopt;
    std::string name(raw.data(), kNameBytes);
    // The name ends at its first NUL; a name filling all 12 bytes has none and is kept whole.
    name.erase(std::min(name.find('\0'), name.size()));
    const std::uint32_t size = LittleEndian32(raw.data() + kNameBytes);
    // Any entry, kept or not, that ends past the file rejects the whole GRP.
    if (offset + size > file_size) return std::nullopt;
    // An empty wanted list keeps every entry; a skipped entry still moves offset on.
    const bool kept = wanted.empty() || std::any_of(wanted.begin(), wanted.end(), [&](auto w) {
      return platform::SameNameIgnoringCase(name, w);
    });
    if (kept) entries.push_back(GrpEntry{std::move(name), offset, size});
    offset += size;
  }
  return GrpFile(fs, path, std::move(entries));
}

const GrpEntry* GrpFile::Find(std::string_view name) const {
  for (const GrpEntry& entry : entries_) {
    // Names compare ignoring case; with duplicates, the first in directory order is returned.
    if (platform::SameNameIgnoringCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

bool GrpFile::ReadEntry(const GrpEntry& entry,
                        const std::function<bool(std::string_view)>& piece) const {
  std::optional<platform::FileReader> in = platform::FileReader::Open(*fs_, path_);
  if (!in || !in->Seek(entry.offset)) return false;
  std::uint64_t left = entry.size;
  while (left > 0) {
    const std::optional<std::string_view> got =
        in->Next(static_cast<std::size_t>(
            std::min<std::uint64_t>(left, platform::FileReader::kBufferBytes)));
    // An entry that ends early fails the read.
    if (!got || got->empty()) return false;
    left -= got->size();
    // A callback returning false stops the read early, and that still counts as a success.
    if (!piece(*got)) return true;
  }
  return true;
}

}  // namespace scripts
