// Windows error codes as DOS error numbers.

#include "platform/windows_error.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Each row pairs a Windows code and the direction of the failed I/O with the DOS number expected;
// the direction decides only for some codes, e.g. 1117 gives kReadFault on a read but kWriteFault
// on a write and also on kOther.
TEST(WindowsError, MapsOntoDosNumbers) {
  struct Case {
    uint32_t code;
    IoDirection direction;
    int dos;
  };
  const Case cases[] = {
      {2, IoDirection::kOther, kFileNotFound},
      {3, IoDirection::kOther, kPathNotFound},
      {267, IoDirection::kOther, kPathNotFound},  // a file where a folder should be
      {4, IoDirection::kOther, kTooManyOpenFiles},
      {5, IoDirection::kOther, kAccessDenied},
      {32, IoDirection::kOther, kAccessDenied},  // held open by another program
      {112, IoDirection::kWrite, kDiskFull},
      {39, IoDirection::kWrite, kDiskFull},
      {1295, IoDirection::kWrite, kDiskFull},
      {19, IoDirection::kWrite, kWriteProtected},
      {21, IoDirection::kRead, kDriveNotReady},
      {29, IoDirection::kWrite, kWriteFault},
      {30, IoDirection::kRead, kReadFault},
      {1117, IoDirection::kRead, kReadFault},
      {1117, IoDirection::kWrite, kWriteFault},
      {1117, IoDirection::kOther, kWriteFault},
      {87, IoDirection::kOther, kGeneralFailure},
      {0, IoDirection::kOther, kGeneralFailure},
  };
  for (const Case& c : cases) {
    // The streamed code names the failing row, since inside the loop EXPECT_EQ alone would report
    // only the two numbers.
    EXPECT_EQ(DosErrorFromWindowsError(c.code, c.direction), c.dos) << "error " << c.code;
  }
}

}  // namespace
}  // namespace platform
