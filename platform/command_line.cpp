/*
 * Finds the first argument that is exactly "--help" or "--version", writes the matching text to
 * standard output, and turns whether it went out whole into an exit code.
 */
#include "platform/command_line.h"

#include <cstdio>
#include <string_view>

namespace platform {

StandardOption FindStandardOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    // A null entry counts as an empty argument and matches nothing.
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    if (argument == "--help") return StandardOption::kHelp;
    if (argument == "--version") return StandardOption::kVersion;
  }
  return StandardOption::kNone;
}

std::optional<int> AnswerStandardOption(int argc, const char* const* argv, std::string_view help,
                                        std::string_view version) {
  std::string_view text;
  switch (FindStandardOption(argc, argv)) {
    case StandardOption::kNone: return std::nullopt;
    case StandardOption::kHelp: text = help; break;
    case StandardOption::kVersion: text = version; break;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // A short write or a failed flush both yield 1.
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace platform
