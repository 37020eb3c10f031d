// restock: asks three questions and puts USER.CON, GAME.CON and DEFS.CON in the current
// folder back to their stock text. Answers --help and --version, ignores any other argument;
// exit code 0, the DOS error number of a failed file operation, or 255 after the break key;
// 1, with nothing touched, in a folder that holds a later version of the game.

#include <cstdio>

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "restock/reset_jobs.h"
#include "scripts/game_version.h"

namespace {

constexpr const char* kHelp =
    "Usage: restock [--help | --version]\n"
    "Puts USER.CON, GAME.CON and DEFS.CON in the current folder back to their stock\n"
    "text of Duke Nukem 3D 1.3d, byte for byte. Asks one question per file, always\n"
    "in that order: a yes rewrites the file at once (a dot per step), a no leaves it\n"
    "alone. No backup is made. Runs on a terminal of at least 80 x 25.\n"
    "\n"
    "Keys: Y or N (either case) answers; so does a click on the Y or the N.\n"
    "Ctrl+C ends at once.\n"
    "\n"
    "Exit codes: 0 after a normal end; a DOS error number after a file failure,\n"
    "shown as \"Runtime error NNN at XXXX:XXXX.\"; 255 after Ctrl+C; 129 and 143 when\n"
    "ended by SIGHUP or SIGTERM; 1 when not started on a terminal, or in a folder\n"
    "of a later game version than 1.3d (its scripts name BOSS4), left untouched.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

constexpr const char* kVersion = "restock " PELMORA_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = platform::AnswerStandardOption(argc, argv, kHelp, kVersion)) {
    return *answered;
  }
  if (const auto found = scripts::FindLaterGameVersion(".")) {
    std::fputs(scripts::LaterGameVersionRefusal("restock", *found).c_str(), stderr);
    return scripts::kLaterGameVersionExitCode;
  }
  // No colours are set: everything shows in the terminal's own colours.
  platform::TerminalOptions options;
  options.default_colors = true;
  const auto terminal = platform::OpenTerminal(options);
  platform::Console console(*terminal);

  console.ClearWindow();
  restock::RunResetDialogue(console, platform::Folder("."));
  // The screen stays as it is, the cursor at column 1 under the last result.
  console.Flush();
  return 0;
}
