// stock_gen <stock folder> <output.cpp>: reads the game's USER.CON, GAME.CON and DEFS.CON
// (names in any case, LF or CR LF line ends), builds the texts the programs write, holds
// every section, piece and whole file against its figures, and writes the C++ source of
// StockUserCon, StockGameCon and StockDefsCon. Any missing file or differing figure stops
// the build with one message naming the file, the section or piece and the figure.

#include <dirent.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "scripts/stock_texts.h"
#include "tools/stock_figures.h"

namespace {

using scripts::figures::Figures;
using Lines = std::vector<std::string>;

const std::string kRule(80, '-');

// The path of the file being checked, named at the end of a message.
std::string checked_path;

[[noreturn]] void Stop(const std::string& message) {
  std::fprintf(stderr, "stock_gen: %s\n", message.c_str());
  std::exit(1);
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The path of `name` in `folder`, whatever the case of the name there.
std::string FindFile(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) Stop(name + " not found: the folder " + folder + " cannot be read");
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (Upper(entry->d_name) == name) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  if (found.empty()) Stop(name + " not found in " + folder);
  return folder + "/" + found;
}

// The file's lines from its first rule line on, line ends (LF or CR LF) removed.
Lines ReadFromFirstRule(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Stop(name + " cannot be read (" + path + ")");
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  checked_path = path;
  Lines lines;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == kRule) return Lines(lines.begin() + static_cast<long>(i), lines.end());
  }
  Stop(name + ": no rule line of 80 hyphens, where the stock text begins");
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

Figures Measure(const Lines& lines, size_t first, size_t count) {
  Figures found{static_cast<int>(count), 0, 0};
  uLong crc = crc32(0L, Z_NULL, 0);
  for (size_t i = first; i < first + count; ++i) {
    const std::string written = lines[i] + "\r\n";
    found.bytes += static_cast<long>(written.size());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(written.data()),
                static_cast<uInt>(written.size()));
  }
  found.crc32 = static_cast<uint32_t>(crc);
  return found;
}

void Check(const std::string& what, const Figures& expected, const Figures& found) {
  const std::string where = " (" + checked_path + ")";
  if (found.lines != expected.lines) {
    Stop(what + ": line count expected " + std::to_string(expected.lines) + ", found " +
         std::to_string(found.lines) + where);
  }
  if (found.bytes != expected.bytes) {
    Stop(what + ": byte count as written expected " + std::to_string(expected.bytes) +
         ", found " + std::to_string(found.bytes) + where);
  }
  if (found.crc32 != expected.crc32) {
    Stop(what + ": CRC-32 expected " + Hex(expected.crc32) + ", found " + Hex(found.crc32) + where);
  }
}

// Splits `lines` (the file as written) into consecutive parts of the figures' line counts,
// checking each part, then the whole. Returns where each part begins.
std::vector<size_t> SplitAndCheck(const std::string& file, const Lines& lines,
                                  const std::vector<std::string>& names,
                                  const std::vector<Figures>& parts, const Figures& whole) {
  std::vector<size_t> starts;
  size_t at = 0;
  for (size_t k = 0; k < parts.size(); ++k) {
    const size_t available = lines.size() > at ? lines.size() - at : 0;
    const size_t count = std::min(available, static_cast<size_t>(parts[k].lines));
    Check(file + ", " + names[k], parts[k], Measure(lines, at, count));
    starts.push_back(at);
    at += count;
  }
  Check(file + " as a whole", whole, Measure(lines, 0, lines.size()));
  return starts;
}

std::string Literal(const std::string& line) {
  std::string out = "\"";
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 32 && byte <= 126) {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + "\"";
}

// Lines `first` on of `lines` as one block of characters, `<name>Text`, lines back to back
// each followed by CR LF, as written (one literal per line in the source), and
// `<name>Starts`, where each line starts, then where the block ends.
void EmitBlock(std::ostringstream& out, const std::string& name, const Lines& lines,
               size_t first) {
  out << "constexpr char " << name << "Text[] =\n";
  for (size_t i = first; i < lines.size(); ++i) {
    out << "    " << Literal(lines[i] + std::string(scripts::StockPiece::kLineEnd)) << "\n";
  }
  out << "    \"\";\n";
  out << "constexpr uint32_t " << name << "Starts[] = {";
  size_t at = 0;
  for (size_t i = first; i <= lines.size(); ++i) {
    out << ((i - first) % 12 == 0 ? "\n    " : " ") << at << ",";
    if (i < lines.size()) at += lines[i].size() + scripts::StockPiece::kLineEnd.size();
  }
  out << "\n};\n\n";
}

// The piece of `count` lines from line `first` of block `name`.
std::string Piece(const std::string& name, size_t first, size_t count) {
  return "StockPiece(" + name + "Text, " + name + "Starts + " + std::to_string(first) + ", " +
         std::to_string(count) + ")";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stock_gen <folder with USER.CON, GAME.CON, DEFS.CON> <output.cpp>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string output = argv[2];
  const std::string credit(scripts::kCreditLine);
  namespace fig = scripts::figures;

  // USER.CON: the writer's own three header lines, then the stock text.
  Lines user = ReadFromFirstRule(FindFile(folder, "USER.CON"), "USER.CON");
  user.insert(user.begin(), {"", credit, ""});
  std::vector<std::string> user_names;
  std::vector<Figures> user_parts;
  for (const auto& section : fig::kUserConSections) {
    user_names.push_back("section " + std::string(section.name));
    user_parts.push_back(section.figures);
  }
  std::vector<size_t> user_starts =
      SplitAndCheck("USER.CON", user, user_names, user_parts, fig::kStockUserCon);

  Lines game = ReadFromFirstRule(FindFile(folder, "GAME.CON"), "GAME.CON");
  game.insert(game.begin(), {"", credit});
  std::vector<std::string> game_names;
  for (size_t k = 1; k <= fig::kGameConPieces.size(); ++k) {
    game_names.push_back("piece " + std::to_string(k));
  }
  std::vector<size_t> game_starts = SplitAndCheck(
      "GAME.CON", game, game_names,
      std::vector<Figures>(fig::kGameConPieces.begin(), fig::kGameConPieces.end()), fig::kGameCon);

  Lines defs = ReadFromFirstRule(FindFile(folder, "DEFS.CON"), "DEFS.CON");
  defs.insert(defs.begin(), credit);
  std::vector<std::string> defs_names;
  for (size_t k = 1; k <= fig::kDefsConPieces.size(); ++k) {
    defs_names.push_back("piece " + std::to_string(k));
  }
  std::vector<size_t> defs_starts = SplitAndCheck(
      "DEFS.CON", defs, defs_names,
      std::vector<Figures>(fig::kDefsConPieces.begin(), fig::kDefsConPieces.end()), fig::kDefsCon);

  std::ostringstream out;
  out << "// Generated by tools/stock_gen from the stock scripts in " << folder << ".\n"
      << "// Not to be edited or committed: the text is the game's own.\n\n"
      << "#include \"scripts/stock_texts.h\"\n\n#include <cstdint>\n\n"
      << "namespace scripts {\nnamespace {\n\n";
  // USER.CON's block begins with the stock comment: the writer's own header lines are not
  // stock text.
  const size_t own = fig::kUserConOwnHeaderLines;
  EmitBlock(out, "kUserCon", user, own);
  EmitBlock(out, "kGameCon", game, 0);
  EmitBlock(out, "kDefsCon", defs, 0);
  out << "}  // namespace\n\n"
      << "StockPiece StockUserCon(UserConSection section) {\n"
      << "  switch (section) {\n";
  // The figures' section names are the enumerators' own.
  for (size_t k = 0; k < 8; ++k) {
    const size_t skip = k == 0 ? own : 0;
    const auto lines = static_cast<size_t>(fig::kUserConSections[k].figures.lines);
    out << "    case UserConSection::" << fig::kUserConSections[k].name << ": return "
        << Piece("kUserCon", user_starts[k] + skip - own, lines - skip) << ";\n";
  }
  out << "  }\n  return {};\n}\n\n";
  out << "GameConPiece StockGameCon(int piece) {\n  switch (piece) {\n";
  for (size_t k = 0; k < game_starts.size(); ++k) {
    out << "    case " << k + 1 << ": return "
        << Piece("kGameCon", game_starts[k], static_cast<size_t>(fig::kGameConPieces[k].lines))
        << ";\n";
  }
  out << "    default: return {};\n  }\n}\n\n";
  out << "DefsConPiece StockDefsCon(int piece) {\n  switch (piece) {\n";
  for (size_t k = 0; k < defs_starts.size(); ++k) {
    out << "    case " << k + 1 << ": return "
        << Piece("kDefsCon", defs_starts[k], static_cast<size_t>(fig::kDefsConPieces[k].lines))
        << ";\n";
  }
  out << "    default: return {};\n  }\n}\n\n}  // namespace scripts\n";

  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << out.str();
  file.close();
  if (!file) {
    std::remove(output.c_str());
    Stop("cannot write " + output);
  }
  return 0;
}
