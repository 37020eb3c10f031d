// Fuzzes the values file through the editor's own load and save, on real files: the input
// is what pelmora.val holds. A file of at least one record is loaded and saved again, and
// every byte of its record must come back (length bytes beyond their field's width, slack,
// control bytes and all), with user.con written beside it and no temporary file left. A
// shorter file must end the program with 100 and change nothing.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "editor/values_file.h"
#include "platform/files.h"
#include "platform/program_end_capture.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "values file: %s\n", what.c_str());
  std::abort();
}

void RemoveWorkFolder();

// One folder for the whole run, on a memory file system where there is one (the saves
// flush every file and the folder).
const std::string& WorkFolder() {
  static const std::string path = [] {
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) {
      const char* tmp = std::getenv("TMPDIR");
      base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::string pattern = base + "/pelmora-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder under " + base);
    return pattern;
  }();
  // Registered once the path exists, so that it runs before the path is destroyed.
  static const bool removed_at_exit = std::atexit(RemoveWorkFolder) == 0;
  (void)removed_at_exit;
  return path;
}

void RemoveWorkFolder() {
  for (const char* name : {"pelmora.val", "user.con"}) {
    ::unlink((WorkFolder() + "/" + name).c_str());
  }
  ::rmdir(WorkFolder().c_str());
}

std::string Path(std::string_view name) { return WorkFolder() + "/" + std::string(name); }

std::set<std::string> Names() {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(WorkFolder().c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
}

std::string ReadAll(const std::string& path) {
  std::string content;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return content;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
    content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return content;
}

void WriteAll(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 ||
      ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    Fail("cannot write " + path);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  ::unlink(Path(editor::kUserConFileName).c_str());
  WriteAll(Path(editor::kValuesFileName), input);

  const platform::Folder folder(WorkFolder());
  const platform::ScopedEndCapture capture;
  values::ValueTable table;
  constexpr size_t kRecord = values::kRecordSize;
  try {
    editor::LoadValues(table, folder);
    if (size < kRecord) Fail("a short values file was loaded");
    editor::SaveAll(table, folder);
  } catch (const platform::ProgramEnded& ended) {
    if (size >= kRecord) {
      Fail("a whole record ended the program with " + std::to_string(ended.exit_code));
    }
    if (ended.exit_code != platform::kReadPastEnd) {
      Fail("a short values file ended the program with " + std::to_string(ended.exit_code));
    }
    if (ReadAll(Path(editor::kValuesFileName)) != input) Fail("a short values file was changed");
    if (Names() != std::set<std::string>{"pelmora.val"}) Fail("files beside a short values file");
    return 0;
  }
  if (ReadAll(Path(editor::kValuesFileName)) != input.substr(0, kRecord)) {
    Fail("the saved record differs from the loaded one");
  }
  if (Names() != std::set<std::string>{"pelmora.val", "user.con"}) Fail("other files after a save");
  return 0;
}
