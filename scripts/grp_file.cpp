#include "scripts/grp_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

namespace scripts {
namespace {

constexpr std::string_view kSignature = "KenSilverman";
constexpr std::size_t kHeaderBytes = 16;  // signature and count
constexpr std::size_t kEntryBytes = 16;   // name and size
constexpr std::size_t kNameBytes = 12;
constexpr std::size_t kPieceBytes = 4096;

std::uint32_t LittleEndian32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::optional<GrpFile> GrpFile::Open(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const std::uintmax_t file_size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;

  std::array<char, kHeaderBytes> header;
  if (!in.read(header.data(), header.size())) return std::nullopt;
  if (std::string_view(header.data(), kSignature.size()) != kSignature) return std::nullopt;
  const std::uint64_t count = LittleEndian32(header.data() + kSignature.size());
  std::uint64_t offset = kHeaderBytes + count * kEntryBytes;
  if (offset > file_size) return std::nullopt;

  std::vector<GrpEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    std::array<char, kEntryBytes> raw;
    if (!in.read(raw.data(), raw.size())) return std::nullopt;
    std::string name(raw.data(), kNameBytes);
    name.erase(std::min(name.find('\0'), name.size()));
    const std::uint32_t size = LittleEndian32(raw.data() + kNameBytes);
    if (offset + size > file_size) return std::nullopt;
    entries.push_back(GrpEntry{std::move(name), offset, size});
    offset += size;
  }
  return GrpFile(path, std::move(entries));
}

const GrpEntry* GrpFile::Find(std::string_view name) const {
  for (const GrpEntry& entry : entries_) {
    if (SameNameIgnoringCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

bool GrpFile::ReadEntry(const GrpEntry& entry,
                        const std::function<bool(std::string_view)>& piece) const {
  std::ifstream in(path_, std::ios::binary);
  if (!in.seekg(static_cast<std::streamoff>(entry.offset))) return false;
  std::array<char, kPieceBytes> buffer;
  std::uint64_t left = entry.size;
  while (left > 0) {
    const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(left, buffer.size()));
    if (!in.read(buffer.data(), want)) return false;
    left -= static_cast<std::uint64_t>(want);
    if (!piece(std::string_view(buffer.data(), static_cast<std::size_t>(want)))) return true;
  }
  return true;
}

}  // namespace scripts
