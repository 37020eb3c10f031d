// Writes the seed corpus of grp_file_fuzz: small GRP files shaped like a game's (art first,
// then the scripts), whose scripts are a few made-up lines and templates made from the
// editor's own list of defines with made-up numbers. Nothing here comes from a game.
//   grp_file_seeds <folder>     (fuzz/corpus/grp_file_fuzz)
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "scripts/user_con_template.h"
#include "tests/support/grp_image.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using testing_support::GrpImage;

// A USER.CON that serves as a template: every define the editor writes, with made-up
// numbers as wide as their fields allow, `skipped` left out, lines ending in `end`.
std::string Template(const std::string& end, const std::string& skipped = "") {
  std::string text = "// made-up settings for the fuzzer's seeds" + end + end;
  int n = 7;
  for (const scripts::TemplateDefine& define : scripts::kTemplateDefines) {
    n = (n * 37 + 11) % 1000;
    if (define.identifier == skipped) continue;
    std::string line = "define " + std::string(define.identifier);
    line += std::string(line.size() < 32 ? 32 - line.size() : 1, ' ');
    line += std::to_string(n);  // below 1000: fits every field
    text += line + end;
  }
  return text;
}

const std::string kArt = std::string(40, '\x01') + "made-up art" + std::string(13, '\0');
const std::string kShortUserCon = "// made up\ndefine MAXPLAYERHEALTH 100\n";
const std::string kLaterGameCon = "// a made-up game script\nactor BOSS4 1\nenda\n";
const std::string kGameCon = "// a made-up game script\nactor LIZTROOP 1\nenda\n";
const std::string kDefsCon = "define LIZTROOP 1111\ndefine BOSS4 1234\n";

bool Write(const std::string& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grp_file_seeds <folder>\n");
    return 2;
  }
  const std::string later = GrpImage({{"TILES000.ART", kArt},
                                      {"USER.CON", Template("\n")},
                                      {"GAME.CON", kLaterGameCon},
                                      {"DEFS.CON", kDefsCon}});
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"later", later},
      {"later-crlf-lower-case", GrpImage({{"TILES000.ART", kArt},
                                          {"defs.con", kDefsCon},
                                          {"user.con", Template("\r\n")},
                                          {"game.con", kLaterGameCon}})},
      {"v13", GrpImage({{"TILES000.ART", kArt},
                        {"USER.CON", kShortUserCon},
                        {"GAME.CON", kGameCon},
                        {"DEFS.CON", "define LIZTROOP 1111\n"}})},
      {"boss4-in-comments",
       GrpImage({{"GAME.CON", "// BOSS4 only here\n/* and BOSS4\n here */ define XBOSS4 1\n"},
                 {"USER.CON", kShortUserCon}})},
      {"no-user-con", GrpImage({{"TILES000.ART", kArt}, {"GAME.CON", kLaterGameCon}})},
      {"template-refused", GrpImage({{"USER.CON", Template("\n", "MAXFREEZEAMMO")},
                                     {"GAME.CON", kLaterGameCon}})},
      {"user-con-twice", GrpImage({{"USER.CON", kShortUserCon},
                                   {"user.con", Template("\n")},
                                   {"DEFS.CON", kDefsCon}})},
      {"name-with-nul", GrpImage({{std::string("USER.CON\0ART", 12), Template("\n")},
                                  {"TILES001.ART", kArt}})},
      {"empty-last-entry", GrpImage({{"GAME.CON", kLaterGameCon}, {"DEFS.CON", ""}})},
      {"no-entries", GrpImage({})},
      // Damaged: each is refused whole.
      {"bad-signature", "KenSilverm4n" + later.substr(12)},
      {"count-too-large", GrpImage({{"GAME.CON", kLaterGameCon}}, 65537)},
      {"count-huge", GrpImage({{"GAME.CON", kLaterGameCon}}, 0xFFFFFFFF)},
      {"directory-cut", GrpImage({{"GAME.CON", kLaterGameCon}}, 9)},
      {"entry-cut", later.substr(0, later.size() - 1)},
  };
  for (const auto& [name, bytes] : seeds) {
    if (!Write(argv[1], name, bytes)) {
      std::fprintf(stderr, "grp_file_seeds: cannot write %s/%s\n", argv[1], name.c_str());
      return 1;
    }
  }
  return 0;
}
