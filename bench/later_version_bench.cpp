// How long the look for a later game version takes at start, in the folders a player has:
// none, 1.3d's scripts loose, a game resource file of the Atomic Edition's size (44 MB,
// 2000 entries, the scripts last) holding 1.3d's or a later version's scripts, and a later
// version's USER.CON loose. Prints the median and the slowest of the rounds (files in the
// page cache, as at a second start).
//
// Usage: later_version_bench [rounds]   (default 200; the folders go under /tmp)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "scripts/game_version.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string LittleEndian32(std::uint32_t n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF),
          static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 24 & 0xFF)};
}

// A GRP of about 44 MB: 2000 entries of art first, then the three scripts from `scripts`.
void WriteGrp(const fs::path& path, const fs::path& scripts) {
  constexpr int kArtEntries = 2000;
  constexpr std::uint32_t kArtBytes = 22000;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : {"USER.CON", "GAME.CON", "DEFS.CON"}) {
    entries.emplace_back(name, ReadWhole(scripts / name));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "KenSilverman" << LittleEndian32(kArtEntries + 3);
  for (int i = 0; i < kArtEntries; ++i) {
    char name[13];
    std::snprintf(name, sizeof name, "TILE%04d.ART", i);
    out << std::string(name, 12) << LittleEndian32(kArtBytes);
  }
  for (const auto& [name, data] : entries) {
    out << name << std::string(12 - name.size(), '\0')
        << LittleEndian32(static_cast<std::uint32_t>(data.size()));
  }
  const std::string art(kArtBytes, '\x7f');
  for (int i = 0; i < kArtEntries; ++i) out << art;
  for (const auto& entry : entries) out << entry.second;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const fs::path stock = STOCK_CON_DIR;
  const fs::path atomic = ATOMIC_CON_DIR;
  const fs::path root = fs::temp_directory_path() / "later_version_bench";
  fs::remove_all(root);

  struct Case {
    const char* what;
    fs::path folder;
  };
  std::vector<Case> cases;
  auto make = [&](const char* what, const char* folder) {
    cases.push_back({what, root / folder});
    fs::create_directories(root / folder);
    return root / folder;
  };
  make("no game", "empty");
  {
    const fs::path f = make("1.3d scripts loose (160 KB read)", "loose13d");
    for (const char* name : {"USER.CON", "GAME.CON", "DEFS.CON"}) {
      fs::copy_file(stock / name, f / name);
    }
  }
  WriteGrp(make("44 MB GRP, 1.3d scripts inside", "grp13d") / "DUKE3D.GRP", stock);
  WriteGrp(make("44 MB GRP, later scripts inside", "grplater") / "DUKE3D.GRP", atomic);
  WriteWhole(make("later USER.CON loose", "looselater") / "USER.CON",
             ReadWhole(atomic / "USER.CON"));

  std::printf("%-36s %10s %10s  %s\n", "folder", "median", "slowest", "found");
  for (const Case& c : cases) {
    std::vector<double> times;
    std::string found = "-";
    for (int i = 0; i < rounds; ++i) {
      const auto start = Clock::now();
      const auto result = scripts::FindLaterGameVersion(platform::Folder(c.folder.string()));
      times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      if (result) found = *result;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-36s %8.0f us %8.0f us  %s\n", c.what, times[times.size() / 2], times.back(),
                found.c_str());
  }
  fs::remove_all(root);
  return 0;
}
