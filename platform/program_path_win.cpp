// The program's own path on Windows: the module file name of the executable.

#include <windows.h>

#include <string>

#include "platform/program_path.h"

namespace platform {

std::filesystem::path ProgramPath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name);
    }
    name.resize(name.size() * 2);  // cut short: a longer buffer
  }
}

}  // namespace platform
