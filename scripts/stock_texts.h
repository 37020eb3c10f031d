// The game's stock script texts, generated at build time from STOCK_CON_DIR by
// tools/stock_gen and checked there against their published figures. Lines are held as the
// programs write them, each followed by CR LF, trailing blanks kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace scripts {

// A section or piece: consecutive lines of a script file. Each file's text is one block of
// characters, its lines back to back each with its CR LF, with a table of where each line
// starts (and, last, where the text ends): the programs then carry no pointer per line,
// nothing to fix up at start, and a piece is written as one run of bytes.
class StockPiece {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    constexpr Iterator() = default;
    constexpr Iterator(const char* text, const uint32_t* start) : text_(text), start_(start) {}
    // The line without its line end.
    constexpr std::string_view operator*() const {
      return {text_ + start_[0], static_cast<size_t>(start_[1] - start_[0]) - kLineEnd.size()};
    }
    constexpr Iterator& operator++() {
      ++start_;
      return *this;
    }
    constexpr Iterator operator++(int) {
      Iterator before = *this;
      ++start_;
      return before;
    }
    constexpr bool operator==(const Iterator& other) const { return start_ == other.start_; }

   private:
    const char* text_ = nullptr;
    const uint32_t* start_ = nullptr;
  };

  constexpr StockPiece() = default;
  // Lines `starts[0]` to `starts[count - 1]` of `text`; `starts` has count + 1 entries.
  constexpr StockPiece(const char* text, const uint32_t* starts, size_t count)
      : text_(text), starts_(starts), count_(count) {}

  // How every line of a block ends.
  static constexpr std::string_view kLineEnd = "\r\n";

  constexpr size_t size() const { return count_; }
  constexpr bool empty() const { return count_ == 0; }
  constexpr std::string_view operator[](size_t line) const { return *Iterator(text_, starts_ + line); }
  constexpr Iterator begin() const { return Iterator(text_, starts_); }
  constexpr Iterator end() const { return Iterator(text_, starts_ + count_); }
  // The piece as it is written: every line followed by its CR LF.
  constexpr std::string_view Written() const {
    if (count_ == 0) return {};
    return {text_ + starts_[0], static_cast<size_t>(starts_[count_] - starts_[0])};
  }

 private:
  const char* text_ = nullptr;
  const uint32_t* starts_ = nullptr;
  size_t count_ = 0;
};

// The credit line that heads every script file the programs write.
inline constexpr std::string_view kCreditLine =
    "/* This .CON file edited using Pelmora ver 2.0 by Tobrenik";

// The sections of USER.CON in file order. Like ChoiceList's and MainMenuItem's, these
// enumerators are the layout's own names and so go without the k of other constants.
enum class UserConSection {
  Header, Settings, Quotes, LevelNames, Music, ActorSounds, WeaponSounds, EquipmentSounds,
};
inline constexpr int kUserConSections = 8;

// The stock USER.CON by section. The header section holds only the stock header comment
// (28 lines); the writer puts its own three lines in front. The settings section is the
// stock form (166 lines).
StockPiece StockUserCon(UserConSection section);

// The pieces of GAME.CON and DEFS.CON, written one by one with a progress dot after each.
using GameConPiece = StockPiece;
using DefsConPiece = StockPiece;
inline constexpr int kGameConPieces = 11;
inline constexpr int kDefsConPieces = 6;
// Piece k, 1-based, in file order (empty for any other k). Each begins the file's text as
// written (GAME.CON's first piece starts with its empty line and the credit line; DEFS.CON's
// with the credit line).
GameConPiece StockGameCon(int piece);
DefsConPiece StockDefsCon(int piece);

}  // namespace scripts
