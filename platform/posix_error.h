// POSIX error numbers (errno) as DOS error numbers: the mapping the POSIX file system
// (files_posix.cpp, where the table is) reports through.
#pragma once

#include "platform/file_system.h"

namespace platform {

// The DOS error number for errno `err` met while doing `direction`.
int DosErrorFromErrno(int err, IoDirection direction);

}  // namespace platform
