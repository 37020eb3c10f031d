// Temporary folders and whole-file helpers of the tests.

#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/paths.h"

namespace testing_support {

// Tries up to 100 random names. create_directory returns false with no error when the name already
// exists, and then the loop tries again. Any other error throws at once. After 100 collisions the
// constructor throws file_exists.
TempFolder::TempFolder() {
  // A new name in the system's folder for temporary files (/tmp), made by this call alone.
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // %08x always gives eight hex digits of the random value.
    std::snprintf(name, sizeof name, "pelmora-test-%08x", static_cast<unsigned>(random()));
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = (base / name).string();
      return;
    }
    if (error) throw std::system_error(error, "create_directory");
  }
  throw std::system_error(std::make_error_code(std::errc::file_exists), "create_directory");
}

TempFolder::~TempFolder() {
  // Errors are swallowed so that the destructor never throws, even if the folder is already gone.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::operator/(std::string_view name) const {
  return platform::JoinPath(path_, name);
}

std::set<std::string> TempFolder::Names() const {
  std::set<std::string> names;
  // Only file names are collected, not full paths. directory_iterator skips "." and "..", and it
  // throws if the folder cannot be opened.
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string ReadAll(const std::string& path) {
  // A file that cannot be opened leaves the stream failed, and the iterator range is then empty,
  // giving "".
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, std::string_view content) {
  // Binary mode keeps the bytes exactly, with no newline translation.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool MakeFifo(const std::string& path) {
#ifdef _WIN32
  static_cast<void>(path);
  return false;
#else
  // The mode 0644 is further limited by the process umask. Any failure, including an existing
  // path, returns false.
  return ::mkfifo(path.c_str(), 0644) == 0;
#endif
}

void WriteLines(const platform::Folder& folder, const std::string& name,
                const std::vector<std::string>& lines) {
  platform::OutputFile file = platform::OutputFile::Create(folder, name);
  // Each line goes through the checked file's WriteLine, and Close is called explicitly once all
  // are written.
  for (const std::string& line : lines) file.WriteLine(line);
  file.Close();
}

platform::ProgramEnded Ending(const std::function<void()>& action) {
  // The capture stays alive for the whole action. Only ProgramEnded is caught, and any other
  // exception propagates to the test.
  platform::ScopedEndCapture capture;
  try {
    action();
  } catch (const platform::ProgramEnded& ended) {
    return ended;
  }
  // -1 with an empty report marks that the action returned without ending the program.
  return platform::ProgramEnded{-1, ""};
}

}  // namespace testing_support
