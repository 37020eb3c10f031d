// The names of a save's temporary files, "<name>.tmp-<pid>-<n>" beside the file saved:
// made for a save, and read back to find the process that wrote one, so that those of a
// save killed outright can be removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The `serial`th temporary file of process `process_id` for the file at `target`.
std::string TemporaryName(std::string_view target, uint32_t process_id, unsigned serial);

// The writer's process number in `name` when it is the name of a temporary file for the
// file called `target_name` in the same folder ("<target_name>.tmp-" in any case, as DOS
// compared names, then "<pid>-<n>", both decimal digits only, the pid below 2^31), or 0
// when it is not.
uint32_t WriterOfTemporary(std::string_view name, std::string_view target_name);

}  // namespace platform
