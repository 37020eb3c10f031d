// restock: asks three questions and puts USER.CON, GAME.CON and DEFS.CON in the current
// folder back to their stock text. Takes no arguments; exit code 0, the DOS error number
// of a failed file operation, or 255 after the break key.

#include "platform/console.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "restock/reset_jobs.h"

int main() {
  // No colours are set: everything shows in the terminal's own colours.
  platform::Terminal::Options options;
  options.default_colors = true;
  const auto terminal = platform::Terminal::Open(options);
  platform::Console console(*terminal);

  console.ClearWindow();
  restock::RunResetDialogue(console, platform::Folder("."));
  // The screen stays as it is, the cursor at column 1 under the last result.
  console.Flush();
  return 0;
}
