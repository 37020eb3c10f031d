// The program end's signals on Windows, which has none to hold or to end by: the
// console's control handler only sets the break flag, and a program ended from outside
// ends with 128 + the number, as a shell reports a signal.

#include "platform/signals.h"

#include <io.h>
#include <stdlib.h>

namespace platform {

void HoldSignals() noexcept {}
void ReleaseSignals() noexcept {}

void RemoveFileNow(const char* path) noexcept { ::_unlink(path); }

void EndAsSignal(int signal_number) { ::_exit(128 + signal_number); }

}  // namespace platform
