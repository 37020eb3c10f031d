// Windows system error codes (GetLastError) as DOS error numbers. Pure, so that the table
// is built and tested on every system.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace platform {

// Maps a Windows error code onto the DOS error number. Windows kept DOS's own numbers for
// the first ones, so most go through as they are:
//   2 file not found, 3 path not found (also 15 invalid drive, 161 bad path name,
//   267 not a folder), 4 too many open files, 5 access denied (also 32 and 33, a file
//   another program holds)
//   19 write-protected                                              150
//   21 drive not ready                                              152
//   39, 112 disk full; 1295 quota exceeded; 223 file too large      101
//   29 write fault                                                  160
//   30 read fault                                                   161
//   23 data error (CRC), 1117 device I/O error      161 when reading, 160 otherwise
//   anything else                                                   162
int DosErrorFromWindowsError(uint32_t code, IoDirection direction);

}  // namespace platform
