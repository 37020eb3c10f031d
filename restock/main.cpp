// restock: asks three questions and puts USER.CON, GAME.CON and DEFS.CON in the current
// folder back to their stock text. Answers --help and --version, ignores any other argument;
// exit code 0, the DOS error number of a failed file operation, or 255 after the break key;
// 1, with nothing touched, in a later version's folder whose DUKE3D.GRP lacks its scripts.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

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
    "text, byte for byte: 1.3d's, or in a later version's folder (Atomic Edition, or\n"
    "a port running its GRP) the game's own from its DUKE3D.GRP. Asks one question\n"
    "per file, always in that order: a yes rewrites the file at once (a dot per\n"
    "step), a no leaves it alone. No backup is made. Needs a terminal of 80 x 25.\n"
    "\n"
    "Keys: Y or N (either case) answers; so does a click on the Y or the N.\n"
    "Ctrl+C ends at once.\n"
    "\n"
    "Exit codes: 0 after a normal end; a DOS error number after a file failure,\n"
    "shown as \"Runtime error NNN at XXXX:XXXX.\"; 255 after Ctrl+C; 129 and 143 when\n"
    "ended by SIGHUP or SIGTERM; 1 when not started on a terminal, or in a later\n"
    "version's folder whose DUKE3D.GRP lacks one of the three (the reason is\n"
    "named), which is left untouched.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

constexpr const char* kVersion = "restock " PELMORA_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = platform::AnswerStandardOption(argc, argv, kHelp, kVersion)) {
    return *answered;
  }
  const platform::Folder folder(".");
  // A later game version's folder gets that game's own scripts, the GRP's entries; without
  // all three of them it is refused before anything is drawn or touched.
  std::optional<restock::GameScripts> game_scripts;
  // The look lists the folder at most once; the resets meet it as it stands then.
  if (const std::optional<scripts::LaterGameFolder> game =
          scripts::LookAtGameFolder(folder.ListedOnce())) {
    game_scripts.emplace();
    for (size_t i = 0; i < scripts::kScriptNames.size(); ++i) {
      const std::string_view name = scripts::kScriptNames[i];
      std::optional<std::string> text = scripts::ReadGrpScript(*game, name);
      if (!text) {
        const std::string reason =
            game->grp ? "cannot restore this later version's scripts: " + game->grp_name +
                            " holds no " + std::string(name) + " that can be read"
                      : "cannot restore this later version's scripts (" + game->found +
                            " names BOSS4): no " + std::string(scripts::kGrpName) +
                            " here that can be read";
        std::fputs(scripts::FolderRefusal("restock", reason).c_str(), stderr);
        return scripts::kRefusedFolderExitCode;
      }
      game_scripts->texts[i] = std::move(*text);
      game_scripts->names[i] = game->grp->Find(name)->name;
    }
  }
  // No colours are set: everything shows in the terminal's own colours.
  platform::TerminalOptions options;
  options.default_colors = true;
  const auto terminal = platform::OpenTerminal(options);
  platform::Console console(*terminal);

  console.ClearWindow();
  restock::RunResetDialogue(console, folder, game_scripts ? &*game_scripts : nullptr);
  // The screen stays as it is, the cursor at column 1 under the last result.
  console.Flush();
  return 0;
}
