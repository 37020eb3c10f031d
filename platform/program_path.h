// Where the running program's own file is, for files that are installed beside it.
#pragma once

#include <filesystem>

namespace platform {

// The full path of the running program's executable file; empty when the system does not
// tell.
std::filesystem::path ProgramPath();

}  // namespace platform
