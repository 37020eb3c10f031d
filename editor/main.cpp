// pelmora, the value editor: the real terminal, the current folder, and the editor's run.
// Answers --help and --version; any other argument is ignored.
// A folder that holds a later version of the game is refused before anything else
// is read or written (exit code 1, nothing touched).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "editor/main_screen.h"
#include "editor/values_file.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/program_path.h"
#include "platform/terminal.h"
#include "scripts/game_version.h"

namespace {

constexpr const char* kHelp =
    "Usage: pelmora [--help | --version]\n"
    "Edits 57 values of Duke Nukem 3D 1.3d (health, armor, inventory, ammunition,\n"
    "weapon strengths, blast radii, enemy strengths) through DOS-style menus and, on\n"
    "leaving, writes the game's USER.CON from them and the values file pelmora.val.\n"
    "Works in the current folder, on a terminal of at least 80 x 25. The folder\n"
    "needs a values file: copy the factory one there, from\n"
    "  " PELMORA_FACTORY_VALUES "\n"
    "\n"
    "Keys: arrows move, Enter chooses, Esc goes back; PgUp/PgDn turn the pages of\n"
    "the setup viewer; F1 opens the notes of the UDC chart; in a UDC entry type\n"
    "digits, Backspace erases, Enter stores, Esc abandons. Ctrl+C ends at once\n"
    "without saving. Mouse: a click chooses a menu entry or the Y or N of a\n"
    "question, the wheel moves (and turns pages), a right click or a click outside\n"
    "the box goes back.\n"
    "\n"
    "Exit codes: 0 after a normal end; a DOS error number after a file failure,\n"
    "shown as \"Runtime error NNN at XXXX:XXXX.\" (2 when the folder has no\n"
    "pelmora.val); 255 after Ctrl+C; 129 and 143 when ended by SIGHUP or SIGTERM;\n"
    "1 when not started on a terminal, or in a folder of a later game version than\n"
    "1.3d (its scripts name BOSS4), which is left untouched.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

constexpr const char* kVersion = "pelmora " PELMORA_VERSION "\n";

// The values file of the current folder, when it was missing at start.
std::string* missing_values_file = nullptr;

// Where a factory values file may be, in the order asked: where an install under any
// prefix puts it, found from the running program's own place (bin/ -> share/pelmora/);
// where this build installs it; the one this build made.
std::vector<std::filesystem::path> FactoryValuesPlaces() {
  std::vector<std::filesystem::path> places;
  const std::filesystem::path program = platform::ProgramPath();
  if (!program.empty()) {
    places.push_back(
        (program.parent_path() / PELMORA_FACTORY_VALUES_FROM_PROGRAM).lexically_normal());
  }
  places.emplace_back(PELMORA_FACTORY_VALUES);
  places.emplace_back(PELMORA_BUILT_VALUES);
  return places;
}

// After the report of a missing values file (error 2), one line on standard error names
// the factory values file: the first of its places that holds one, else where this build
// installs it. The report itself and the exit code stay as they are.
// Runs at exit; a normal end has already cleared `missing_values_file`.
void HintAtFactoryValues() {
  std::error_code error;
  if (missing_values_file == nullptr ||
      std::filesystem::exists(*missing_values_file, error)) {
    return;
  }
  std::filesystem::path factory = PELMORA_FACTORY_VALUES;
  for (const std::filesystem::path& place : FactoryValuesPlaces()) {
    if (std::filesystem::is_regular_file(place, error)) {
      factory = place;
      break;
    }
  }
  const std::string hint =
      "pelmora: copy the factory values file " + factory.string() + " into this folder\n";
  std::fflush(stdout);
  std::fputs(hint.c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = platform::AnswerStandardOption(argc, argv, kHelp, kVersion)) {
    return *answered;
  }
  if (const auto found = scripts::FindLaterGameVersion(".")) {
    std::fputs(scripts::LaterGameVersionRefusal("pelmora", *found).c_str(), stderr);
    return scripts::kLaterGameVersionExitCode;
  }
  const platform::Folder folder(".");
  const auto terminal = platform::OpenTerminal();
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
