// How long restock takes to write its three files, against the floor of this machine:
// the same bytes put down with one plain write() per file. Runs the program's own code
// path (OutputFile, the section and piece writers, the loss-free temporary file, flush and
// rename) into a temporary folder, and prints the figures.
//
// Usage: restock_bench [folder] [rounds]   (default: a new folder under $TMPDIR or /tmp, 30)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "restock/reset_jobs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The real file system with the flush to disk left out: shows what the code path costs
// apart from waiting for the disk.
class NoSyncFileSystem : public platform::FileSystemWrapper {
 public:
  NoSyncFileSystem() : FileSystemWrapper(platform::FileSystem::Real()) {}
  int Flush(int /*handle*/) override { return 0; }
  int FlushFolder(const std::string& /*folder*/) override { return 0; }
};

// The program's path: for each job, create, every piece, close (no console).
double WriteWithRestock(const platform::Folder& folder) {
  const auto start = Clock::now();
  for (const restock::ResetJob& job : restock::ResetJobs()) {
    restock::WriteStockFile(folder, job, [] {});
  }
  return Seconds(Clock::now() - start);
}

// The floor: one open, one write() and one close per file. With `safe`, also what a save
// that cannot lose the old file must add: fsync and a rename from a temporary name.
double WritePlain(const std::string& dir, const std::vector<std::string>& names,
                  const std::vector<std::string>& contents, bool safe) {
  const auto start = Clock::now();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string target = dir + "/" + names[i];
    const std::string path = safe ? target + ".tmp" : target;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 ||
        ::write(fd, contents[i].data(), contents[i].size()) !=
            static_cast<ssize_t>(contents[i].size()) ||
        (safe && ::fsync(fd) != 0) || ::close(fd) != 0 ||
        (safe && ::rename(path.c_str(), target.c_str()) != 0)) {
      std::perror(path.c_str());
      std::exit(1);
    }
  }
  return Seconds(Clock::now() - start);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  if (argc > 1) {
    dir = argv[1];
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/restock-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    dir = pattern;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  const std::string restock_dir = dir + "/restock";
  const std::string plain_dir = dir + "/plain";
  std::filesystem::create_directories(restock_dir);
  std::filesystem::create_directories(plain_dir);
  const platform::Folder folder(restock_dir);
  NoSyncFileSystem no_sync;
  const platform::Folder no_sync_folder(restock_dir, no_sync);

  // One run to learn the bytes the floor must write (and to warm the caches).
  WriteWithRestock(folder);
  std::vector<std::string> names;
  std::vector<std::string> contents;
  size_t total = 0;
  for (const restock::ResetJob& job : restock::ResetJobs()) {
    names.emplace_back(job.file_name);
    contents.push_back(ReadWhole(restock_dir + "/" + names.back()));
    total += contents.back().size();
  }
  WritePlain(plain_dir, names, contents, false);

  std::vector<double> restock_times;
  std::vector<double> plain_times;
  std::vector<double> safe_times;
  std::vector<double> no_sync_times;
  for (int i = 0; i < rounds; ++i) {
    restock_times.push_back(WriteWithRestock(folder));
    no_sync_times.push_back(WriteWithRestock(no_sync_folder));
    plain_times.push_back(WritePlain(plain_dir, names, contents, false));
    safe_times.push_back(WritePlain(plain_dir, names, contents, true));
  }

  const double r = Median(restock_times);
  const double p = Median(plain_times);
  const double s = Median(safe_times);
  const double n = Median(no_sync_times);
  std::printf("restock_bench: the three stock files, %zu bytes, in %s (%d rounds, medians)\n",
              total, dir.c_str(), rounds);
  std::printf("  restock code path (OutputFile, pieces, fsync, rename): %9.3f ms\n", r * 1e3);
  std::printf("  the same without the flush to disk (fsync):            %9.3f ms\n", n * 1e3);
  std::printf("  floor: one plain write() per file:                     %9.3f ms\n", p * 1e3);
  std::printf("  floor with fsync and rename (a loss-free save):        %9.3f ms\n", s * 1e3);
  std::printf("  ratio to the plain floor: %.2fx (goal: within 1.5x: %s)\n", r / p,
              r / p <= 1.5 ? "met" : "not met");
  std::printf("  ratio to the loss-free floor: %.2fx; without fsync to the plain floor: %.2fx\n",
              r / s, n / p);

  if (argc <= 1) std::filesystem::remove_all(dir);
  return 0;
}
