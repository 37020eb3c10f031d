// pelmora, the value editor: the real terminal, the current folder, and the editor's run.
// Answers --help and --version; any other argument is ignored.
// A later version's folder that cannot be served is refused before anything else
// is read or written (exit code 1, nothing touched).

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "editor/main_screen.h"
#include "editor/values_file.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/program_path.h"
#include "platform/terminal.h"
#include "scripts/game_version.h"

namespace {

constexpr const char* kHelp =
    "Usage: pelmora [--help | --version]\n"
    "Edits the values of Duke Nukem 3D (health, armor, inventory, ammunition, weapon\n"
    "and enemy strengths, blast radii) through DOS-style menus; on leaving, writes\n"
    "the game's USER.CON and the values file pelmora.val in the current folder.\n"
    "Needs a terminal of at least 80 x 25. A 1.3d folder needs a values file: copy\n"
    "  " PELMORA_FACTORY_VALUES "\n"
    "there. A later version's folder (Atomic Edition, or a port running its GRP)\n"
    "starts from the game's own values and keeps its own USER.CON but for them.\n"
    "\n"
    "Keys: arrows move, Enter chooses, Esc goes back; PgUp/PgDn turn the pages of\n"
    "the setup viewer; F1 opens the notes of the UDC chart; in a UDC entry type\n"
    "digits, Backspace erases, Enter stores, Esc abandons. Ctrl+C ends at once\n"
    "without saving. Mouse: a click chooses an entry or answers Y or N, the wheel\n"
    "moves (and turns pages), a right click or a click outside the box goes back.\n"
    "\n"
    "Exit codes: 0 after a normal end; a DOS error number after a file failure,\n"
    "shown as \"Runtime error NNN at XXXX:XXXX.\" (2: no pelmora.val in a 1.3d\n"
    "folder); 255 after Ctrl+C; 129 and 143 when ended by SIGHUP or SIGTERM; 1 when\n"
    "not started on a terminal, or in a later version's folder it cannot serve\n"
    "(the reason is named), which is left untouched.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

constexpr const char* kVersion = "pelmora " PELMORA_VERSION "\n";

// The values file of the current folder, when it was missing at start.
std::string* missing_values_file = nullptr;

// Where a factory values file may be, in the order asked: where an install under any
// prefix puts it, found from the running program's own place (bin/ -> share/pelmora/);
// where this build installs it; the one this build made.
std::vector<std::string> FactoryValuesPlaces() {
  std::vector<std::string> places;
  const std::string program = platform::ProgramPath();
  if (!program.empty()) {
    places.push_back(platform::NormalPath(platform::JoinPath(
        platform::FolderOfPath(program), PELMORA_FACTORY_VALUES_FROM_PROGRAM)));
  }
  places.emplace_back(PELMORA_FACTORY_VALUES);
  places.emplace_back(PELMORA_BUILT_VALUES);
  return places;
}

// What stands at `path` (links followed).
platform::FileKind KindOf(const std::string& path) {
  platform::FileStatus status;
  if (platform::FileSystem::Real().PathStatus(path, &status) != 0) {
    return platform::FileKind::kMissing;
  }
  return status.kind;
}

// After the report of a missing values file (error 2), one line on standard error names
// the factory values file: the first of its places that holds one, else where this build
// installs it. The report itself and the exit code stay as they are.
// Runs at exit; a normal end has already cleared `missing_values_file`.
void HintAtFactoryValues() {
  if (missing_values_file == nullptr ||
      KindOf(*missing_values_file) != platform::FileKind::kMissing) {
    return;
  }
  std::string factory = PELMORA_FACTORY_VALUES;
  for (const std::string& place : FactoryValuesPlaces()) {
    if (KindOf(place) == platform::FileKind::kRegular) {
      factory = place;
      break;
    }
  }
  const std::string hint =
      "pelmora: copy the factory values file " + factory + " into this folder\n";
  std::fflush(stdout);
  std::fputs(hint.c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = platform::AnswerStandardOption(argc, argv, kHelp, kVersion)) {
    return *answered;
  }
  // The look at start (the game's scripts, its GRP, the values file) lists the folder at
  // most once; the editor's saves meet it as it stands then (RunEditor).
  const platform::Folder folder = platform::Folder(".").ListedOnce();
  // A later game version's folder is served from its own USER.CON, or refused before
  // anything is drawn or touched when it cannot be.
  std::optional<editor::LaterGame> later;
  if (const std::optional<scripts::LaterGameFolder> game = scripts::LookAtGameFolder(folder)) {
    std::variant<scripts::LaterUserCon, std::string> served = scripts::ServeLaterUserCon(*game);
    if (const std::string* reason = std::get_if<std::string>(&served)) {
      std::fputs(scripts::FolderRefusal("pelmora", *reason).c_str(), stderr);
      return scripts::kRefusedFolderExitCode;
    }
    later.emplace(std::get<scripts::LaterUserCon>(std::move(served)));
  }
  // The window title says which scripts are edited, as the main screen does.
  platform::TerminalOptions options;
  if (later) options.title = "pelmora - " + later->label;
  const auto terminal = platform::OpenTerminal(options);
  static std::string values_file = folder.Resolve(editor::kValuesFileName);
  if (!later && KindOf(values_file) == platform::FileKind::kMissing) {
    // Loading will end the program with error 2; the hint follows the report at exit.
    missing_values_file = &values_file;
    std::atexit(HintAtFactoryValues);
  }
  platform::Console con(*terminal);
  const int exit_code = editor::RunEditor(con, folder, later ? &*later : nullptr);
  missing_values_file = nullptr;
  return exit_code;
}
