// The program's own path on POSIX systems: the kernel's link to the running executable.

#include <string>

#include "platform/file_system.h"
#include "platform/program_path.h"

namespace platform {

std::string ProgramPath() {
  std::string program;
  if (!FileSystem::Real().ReadLink("/proc/self/exe", &program)) return {};
  return program;
}

}  // namespace platform
