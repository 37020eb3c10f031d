// A later game version's USER.CON as the template of the file the editor writes there: the
// game's own text, read and checked once, and written back byte for byte with only the values
// of the editor's defines replaced. Pure functions over bytes: the caller reads and writes files.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "values/value_table.h"

namespace scripts {

// No game script comes near this size: a larger template is refused, and a reader of a
// loose script or a GRP entry need never hold more than this.
inline constexpr std::size_t kMaxTemplateBytes = std::size_t{1} << 20;  // 1 MiB

// One define whose value the editor writes into a template: its identifier, the width of
// its field (3, 4 or 5 characters) and the field of the table it takes.
struct TemplateDefine {
  std::string_view identifier;
  int width;
  // The field's stored text (ValueText::Text), and the assignment rule into it.
  std::string_view (*text)(const values::ValueTable& table);
  void (*assign)(values::ValueTable& table, std::string_view text);
};
inline constexpr int kTemplateDefineCount = 62;
// The 57 defines of the 1.3d settings section, in SettingsSlots' order and with its fields,
// then the five only later versions have: MAXGROWAMMO, GROWCRYSTALAMMOAMOUNT,
// GROWSPARK_WEAPON_STRENGTH, NEWBEASTSTRENGTH, BOSS4STRENGTH.
extern const std::array<TemplateDefine, kTemplateDefineCount> kTemplateDefines;
// The entry of kTemplateDefines for `identifier` (exact case), or nullptr.
const TemplateDefine* FindTemplateDefine(std::string_view identifier);

// Why a text cannot serve as a template.
enum class TemplateFault {
  kTooLarge,      // more than kMaxTemplateBytes
  kNotText,       // holds a NUL byte
  kMissing,       // an editor's define is not defined outside comments
  kTwice,         // an editor's define is defined more than once
  kNoValue,       // the text ends after the define's name
  kNotOnOneLine,  // the define's name or value stands on a later line than its keyword
  kTooWide,       // the number the game reads is wider than the define's field
  kNotANumber,    // neither a decimal number nor the name of a number defined before it
};

struct TemplateRefusal {
  TemplateFault fault;
  std::string identifier;  // the define; empty for kTooLarge and kNotText
  int line = 0;            // where the fault stands (kTwice: the second define); 0 if nowhere
  int first_line = 0;      // kTwice: the first define
  std::string value;       // kTooWide, kNotANumber: the value as it stands, for the message

  // One line without a line end, naming the file as `file` gives it:
  // "USER.CON: define FREEZETHROWER_WEAPON_STRENGTH is missing".
  std::string Message(std::string_view file) const;
};

// How the template is read, as the game's script compiler reads it:
// - A word is a run of bytes other than blanks, control bytes (tab, CR, the DOS end-of-file
//   mark) and line ends (LF), ended also where a comment begins. `//` comments run to the
//   line end, `/* */` comments to their close (or the end of the text); neither is code.
// - definequote, definevolumename, defineskillname and definelevelname take the rest of
//   their line as raw text: a `//` or `/*` there is text, not a comment.
// - `define NAME VALUE` defines NAME; a second define of a name is ignored, as the game
//   ignores it (for the editor's defines it is a refusal: which one would be edited?).
// - A value is a plain decimal number (digits only; leading zeros read as the game reads
//   them), or the name of a define given earlier whose value is such a number, followed
//   through further names as the game follows them.
// - Each of the editor's defines stands with its keyword, name and value on one line;
//   anything after the value (blanks, a comment, other words) belongs to the text around it.
class UserConTemplate {
 public:
  // The template, or why `text` cannot be one: the first fault in the text's order, then
  // the first define missing in kTemplateDefines' order. Reads nothing outside `text`.
  static std::variant<UserConTemplate, TemplateRefusal> Read(std::string_view text);

  // The template's own values, the numbers the game reads (a name resolved to the number it
  // names), each stored by the assignment rule as the editor's factory texts and typed
  // entries are: the digits without leading zeros, blank-padded to the field's width, so
  // that every length byte is the width and no slack is left. The game's stock values are
  // the values of the GRP's USER.CON read as a template.
  const values::ValueTable& values() const { return values_; }
  const std::string& text() const { return text_; }

  // The template byte for byte with the value of each editor's define replaced by the
  // table's stored text without its trailing blanks, only where the value standing there
  // would give the game another number than the stored one, judged with the values being
  // written: "0100" stays for a stored "100"; a name stays while the define it names is
  // written with the stored number, and becomes the stored text once it is not. A stored
  // text that is no number (only from a damaged values file) is written as it is.
  // Write(values()) is text().
  std::string Write(const values::ValueTable& table) const;

 private:
  // One define the game takes (the first of its name), in the text's order.
  struct Define {
    std::size_t value_at = 0, value_size = 0;    // its value's place in text_
    std::size_t number_at = 0, number_size = 0;  // a plain number's digits without leading
                                                 // zeros; number_size 0 when a name
    int slot = -1;   // its entry in kTemplateDefines, or -1 for any other define
    int named = -1;  // the define its value names, or -1
  };

  UserConTemplate() = default;

  std::string text_;
  std::vector<Define> defines_;
  values::ValueTable values_;
};

// Whether two stored texts are the same decimal number, blanks around them ignored
// ("650··" and "650", "0100" and "100"); false when either is not a number.
bool SameNumber(std::string_view a, std::string_view b);

// Whether the game's stock value of `define` (the table read from the GRP's USER.CON) is the
// number of the editor's 1.3d factory text for it. False for the five later defines, which
// have no factory text.
bool StockEqualsFactory(const values::ValueTable& stock, const TemplateDefine& define);

}  // namespace scripts
