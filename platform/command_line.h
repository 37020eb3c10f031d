// The two options every command-line program answers, --help and --version. They are looked
// for before anything else is done: no terminal is opened, no terminal mode changed and no
// file touched. Every other argument is ignored.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class StandardOption { kNone, kHelp, kVersion };

// The first argument after the program's name that is exactly "--help" or "--version".
StandardOption FindStandardOption(int argc, const char* const* argv);

// When FindStandardOption finds one, writes `help` or `version` to standard output and
// returns the exit code: 0, or 1 when the text could not be written whole. Otherwise
// nothing is written and nothing is returned.
std::optional<int> AnswerStandardOption(int argc, const char* const* argv, std::string_view help,
                                        std::string_view version);

}  // namespace platform
