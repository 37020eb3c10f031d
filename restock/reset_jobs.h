// The reset tool's dialogue: three fixed jobs, each a yes/no question that, on yes, puts
// one script file (USER.CON, GAME.CON, DEFS.CON) back to its stock text with a progress
// dot per step.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"

namespace restock {

// Writes piece `piece` (1-based, in file order) of a job's file.
using PieceWriter = void (*)(platform::OutputFile& file, int piece);

struct ResetJob {
  std::string_view question;  // 26 characters; column 26 is its closing blank
  int row;                    // screen row of the question
  std::string_view label;     // progress label, 17 characters
  std::string_view file_name;  // lower case, in the current folder
  int pieces;
  PieceWriter write_piece;
  std::string_view refusal;  // 19 characters
};

// The answer stands in this column of the question's row, over the closing blank.
inline constexpr int kAnswerColumn = 26;
inline constexpr std::string_view kDone = " Done.";

// The jobs in the order they run.
const std::array<ResetJob, 3>& ResetJobs();

// Reads keys until one, upper-cased, is Y or N; shows it in the answer column and returns
// it. Every key read leaves the cursor on the answer column; a 0 (the first code of an
// extended key) is read like any other key, so an extended key is judged by its scan code.
char ReadAnswer(platform::Console& console, const ResetJob& job);

// Creates the job's file in `folder`, writes its pieces and closes it, calling `step`
// before the creation, once the file exists, after each piece and once it is closed
// (pieces + 3 calls). A failure ends the program with the run-time error report; the file
// then stays as it was.
void WriteStockFile(const platform::Folder& folder, const ResetJob& job,
                    const std::function<void()>& step);

// A later game version's own stock scripts, in the jobs' order: each the GRP's entry, byte
// for byte, and the GRP's name for it.
struct GameScripts {
  std::array<std::string, 3> texts;
  std::array<std::string, 3> names;
};

// The same for a later version: `text` written byte for byte under the name that stands in
// `folder` in any case, else `name`, in as many pieces as the job has (each ending at a line
// end where the text has one), so that the progress shows as for 1.3d.
void WriteGameScript(const platform::Folder& folder, const ResetJob& job, std::string_view text,
                     std::string_view name, const std::function<void()>& step);

// The whole dialogue on `console`: for each job its question, the answer, then the work
// with a dot per step and " Done.", or the refusal; an empty row between jobs. Ends with
// the cursor at column 1 of the row under the last result. With `game` (a later version's
// folder), each yes writes that game's own script instead of 1.3d's.
void RunResetDialogue(platform::Console& console, const platform::Folder& folder,
                      const GameScripts* game = nullptr);

}  // namespace restock
