// Temporary folders for the tests, whole files read and written in one call, and how an
// action ended the program when the end is captured.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/program_end_capture.h"

namespace testing_support {

// A fresh folder in the system's folder for temporary files (/tmp), removed with everything
// in it when the object goes. A folder that cannot be made throws, so that no test writes
// beside it by mistake.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` (which may hold further folders) inside this folder, joined as the
  // checked files join it.
  std::string operator/(std::string_view name) const;
  // The names of the entries directly inside the folder.
  std::set<std::string> Names() const;

 private:
  std::string path_;
};

// Every byte of the file at `path`; "" when it cannot be read.
std::string ReadAll(const std::string& path);

// Makes the file at `path` hold exactly `content`, creating or truncating it.
void WriteAll(const std::string& path, std::string_view content);

// Whether the system has FIFOs (named pipes that a reader waits on) in its folders, and
// makes one at `path` (false where it cannot, or has none: Windows).
#ifdef _WIN32
inline constexpr bool kHasFifos = false;
#else
inline constexpr bool kHasFifos = true;
#endif
bool MakeFifo(const std::string& path);

// Saves `name` in `folder` through the checked files, one CR LF line per entry.
void WriteLines(const platform::Folder& folder, const std::string& name,
                const std::vector<std::string>& lines);

// Runs `action` with the program's end captured and returns how the program ended;
// exit code -1 and no report when it did not end.
platform::ProgramEnded Ending(const std::function<void()>& action);

}  // namespace testing_support
