// The reset tool's jobs and dialogue.

#include "restock/reset_jobs.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "scripts/stock_texts.h"
#include "scripts/user_con.h"

namespace restock {
namespace {

using platform::Console;
using platform::OutputFile;

// USER.CON: the editor's section order with the stock settings section second.
void WriteUserConPiece(OutputFile& file, int piece) {
  // Indexed by piece minus one, so piece 1 writes the header and piece 8 the equipment sounds;
  // piece must lie from 1 to 8, the table's size.
  static constexpr void (*kSections[])(OutputFile&) = {
      scripts::WriteHeaderSection,      scripts::WriteStockSettingsSection,
      scripts::WriteQuotesSection,      scripts::WriteLevelNamesSection,
      scripts::WriteMusicSection,       scripts::WriteActorSoundsSection,
      scripts::WriteWeaponSoundsSection, scripts::WriteEquipmentSoundsSection,
  };
  kSections[piece - 1](file);
}

void WriteGameConPiece(OutputFile& file, int piece) {
  scripts::WritePiece(file, scripts::StockGameCon(piece));
}

void WriteDefsConPiece(OutputFile& file, int piece) {
  scripts::WritePiece(file, scripts::StockDefsCon(piece));
}

// Rows 1, 4 and 7: each job takes its question's row, the result row under it and one empty row,
// so the next question stands three rows down.
constexpr std::array<ResetJob, 3> kJobs = {{
    {"Reset USER.CON? <Y/N> ==> ", 1, "Reseting USER.CON", "user.con",
     scripts::kUserConSections, WriteUserConPiece, "USER.CON not reset."},
    {"Reset GAME.CON? <Y/N> ==> ", 4, "Reseting GAME.CON", "game.con",
     scripts::kGameConPieces, WriteGameConPiece, "GAME.CON not reset."},
    {"Reset DEFS.CON? <Y/N> ==> ", 7, "Reseting DEFS.CON", "defs.con",
     scripts::kDefsConPieces, WriteDefsConPiece, "DEFS.CON not reset."},
}};

// Checked at compile time because ReadAnswer writes at kAnswerColumn, which lands on the closing
// blank only when each question is exactly that long.
static_assert([] {
  for (const ResetJob& job : kJobs) {
    if (job.question.size() != kAnswerColumn || job.question.back() != ' ') return false;
    if (job.label.size() != 17 || job.refusal.size() != 19) return false;
  }
  return true;
}());

// Shifts only a to z; any other byte, the 0 that starts an extended key included, comes back
// unchanged.
constexpr uint8_t UpperCase(uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 'a' + 'A') : key;
}

}  // namespace

const std::array<ResetJob, 3>& ResetJobs() { return kJobs; }

// For clicks, find gives 16 for "<Y/N>" in each question, so yes_column is 18 and the N is matched
// at 20.
char ReadAnswer(Console& console, const ResetJob& job) {
  // A click on the Y or the N of "<Y/N>" answers too.
  const int yes_column = static_cast<int>(job.question.find("<Y/N>")) + 2;
  for (;;) {
    uint8_t key = UpperCase(console.ReadKey());
    const auto& mouse = console.Mouse();
    // A left press on this job's row over the Y or the N replaces the key just read; any other
    // click leaves that key to decide.
    if (mouse && mouse->action == term::MouseEvent::Action::kPress &&
        mouse->button == term::MouseEvent::Button::kLeft && mouse->row == job.row) {
      if (mouse->column == yes_column) key = 'Y';
      if (mouse->column == yes_column + 2) key = 'N';
    }
    // Every key, answered or not, returns the cursor to the answer column, so the Y or N is
    // written over the closing blank.
    console.GotoXY(kAnswerColumn, job.row);
    if (key == 'Y' || key == 'N') {
      console.Write(key);
      return static_cast<char>(key);
    }
  }
}

void WriteStockFile(const platform::Folder& folder, const ResetJob& job,
                    const std::function<void()>& step) {
  step();
  OutputFile file = OutputFile::Create(folder, job.file_name);
  step();
  for (int piece = 1; piece <= job.pieces; ++piece) {
    job.write_piece(file, piece);
    step();
  }
  file.Close();
  step();
}

void WriteGameScript(const platform::Folder& folder, const ResetJob& job, std::string_view text,
                     std::string_view name, const std::function<void()>& step) {
  step();
  OutputFile file = OutputFile::CreateAsSpelt(folder, name);
  step();
  // Piece k ends at the first line end from k / pieces of the text on; the last at its end.
  const auto pieces = static_cast<size_t>(job.pieces);
  size_t at = 0;
  for (size_t piece = 1; piece <= pieces; ++piece) {
    size_t end = text.size();
    if (piece < pieces) {
      // The max keeps a piece from starting before the last one ended: 100 bytes in 4 pieces with
      // the first line end at byte 60 give piece 1 bytes 0 to 60, and piece 2 then searches from
      // 61, not 50.
      const size_t line_end = text.find('\n', std::max(at, text.size() * piece / pieces));
      // With no line end left, this piece takes the rest and later pieces write nothing, yet each
      // still calls step, so there are still pieces + 3 dots.
      if (line_end != std::string_view::npos) end = line_end + 1;
    }
    file.WriteBytes(text.substr(at, end - at));
    at = end;
    step();
  }
  file.Close();
  step();
}

void RunResetDialogue(Console& console, const platform::Folder& folder, const GameScripts* game) {
  // Indexed rather than ranged because job i takes game->texts[i] and game->names[i].
  for (size_t i = 0; i < kJobs.size(); ++i) {
    const ResetJob& job = kJobs[i];
    console.Write(job.question);
    const char answer = ReadAnswer(console, job);
    console.NewLine();
    if (answer == 'Y') {
      console.Write(job.label);
      // Each dot is shown at once, so the user sees the file being written.
      const auto dot = [&console] {
        console.Write('.');
        console.Flush();
      };
      if (game != nullptr) {
        WriteGameScript(folder, job, game->texts[i], game->names[i], dot);
      } else {
        WriteStockFile(folder, job, dot);
      }
      console.Write(kDone);
    } else {
      console.Write(job.refusal);
    }
    console.NewLine();
    // No empty row follows the last job, so the cursor ends at column 1 under its result.
    if (&job != &kJobs.back()) console.NewLine();
  }
}

}  // namespace restock
