// Fuzzes the game's resource file and the look at a game's folder with the bytes of a
// DUKE3D.GRP, read through a file system held in memory that checks every call
// (memory_file_system.h): a read or seek never goes past the file's end, a read's buffer
// is as large as claimed, nothing is ever written, every file opened is closed, nothing
// reads on at a file's end, and a look opens a bounded number of files.
// The same image is read with reads of the sizes a system may give: as many bytes as
// asked, sizes chosen from the input (mostly a few bytes), and for the directory one byte
// at a time. Each time:
//  - its directory, all of it and only the scripts, is exactly the one read from the
//    bytes directly: every entry's name, offset and size, or none for a damaged file;
//  - every entry's data read through the file is the image's bytes at its offset, and a
//    reader that stops after the first piece gets no more;
//  - the look at a folder holding only this GRP, the scripts it reads from it, and the
//    template and stock it serves are the same whatever the read sizes.
// The look at the same folder with loose copies of some of the GRP's scripts beside it
// finds a later version exactly when the GRP alone does, and serves the same template
// and stock. A GRP that is no regular file is never opened. Whatever its counts claim, a
// run allocates little (tools/ci-fuzz fails any single allocation of 64 MB).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/memory_file_system.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "scripts/game_version.h"
#include "scripts/grp_file.h"
#include "scripts/user_con_template.h"

namespace {

using fuzz::MemoryFileSystem;
using fuzz::ReadSizes;
using platform::FileKind;
using scripts::GrpEntry;
using scripts::GrpFile;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "grp file: %s\n", what.c_str());
  std::abort();
}

// ---- The directory read from the bytes directly

uint32_t LittleEndian32(std::string_view bytes, size_t at) {
  uint32_t n = 0;
  for (size_t k = 4; k-- > 0;) n = n << 8 | static_cast<unsigned char>(bytes[at + k]);
  return n;
}

// The entries of `image` whose names are `wanted` (all for none), or none for a damaged
// one: a wrong signature, too many entries, a directory or any entry's data past the end.
std::optional<std::vector<GrpEntry>> DirectoryOf(std::string_view image,
                                                 std::span<const std::string_view> wanted) {
  if (image.size() < 16 || image.substr(0, 12) != "KenSilverman") return std::nullopt;
  const uint64_t count = LittleEndian32(image, 12);
  if (count > GrpFile::kMaxEntries || 16 + 16 * count > image.size()) return std::nullopt;
  std::vector<GrpEntry> entries;
  uint64_t offset = 16 + 16 * count;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view record = image.substr(16 + 16 * i, 16);
    const std::string_view name = record.substr(0, std::min(record.find('\0'), size_t{12}));
    const uint32_t size = LittleEndian32(record, 12);
    if (offset + size > image.size()) return std::nullopt;
    if (wanted.empty() || std::any_of(wanted.begin(), wanted.end(), [&](std::string_view w) {
          return platform::SameNameIgnoringCase(name, w);
        })) {
      entries.push_back(GrpEntry{std::string(name), offset, size});
    }
    offset += size;
  }
  return entries;
}

using Directory = std::optional<std::vector<GrpEntry>>;

bool SameEntries(const std::vector<GrpEntry>& a, const std::vector<GrpEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const GrpEntry& x, const GrpEntry& y) {
                      return x.name == y.name && x.offset == y.offset && x.size == y.size;
                    });
}

// For the report of a finding.
std::string Describe(const Directory& entries) {
  if (!entries) return "damaged";
  std::string text;
  for (const GrpEntry& entry : *entries) {
    text += entry.name + " at " + std::to_string(entry.offset) + ", " +
            std::to_string(entry.size) + " bytes; ";
  }
  return text;
}

// What the bytes themselves say, worked out once per input.
struct Oracle {
  explicit Oracle(std::string_view image)
      : all(DirectoryOf(image, {})), scripts(DirectoryOf(image, scripts::kScriptNames)) {
    for (size_t k = 0; k < scripts::kScriptNames.size(); ++k) {
      // The first entry of that name, in any case.
      const auto named = DirectoryOf(image, std::span(&scripts::kScriptNames[k], 1));
      if (named && !named->empty()) script_entries[k] = named->front();
    }
  }

  Directory all;      // every entry
  Directory scripts;  // the scripts' entries
  std::array<std::optional<GrpEntry>, scripts::kScriptNames.size()> script_entries;
};

// ---- The checks

const std::string kGrpPath = platform::JoinPath(MemoryFileSystem::kFolder, "DUKE3D.GRP");

// With `read_entries`, every entry's data is read too, whole and stopped early.
void CheckDirectory(MemoryFileSystem& fs, std::string_view image,
                    std::span<const std::string_view> wanted, const Directory& want,
                    bool read_entries) {
  const std::optional<GrpFile> grp = GrpFile::Open(fs, kGrpPath, wanted);
  fs.CheckAllClosed();
  if (grp.has_value() != want.has_value() || (grp && !SameEntries(grp->entries(), *want))) {
    const std::string got = grp ? Describe(grp->entries()) : Describe(std::nullopt);
    Fail("the directory read is " + got + " not " + Describe(want));
  }
  if (!grp || !read_entries) return;
  for (const GrpEntry& entry : grp->entries()) {
    std::string data;
    if (!grp->ReadEntry(entry, [&](std::string_view piece) {
          data.append(piece);
          return true;
        })) {
      Fail("entry " + entry.name + " cannot be read");
    }
    fs.CheckAllClosed();
    if (data != image.substr(static_cast<size_t>(entry.offset), entry.size)) {
      Fail("entry " + entry.name + " reads other bytes than the image holds at its offset");
    }
    if (entry.size == 0) continue;
    int pieces = 0;
    if (!grp->ReadEntry(entry, [&](std::string_view piece) {
          if (piece.empty() || ++pieces > 1) Fail("a piece after the reader stopped, or none");
          return false;
        })) {
      Fail("entry " + entry.name + " cannot be read when stopped early");
    }
    fs.CheckAllClosed();
  }
}

std::string TemplateValues(const values::ValueTable& table) {
  std::string text;
  for (const scripts::TemplateDefine& define : scripts::kTemplateDefines) {
    text += std::string(define.text(table)) + ",";
  }
  return text;
}

// What the look at `fs`'s folder finds and serves.
struct LookAnswer {
  bool later = false;
  std::string found;
  std::string grp_name;
  std::vector<GrpEntry> grp_entries;
  std::string scripts;  // the GRP's three scripts as read
  std::string served;   // the template and stock, or why none
  std::string label;
  bool template_served = false;

  bool Same(const LookAnswer& other) const {
    return later == other.later && found == other.found && grp_name == other.grp_name &&
           SameEntries(grp_entries, other.grp_entries) && scripts == other.scripts &&
           served == other.served && label == other.label &&
           template_served == other.template_served;
  }
  // Written out whole, for the report of a finding.
  std::string Whole() const {
    return std::to_string(later) + "|" + found + "|" + grp_name + ": " + Describe(grp_entries) +
           "|" + scripts + "|" + served + "|" + label;
  }
};

// More files than a look at three scripts and a GRP ever opens: a look that loops.
constexpr int kMostOpensInALook = 32;

LookAnswer LookAt(MemoryFileSystem& fs, std::string_view image, const Oracle& oracle,
                  bool find_version_too) {
  const platform::Folder folder(MemoryFileSystem::kFolder, fs);
  std::optional<scripts::LaterGameFolder> game = scripts::LookAtGameFolder(folder);
  fs.CheckAllClosed();
  if (find_version_too) {
    const std::optional<std::string> found = scripts::FindLaterGameVersion(folder);
    fs.CheckAllClosed();
    if (found.has_value() != game.has_value() || (found && *found != game->found)) {
      Fail("the version found differs from the look's");
    }
  }
  LookAnswer answer;
  if (!game) return answer;
  answer.later = true;
  answer.found = game->found;
  if (game->grp) {
    if (!oracle.scripts || !SameEntries(game->grp->entries(), *oracle.scripts)) {
      Fail("the look's GRP directory is " + Describe(game->grp->entries()) + " not " +
           Describe(oracle.scripts));
    }
    answer.grp_name = game->grp_name;
    answer.grp_entries = game->grp->entries();
    for (size_t k = 0; k < scripts::kScriptNames.size(); ++k) {
      const std::string_view name = scripts::kScriptNames[k];
      const std::optional<std::string> text = scripts::ReadGrpScript(*game, name);
      fs.CheckAllClosed();
      const std::optional<GrpEntry>& first = oracle.script_entries[k];
      const GrpEntry* entry = first ? &*first : nullptr;
      if (text.has_value() != (entry != nullptr && entry->size <= scripts::kMaxScriptBytes)) {
        Fail(std::string(name) + " inside the GRP read where it cannot be, or not read");
      }
      if (text && *text != image.substr(static_cast<size_t>(entry->offset), entry->size)) {
        Fail(std::string(name) + " inside the GRP reads other bytes than the image holds");
      }
      answer.scripts += text ? *text : "(none)";
      answer.scripts += "|";
    }
  }
  std::variant<scripts::LaterUserCon, std::string> served = scripts::ServeLaterUserCon(*game);
  fs.CheckAllClosed();
  if (const auto* user_con = std::get_if<scripts::LaterUserCon>(&served)) {
    answer.template_served = true;
    answer.served = user_con->user_con.Write(user_con->user_con.values()) + "|" +
                    TemplateValues(user_con->stock);
    answer.label = user_con->label;
  } else {
    answer.served = std::get<std::string>(served);
    if (answer.served.empty()) Fail("a refusal without a reason");
  }
  return answer;
}

LookAnswer Look(MemoryFileSystem& fs, std::string_view image, const Oracle& oracle,
                bool find_version_too = false) {
  const int opens_before = fs.opens();
  LookAnswer answer = LookAt(fs, image, oracle, find_version_too);
  if (fs.opens() - opens_before > kMostOpensInALook) Fail("more files opened than a look needs");
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past its end is caught.
  const std::string image(reinterpret_cast<const char*>(data), size);
  const uint64_t hash = fuzz::InputHash(image);  // read sizes and loose copies
  const Oracle oracle(image);

  // The directory read one byte at a time. (Reading all the data so costs most of a run:
  // the reads of chosen sizes, mostly a few bytes, split it at every place over a campaign.)
  {
    MemoryFileSystem fs(ReadSizes(ReadSizes::Kind::kOneByte, hash));
    fs.Put("DUKE3D.GRP", image);
    CheckDirectory(fs, image, {}, oracle.all, /*read_entries=*/false);
    CheckDirectory(fs, image, scripts::kScriptNames, oracle.scripts, /*read_entries=*/false);
  }
  // The directory, the data and the look, with reads as large as asked and of sizes chosen.
  std::optional<LookAnswer> first;
  for (const ReadSizes::Kind kind : {ReadSizes::Kind::kAsAsked, ReadSizes::Kind::kChosen}) {
    MemoryFileSystem fs(ReadSizes(kind, hash));
    fs.Put("DUKE3D.GRP", image);
    CheckDirectory(fs, image, {}, oracle.all, /*read_entries=*/true);
    // The scripts' entries are among those just read, at the same offsets and sizes.
    CheckDirectory(fs, image, scripts::kScriptNames, oracle.scripts, /*read_entries=*/false);
    const LookAnswer answer = Look(fs, image, oracle, /*find_version_too=*/!first);
    if (!first) {
      first = answer;
    } else if (!answer.Same(*first)) {
      Fail("another read size gives another look:\n" + answer.Whole() + "\n" + first->Whole());
    }
  }

  // Loose copies of some of the GRP's scripts beside it (as the game would read them, in
  // place of the GRP's) change which file marks the version, never what is found.
  const Directory& directory = oracle.scripts;
  if (directory && !directory->empty()) {
    MemoryFileSystem fs(ReadSizes(ReadSizes::Kind::kChosen, hash >> 7));
    fs.Put("DUKE3D.GRP", image);
    for (size_t k = 0; k < scripts::kScriptNames.size(); ++k) {
      if ((hash >> (40 + k) & 1) == 0) continue;
      const std::string_view name = scripts::kScriptNames[k];
      const auto entry = std::find_if(directory->begin(), directory->end(), [&](const GrpEntry& e) {
        return platform::SameNameIgnoringCase(e.name, name);
      });
      if (entry == directory->end()) continue;
      const std::string loose = (hash >> (50 + k) & 1) ? platform::LowerCaseName(name)
                                                        : std::string(name);
      fs.Put(loose, image.substr(static_cast<size_t>(entry->offset), entry->size));
    }
    const LookAnswer answer = Look(fs, image, oracle);
    if (answer.later != first->later) Fail("loose copies of the GRP's scripts change the version");
    if (answer.template_served != first->template_served ||
        (answer.template_served && answer.served != first->served)) {
      Fail("loose copies of the GRP's scripts change the template or the stock served");
    }
  }

  // A GRP that is no regular file (a FIFO, a device) is never opened, and marks nothing.
  if ((hash & 0xF) == 0) {
    MemoryFileSystem fs(ReadSizes(ReadSizes::Kind::kAsAsked, hash));
    fs.Put("DUKE3D.GRP", image, FileKind::kOther);
    if (GrpFile::Open(fs, kGrpPath)) Fail("a GRP that is no regular file was read");
    if (Look(fs, image, oracle).later) Fail("a GRP that is no regular file marks a later version");
  }
  return 0;
}
