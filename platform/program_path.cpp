// The program's own path on POSIX systems: the kernel's link to the running executable.

#include "platform/program_path.h"

#include <system_error>

namespace platform {

std::filesystem::path ProgramPath() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program;
}

}  // namespace platform
