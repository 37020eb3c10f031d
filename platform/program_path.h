// Where the running program's own file is, for files that are installed beside it.
#pragma once

#include <string>

namespace platform {

// The full path of the running program's executable file (UTF-8); empty when the system
// does not tell.
std::string ProgramPath();

}  // namespace platform
