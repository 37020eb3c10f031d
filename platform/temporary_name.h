// The names of a save's temporary files, "<name>.tmp-<pid>-<n>": read back to find the
// process that wrote one, so that those of a save killed outright can be removed.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The writer's process number in a temporary file's name "<stem><pid>-<n>" (both numbers
// decimal digits only, the pid below 2^31), or 0 when `name` is not of that form.
uint32_t WriterOfTemporary(std::string_view name, std::string_view stem);

}  // namespace platform
