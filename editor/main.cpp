// pelmora, the value editor: the real terminal, the current folder, and the editor's run.
// Takes no arguments; any that are given are ignored.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "editor/main_screen.h"
#include "editor/values_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"

namespace {

// The values file of the current folder, when it was missing at start.
std::string* missing_values_file = nullptr;

// After the report of a missing values file (error 2), one line on standard error says
// where the factory values file is. The report itself and the exit code stay as they are.
// Runs at exit; a normal end has already cleared `missing_values_file`.
void HintAtFactoryValues() {
  std::error_code error;
  if (missing_values_file == nullptr ||
      std::filesystem::exists(*missing_values_file, error)) {
    return;
  }
  std::string hint = "pelmora: copy the factory values file " +
                     std::string(PELMORA_FACTORY_VALUES);
  if (std::filesystem::is_regular_file(PELMORA_BUILT_VALUES, error)) {
    hint += " (or " + std::string(PELMORA_BUILT_VALUES) + ")";
  }
  hint += " into this folder\n";
  std::fflush(stdout);
  std::fputs(hint.c_str(), stderr);
}

}  // namespace

int main() {
  const platform::Folder folder(".");
  const auto terminal = platform::Terminal::Open();
  static std::string values_file = folder.Resolve(editor::kValuesFileName);
  std::error_code error;
  if (!std::filesystem::exists(values_file, error)) {
    // Loading will end the program with error 2; the hint follows the report at exit.
    missing_values_file = &values_file;
    std::atexit(HintAtFactoryValues);
  }
  platform::Console con(*terminal);
  const int exit_code = editor::RunEditor(con, folder);
  missing_values_file = nullptr;
  return exit_code;
}
