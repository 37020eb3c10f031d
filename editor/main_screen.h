// The editor's main screen and its run: the values file loaded at start, the nine-entry
// main menu handing each entry to its screen, and the way out through the two closing
// questions, the save and the farewell line.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "editor/values_file.h"
#include "platform/files.h"

namespace editor {

// The farewell written on the cleared screen after a normal end.
inline constexpr std::string_view kFarewell = "Exiting Pelmora Version 2.0 by Tobrenik....";

// Paints the whole main screen: the blue background, the grey panel with the nine labels,
// the logo and the version tag, and in a later version's folder `game_label` (which
// scripts are edited) on a line of its own. Leaves the panel's inside (screen columns 2 to
// 16, rows 2 to 24) as the current window, which the main menu's coordinates refer to.
void DrawMainScreen(platform::Console& con, std::string_view game_label = {});

// The whole run of the editor in `folder`: loads the values file (a failure ends the
// program before anything is drawn), runs the main menu until the user leaves, saves on a
// yes, clears the screen and writes the farewell. Returns the exit code of a normal end, 0.
// With `later`, the folder is a later game version's (see LaterGame).
// `folder` may be the start's look (Folder::ListedOnce): the values file is found through
// it, and everything after meets the folder as it then stands.
int RunEditor(platform::Console& con, const platform::Folder& folder,
              const LaterGame* later = nullptr);

}  // namespace editor
