// Windows error codes to DOS error numbers (see windows_error.h).

#include "platform/windows_error.h"

namespace platform {

// Every code gets a DOS number: one the switch does not list, zero included, falls through to
// kGeneralFailure.
int DosErrorFromWindowsError(uint32_t code, IoDirection direction) {
  switch (code) {
    case 2:
      return kFileNotFound;
    case 3:
    case 15:
    case 161:
    case 267:
      return kPathNotFound;
    case 4:
      return kTooManyOpenFiles;
    case 5:
    case 32:
    case 33:
      return kAccessDenied;
    case 19:
      return kWriteProtected;
    case 21:
      return kDriveNotReady;
    case 39:
    case 112:
    case 223:
    case 1295:
      return kDiskFull;
    case 29:
      return kWriteFault;
    case 30:
      return kReadFault;
    case 23:
    case 1117:
      // Only 23 and 1117 depend on direction: met while reading they give kReadFault, and met in
      // any other direction kWriteFault.
      return direction == IoDirection::kRead ? kReadFault : kWriteFault;
    default:
      return kGeneralFailure;
  }
}

}  // namespace platform
