// The USER.CON template: the values it gives, the refusals, and the substitution of the
// editor's values into its text, on small templates made here and on the Atomic Edition's
// own USER.CON (read from its folder at test time).

#include "scripts/user_con_template.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "scripts/user_con.h"
#include "tests/support/temp_folder.h"
#include "values/values_record.h"

namespace scripts {
namespace {

using values::ValueTable;
using Changes = std::vector<std::pair<std::string_view, std::string_view>>;

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool ContainsWord(std::string_view text, std::string_view word) {
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || !IsNameCharacter(text[at - 1])) &&
        (end == text.size() || !IsNameCharacter(text[end]))) {
      return true;
    }
  }
  return false;
}

// "define NAME 1" on a line of its own for every editor's define that `snippet` does not
// name and that is not `omitted`: with the snippet, a whole template.
std::string Filler(std::string_view snippet, std::string_view omitted = {}) {
  // Because a name the snippet mentions anywhere, even only in a comment or a quote, is left out,
  // the filler never adds a second define of it, and a snippet that mentions a define without
  // defining it leaves that define missing.
  std::string filler;
  for (const TemplateDefine& define : kTemplateDefines) {
    // `omitted` drops one more define, so that a test can make it missing or append its own define
    // of it after the filler.
    if (define.identifier == omitted || ContainsWord(snippet, define.identifier)) continue;
    filler += "define " + std::string(define.identifier) + " 1\n";
  }
  return filler;
}

// A refusal is recorded as a test failure with its message, and the test goes on with a template
// read from the filler alone, in which every editor's define is 1. On success the read template is
// moved out of the variant.
UserConTemplate ReadOrFail(std::string_view text) {
  auto read = UserConTemplate::Read(text);
  if (const auto* refusal = std::get_if<TemplateRefusal>(&read)) {
    ADD_FAILURE() << "refused: " << refusal->Message("USER.CON");
    return std::get<UserConTemplate>(UserConTemplate::Read(Filler("")));
  }
  return std::get<UserConTemplate>(std::move(read));
}

// The reverse of ReadOrFail: a text that reads as a template is a failure, and a
// default-constructed refusal is returned so the caller can go on comparing.
TemplateRefusal RefusalOf(std::string_view text) {
  auto read = UserConTemplate::Read(text);
  if (const auto* refusal = std::get_if<TemplateRefusal>(&read)) return *refusal;
  ADD_FAILURE() << "read as a template";
  return TemplateRefusal();
}

// Applies each (identifier, text) pair through the define's own assign, as the editor would store
// a typed value, and returns the changed copy. The table comes by value, so the caller's values
// stay as read. An unknown identifier is a failure and is skipped.
ValueTable Changed(ValueTable table, const Changes& changes) {
  for (const auto& [identifier, text] : changes) {
    const TemplateDefine* define = FindTemplateDefine(identifier);
    if (define == nullptr) {
      ADD_FAILURE() << "no define " << identifier;
      continue;
    }
    define->assign(table, text);
  }
  return table;
}

// Gives the text the define holds in the table, padding included, for instance "35  " for
// SHARKSTRENGTH read from 35. An unknown identifier gives a text that no expected value in these
// tests equals.
std::string StoredText(const ValueTable& table, std::string_view identifier) {
  const TemplateDefine* define = FindTemplateDefine(identifier);
  return define == nullptr ? "(no such define)" : std::string(define->text(table));
}

// `text` with its only occurrence of `from` replaced by `to`.
std::string ReplacedOnce(std::string text, std::string_view from, std::string_view to) {
  // Both finds are needed. The second, started just past the first, proves there is no other
  // occurrence, so an expected text can't be built by editing a different line than the one meant.
  // Zero or several occurrences record a failure and leave the text as it is.
  const size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
    ADD_FAILURE() << "not exactly once: " << from;
    return text;
  }
  return text.replace(at, from.size(), to);
}

// Inserts a CR before every LF, so "a\nb" becomes "a\r\nb". A CR already standing before an LF
// would be followed by a second one.
std::string WithCrLf(std::string_view text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// Assigns every define a different number and checks where each one lands, so two defines sharing
// a slot, or slots in the wrong order, would show up as a wrong number.
TEST(TemplateDefinesTest, TheFirst57AreTheSettingsSlotsWithTheirFields) {
  // The define table holds the settings slots in their order and then exactly five later defines.
  ASSERT_EQ(SettingsSlots.size() + 5, kTemplateDefines.size());
  ValueTable table;
  // Define k gets k + 1 as its text, for example the first define gets "1". Since no number
  // repeats, each stored text tells which define wrote it.
  for (size_t k = 0; k < kTemplateDefines.size(); ++k) {
    kTemplateDefines[k].assign(table, std::to_string(k + 1));
  }
  // Define k and settings slot k must carry the same identifier and hold the same number.
  for (size_t k = 0; k < SettingsSlots.size(); ++k) {
    EXPECT_EQ(kTemplateDefines[k].identifier, SettingsSlots[k].identifier);
    // SettingsSlots' texts keep the stored blanks or drop them; the number is the same.
    EXPECT_TRUE(SameNumber(SettingsSlots[k].text(table), std::to_string(k + 1)))
        << SettingsSlots[k].identifier;
  }
  // For each later define this lists its identifier, the text its own field in `table.later`
  // holds, and its width in digits. The texts are taken when the array is built, after the
  // assignments above.
  const struct {
    std::string_view identifier;
    const std::string_view stored;
    int width;
  } later[] = {
      {"MAXGROWAMMO", table.later.expanderMaxAmmo.Text(), 3},
      {"GROWCRYSTALAMMOAMOUNT", table.later.expanderBoxAmmo.Text(), 3},
      {"GROWSPARK_WEAPON_STRENGTH", table.later.expanderStrength.Text(), 4},
      {"NEWBEASTSTRENGTH", table.later.protectorDrone.Text(), 4},
      {"BOSS4STRENGTH", table.later.episode4Boss.Text(), 5},
  };
  for (size_t k = 0; k < std::size(later); ++k) {
    const TemplateDefine& define = kTemplateDefines[SettingsSlots.size() + k];
    EXPECT_EQ(define.identifier, later[k].identifier);
    EXPECT_EQ(define.width, later[k].width) << later[k].identifier;
    // The later define at position SettingsSlots.size() + k was assigned SettingsSlots.size() + k
    // + 1, and its field must hold exactly that text.
    EXPECT_EQ(later[k].stored, std::to_string(SettingsSlots.size() + k + 1))
        << later[k].identifier;
  }
  // Lookup returns the address of the table entry itself and matches case exactly. It knows only
  // the editor's defines: DOUBLEMAXPLAYERHEALTH may stand in a template but has no entry.
  EXPECT_EQ(FindTemplateDefine("BOSS4STRENGTH"), &kTemplateDefines.back());
  EXPECT_EQ(FindTemplateDefine("boss4strength"), nullptr);
  EXPECT_EQ(FindTemplateDefine("DOUBLEMAXPLAYERHEALTH"), nullptr);
}

// Lookup must match whole identifiers only. For each identifier, the name with its last character
// cut, with "_" appended and with "_" prepended all find nothing.
TEST(TemplateDefinesTest, EachIdentifierFindsItsOwnEntryAndNoOtherName) {
  for (const TemplateDefine& define : kTemplateDefines) {
    EXPECT_EQ(FindTemplateDefine(define.identifier), &define) << define.identifier;
    const std::string identifier(define.identifier);
    for (const std::string& other :
         {identifier.substr(0, identifier.size() - 1), identifier + "_", "_" + identifier}) {
      EXPECT_EQ(FindTemplateDefine(other), nullptr) << other;
    }
  }
  // Before the first identifier, after the last and between them in their order.
  for (const std::string_view other : {"", "A", "ZZZ", "MAXPLAYERHEALTI", "maxplayerhealth"}) {
    EXPECT_EQ(FindTemplateDefine(other), nullptr) << other;
  }
}

// Each snippet defines one value, directly or through names defined before it. The stored text is
// the number with leading zeros dropped and blanks added on the right up to the define's width, so
// "0100" is stored as "100" and "000" as "0  " in a field of 3. A value ends at a blank, a comment
// (even without a blank before it), a line end, the text's end or a \x1A byte, and "definex" is
// not the define keyword.
TEST(UserConTemplateTest, ValuesAreTheNumbersTheGameReadsPaddedToTheirFields) {
  const struct {
    std::string snippet;
    std::string_view identifier;
    std::string_view stored;
  } cases[] = {
      {"define MAXPLAYERHEALTH 100\n", "MAXPLAYERHEALTH", "100"},
      {"define SHARKSTRENGTH 35\n", "SHARKSTRENGTH", "35  "},
      {"define MAXPLAYERHEALTH 0100\n", "MAXPLAYERHEALTH", "100"},
      {"define STARTARMORHEALTH 000\n", "STARTARMORHEALTH", "0  "},
      {"define BOSS4STRENGTH\t6000\t// the episode-4 boss\r\n", "BOSS4STRENGTH", "6000 "},
      {"define MAXPLAYERHEALTH 100\ndefine FIRSTAID_AMOUNT MAXPLAYERHEALTH\n",
       "FIRSTAID_AMOUNT", "100"},
      {"define MAXPLAYERATOMICHEALTH 200\ndefine DOUBLEMAXPLAYERHEALTH MAXPLAYERATOMICHEALTH\n"
       "define BOOT_AMOUNT DOUBLEMAXPLAYERHEALTH\n",
       "BOOT_AMOUNT", "200 "},
      // The game keeps the first define of a name and ignores the second.
      {"define FULL 100\ndefine FULL 50\ndefine FIRSTAID_AMOUNT FULL\n", "FIRSTAID_AMOUNT",
       "100"},
      {"define BOOT_AMOUNT 200", "BOOT_AMOUNT", "200 "},
      {"define BOOT_AMOUNT 200\x1A", "BOOT_AMOUNT", "200 "},
      {"define BOOT_AMOUNT 200//no blank before the comment\n", "BOOT_AMOUNT", "200 "},
      {"// define BOOT_AMOUNT 5\n/* define BOOT_AMOUNT 6 */ define BOOT_AMOUNT 7\n",
       "BOOT_AMOUNT", "7   "},
      {"/*/ define BOOT_AMOUNT 5 */ define BOOT_AMOUNT 7\n", "BOOT_AMOUNT", "7   "},
      {"define/**/BOOT_AMOUNT/* x */7//y\n", "BOOT_AMOUNT", "7   "},
      {"definex define BOOT_AMOUNT 7\n", "BOOT_AMOUNT", "7   "},
  };
  // The snippet follows the filler, which leaves out every define the snippet mentions. Each read
  // therefore sees each editor's define once, and the snippet's own line decides the value
  // checked.
  for (const auto& c : cases) {
    const UserConTemplate read = ReadOrFail(Filler(c.snippet) + c.snippet);
    EXPECT_EQ(StoredText(read.values(), c.identifier), c.stored) << c.snippet;
  }
}

TEST(UserConTemplateTest, NamesAreFollowedThroughThousandsOfDefines) {
  // N0 is 5, each later Nk names the one before it, and each name is defined again with
  // another value that the game ignores.
  std::string snippet = "define N0 5\n";
  // The loop adds 2 * 2999 define lines. Each redefinition "N(k/2) 7" comes after that name's
  // first define, since k/2 < k, so the game ignores every one and the chain still ends at 5.
  constexpr int kNames = 3000;
  for (int k = 1; k < kNames; ++k) {
    snippet += "define N" + std::to_string(k) + " N" + std::to_string(k - 1) + "\n";
    snippet += "define N" + std::to_string(k / 2) + " 7\n";
  }
  snippet += "define FIRSTAID_AMOUNT N" + std::to_string(kNames - 1) + "\n";
  // The read follows 2999 names back to N0, so FIRSTAID_AMOUNT holds 5, padded to its 3 digits as
  // "5  ".
  const UserConTemplate read = ReadOrFail(Filler(snippet) + snippet);
  EXPECT_EQ(StoredText(read.values(), "FIRSTAID_AMOUNT"), "5  ");
  // Unchanged values write the text back byte for byte.
  EXPECT_EQ(read.Write(read.values()), Filler(snippet) + snippet);
  // A new number for FIRSTAID_AMOUNT replaces only the name N2999 on its line. The stored "90 " is
  // written without its padding blank.
  const ValueTable changed = Changed(read.values(), {{"FIRSTAID_AMOUNT", "90 "}});
  EXPECT_EQ(read.Write(changed),
            Filler(snippet) + ReplacedOnce(snippet, "AMOUNT N2999\n", "AMOUNT 90\n"));
}

// Writing replaces only a value's own characters and keeps blanks, tabs, comments and line ends. A
// value is rewritten only when the stored number differs from what the text there gives the game.
// An equal number keeps its zeros ("0100" stays), and a name stays while it still gives the stored
// number. Otherwise the stored text goes in without its right-hand blanks, for instance "007" or
// "1a".
TEST(UserConTemplateTest, WritesOnlyTheValuesThatWouldGiveTheGameAnotherNumber) {
  // Shared by three cases. FIRSTAID_AMOUNT takes its value through the name MAXPLAYERHEALTH, so
  // what is written for it depends on whether MAXPLAYERHEALTH changes as well.
  const std::string kFirstAid =
      "define MAXPLAYERHEALTH 100\ndefine FIRSTAID_AMOUNT MAXPLAYERHEALTH\n";
  const struct {
    const char* what;
    std::string snippet;
    Changes changes;
    std::string written;
  } cases[] = {
      {"LF", "define MAXPLAYERHEALTH 100\n", {{"MAXPLAYERHEALTH", "150"}},
       "define MAXPLAYERHEALTH 150\n"},
      {"CR LF", "define MAXPLAYERHEALTH 100\r\ndefine BOSS4STRENGTH 6000\r\n",
       {{"BOSS4STRENGTH", "9000 "}},
       "define MAXPLAYERHEALTH 100\r\ndefine BOSS4STRENGTH 9000\r\n"},
      {"tabs between the words", "define\tMAXPLAYERHEALTH\t\t100\t\r\n",
       {{"MAXPLAYERHEALTH", "99 "}}, "define\tMAXPLAYERHEALTH\t\t99\t\r\n"},
      {"blanks and a comment after the value",
       "define MAXPLAYERATOMICHEALTH    200     // also the armour maximum\n",
       {{"MAXPLAYERATOMICHEALTH", "250"}},
       "define MAXPLAYERATOMICHEALTH    250     // also the armour maximum\n"},
      {"comments right after the value",
       "define SQUISH 1024// x\ndefine TRIPBOMBBLASTRADIUS 3880/* y */\n",
       {{"TRIPBOMBBLASTRADIUS", "400  "}},
       "define SQUISH 1024// x\ndefine TRIPBOMBBLASTRADIUS 400/* y */\n"},
      {"the last line without its line end", "define BOOT_AMOUNT 200",
       {{"BOOT_AMOUNT", "1   "}}, "define BOOT_AMOUNT 1"},
      {"shorter and longer than the text there",
       "define BOSS4STRENGTH 6000 \ndefine MAXGROWAMMO 5\n",
       {{"BOSS4STRENGTH", "7    "}, {"MAXGROWAMMO", "999"}},
       "define BOSS4STRENGTH 7 \ndefine MAXGROWAMMO 999\n"},
      {"the same number stays as it stands",
       "define MAXPLAYERHEALTH 0100\ndefine SHARKSTRENGTH 035\n",
       {{"MAXPLAYERHEALTH", "100"}, {"SHARKSTRENGTH", "35"}},
       "define MAXPLAYERHEALTH 0100\ndefine SHARKSTRENGTH 035\n"},
      {"a stored number goes as it is stored", "define SHARKSTRENGTH 35\n",
       {{"SHARKSTRENGTH", "007 "}}, "define SHARKSTRENGTH 007\n"},
      {"a name that still gives the stored value", kFirstAid,
       {{"MAXPLAYERHEALTH", "150"}, {"FIRSTAID_AMOUNT", "150"}},
       "define MAXPLAYERHEALTH 150\ndefine FIRSTAID_AMOUNT MAXPLAYERHEALTH\n"},
      {"a name that no longer does", kFirstAid, {{"MAXPLAYERHEALTH", "150"}},
       "define MAXPLAYERHEALTH 150\ndefine FIRSTAID_AMOUNT 100\n"},
      {"a named value changed on its own", kFirstAid, {{"FIRSTAID_AMOUNT", "50 "}},
       "define MAXPLAYERHEALTH 100\ndefine FIRSTAID_AMOUNT 50\n"},
      {"the name of a define the editor does not write",
       "define FULL 100\ndefine FIRSTAID_AMOUNT FULL\n", {{"FIRSTAID_AMOUNT", "90 "}},
       "define FULL 100\ndefine FIRSTAID_AMOUNT 90\n"},
      {"a chain of names, broken at its start",
       "define MAXPLAYERATOMICHEALTH 200\ndefine DOUBLEMAXPLAYERHEALTH MAXPLAYERATOMICHEALTH\n"
       "define BOOT_AMOUNT DOUBLEMAXPLAYERHEALTH\n",
       {{"MAXPLAYERATOMICHEALTH", "300"}},
       "define MAXPLAYERATOMICHEALTH 300\ndefine DOUBLEMAXPLAYERHEALTH MAXPLAYERATOMICHEALTH\n"
       "define BOOT_AMOUNT 200\n"},
      {"a chain of names, followed to a changed value",
       "define MAXPLAYERATOMICHEALTH 200\ndefine DOUBLEMAXPLAYERHEALTH MAXPLAYERATOMICHEALTH\n"
       "define BOOT_AMOUNT DOUBLEMAXPLAYERHEALTH\n",
       {{"MAXPLAYERATOMICHEALTH", "300"}, {"BOOT_AMOUNT", "300 "}},
       "define MAXPLAYERATOMICHEALTH 300\ndefine DOUBLEMAXPLAYERHEALTH MAXPLAYERATOMICHEALTH\n"
       "define BOOT_AMOUNT DOUBLEMAXPLAYERHEALTH\n"},
      {"defines in comments and quotes are text",
       "// define MAXPLAYERHEALTH 5\n/* define MAXPLAYERHEALTH 6\n*/ definequote 1 OPEN /* QUOTE"
       "\ndefine MAXPLAYERHEALTH 100\n",
       {{"MAXPLAYERHEALTH", "150"}},
       "// define MAXPLAYERHEALTH 5\n/* define MAXPLAYERHEALTH 6\n*/ definequote 1 OPEN /* QUOTE"
       "\ndefine MAXPLAYERHEALTH 150\n"},
      {"a text that is no number (a damaged values file) goes as it is",
       "define MAXPLAYERHEALTH 100\ndefine FIRSTAID_AMOUNT MAXPLAYERHEALTH\n",
       {{"MAXPLAYERHEALTH", "1a "}, {"FIRSTAID_AMOUNT", "100"}},
       "define MAXPLAYERHEALTH 1a\ndefine FIRSTAID_AMOUNT 100\n"},
  };
  // Each case is checked twice. Unchanged values must reproduce the input, and the changes must
  // give exactly the expected text, filler included, so no other line may differ.
  for (const auto& c : cases) {
    // The filler is built from the read snippet and used for both the input and the expected text.
    // This holds because the written snippet mentions the same defines.
    const std::string filler = Filler(c.snippet);
    const UserConTemplate read = ReadOrFail(filler + c.snippet);
    EXPECT_EQ(read.Write(read.values()), filler + c.snippet) << c.what << ", unchanged";
    EXPECT_EQ(read.Write(Changed(read.values(), c.changes)), filler + c.written) << c.what;
  }
}

TEST(UserConTemplateTest, RefusesWhatTheEditorCannotServe) {
  // The snippet stands first, so that lines count from it; the rest of the defines follow.
  const struct {
    const char* what;
    std::string snippet;
    std::string_view omitted;
    TemplateFault fault;
    std::string_view identifier;
    int line;
  } cases[] = {
      {"missing", "", "FREEZETHROWER_WEAPON_STRENGTH", TemplateFault::kMissing,
       "FREEZETHROWER_WEAPON_STRENGTH", 0},
      {"only in a line comment", "// define FREEZETHROWER_WEAPON_STRENGTH 20\n", {},
       TemplateFault::kMissing, "FREEZETHROWER_WEAPON_STRENGTH", 0},
      {"only in a block comment", "/*\ndefine FREEZETHROWER_WEAPON_STRENGTH 20\n*/\n", {},
       TemplateFault::kMissing, "FREEZETHROWER_WEAPON_STRENGTH", 0},
      {"only in a quote", "definequote 5 define FREEZETHROWER_WEAPON_STRENGTH 20\n", {},
       TemplateFault::kMissing, "FREEZETHROWER_WEAPON_STRENGTH", 0},
      {"only in a volume's name", "definevolumename 1 define FREEZETHROWER_WEAPON_STRENGTH 20\n",
       {}, TemplateFault::kMissing, "FREEZETHROWER_WEAPON_STRENGTH", 0},
      {"only in a skill's name", "defineskillname 1 define FREEZETHROWER_WEAPON_STRENGTH 20\n",
       {}, TemplateFault::kMissing, "FREEZETHROWER_WEAPON_STRENGTH", 0},
      {"only in a level's name", "definelevelname 1 1 define FREEZETHROWER_WEAPON_STRENGTH 20\n",
       {}, TemplateFault::kMissing, "FREEZETHROWER_WEAPON_STRENGTH", 0},
      {"all behind a comment never closed", "/* no end\n", {}, TemplateFault::kMissing,
       "MAXPLAYERHEALTH", 0},
      {"twice", "define SHARKSTRENGTH 35\n// sharks\ndefine SHARKSTRENGTH 35\n", {},
       TemplateFault::kTwice, "SHARKSTRENGTH", 3},
      {"twice, after a comment of three lines",
       "define SHARKSTRENGTH 35\n/* a\r\nb\n*/ // c\ndefine SHARKSTRENGTH 35\n", {},
       TemplateFault::kTwice, "SHARKSTRENGTH", 5},
      {"twice, the second without its value", "define SHARKSTRENGTH 35\ndefine SHARKSTRENGTH\n",
       {}, TemplateFault::kTwice, "SHARKSTRENGTH", 2},
      {"too wide", "define MAXPLAYERHEALTH 1000\n", {}, TemplateFault::kTooWide,
       "MAXPLAYERHEALTH", 1},
      {"too wide for five", "\ndefine BOSS4STRENGTH 100000\n", {}, TemplateFault::kTooWide,
       "BOSS4STRENGTH", 2},
      {"too wide through a name", "define BIG 1000\ndefine MAXPLAYERHEALTH BIG\n", {},
       TemplateFault::kTooWide, "MAXPLAYERHEALTH", 2},
      {"no number", "define MAXPLAYERHEALTH 1O0\n", {}, TemplateFault::kNotANumber,
       "MAXPLAYERHEALTH", 1},
      {"a negative number", "define MAXPLAYERHEALTH -5\n", {}, TemplateFault::kNotANumber,
       "MAXPLAYERHEALTH", 1},
      {"a name defined after it", "define FIRSTAID_AMOUNT FULL\ndefine FULL 100\n", {},
       TemplateFault::kNotANumber, "FIRSTAID_AMOUNT", 1},
      {"a name defined nowhere", "define CAMERASDESTRUCTABLE NO\ndefine FIRSTAID_AMOUNT YES\n",
       {}, TemplateFault::kNotANumber, "FIRSTAID_AMOUNT", 2},
      {"a name of no number", "define FULL YES\ndefine FIRSTAID_AMOUNT FULL\n", {},
       TemplateFault::kNotANumber, "FIRSTAID_AMOUNT", 2},
      {"its own name", "define MAXPLAYERHEALTH MAXPLAYERHEALTH\n", {},
       TemplateFault::kNotANumber, "MAXPLAYERHEALTH", 1},
      {"its value on the next line", "define MAXPLAYERHEALTH\n100\n", {},
       TemplateFault::kNotOnOneLine, "MAXPLAYERHEALTH", 1},
      {"its name on the next line", "define\nMAXPLAYERHEALTH 100\n", {},
       TemplateFault::kNotOnOneLine, "MAXPLAYERHEALTH", 1},
      {"its value in a comment", "define MAXPLAYERHEALTH // 100\n", {},
       TemplateFault::kNotOnOneLine, "MAXPLAYERHEALTH", 1},
      {"its value after a comment that ends the line", "\ndefine MAXPLAYERHEALTH /*\n*/ 100\n",
       {}, TemplateFault::kNotOnOneLine, "MAXPLAYERHEALTH", 2},
      {"a slash inside the value", "define MAXPLAYERHEALTH 10/2\n", {},
       TemplateFault::kNotANumber, "MAXPLAYERHEALTH", 1},
      {"a slash before the value", "define MAXPLAYERHEALTH /5\n", {},
       TemplateFault::kNotANumber, "MAXPLAYERHEALTH", 1},
      {"the first fault in the text's order",
       "define SHARKSTRENGTH x\ndefine MAXPLAYERHEALTH 1000\n", "BOSS4STRENGTH",
       TemplateFault::kNotANumber, "SHARKSTRENGTH", 1},
  };
  for (const auto& c : cases) {
    const TemplateRefusal refusal = RefusalOf(c.snippet + Filler(c.snippet, c.omitted));
    EXPECT_EQ(refusal.fault, c.fault) << c.what;
    EXPECT_EQ(refusal.identifier, c.identifier) << c.what;
    EXPECT_EQ(refusal.line, c.line) << c.what;
  }
}

// These faults concern the text as a whole. A NUL byte, which this UTF-16 text has in every second
// byte, means it is no text, and a text over kMaxTemplateBytes is refused. An empty text is
// refused with MAXPLAYERHEALTH missing. A trailing name with no value is kTwice when the filler
// already defines it and kNoValue when it stands alone.
TEST(UserConTemplateTest, RefusesWhatIsNoScript) {
  // `whole` defines every editor's define as 1, so each case fails only by what it adds. The NUL
  // case passes an explicit length of 12 so that the string keeps its embedded NUL byte.
  const std::string whole = Filler("");
  const struct {
    const char* what;
    std::string text;
    TemplateFault fault;
    std::string_view identifier;
  } cases[] = {
      {"not text", whole + std::string("define X 1\0\n", 12), TemplateFault::kNotText, {}},
      {"UTF-16", std::string("d\0e\0f\0", 6) + whole, TemplateFault::kNotText, {}},
      {"larger than 1 MiB", whole + std::string(kMaxTemplateBytes + 1 - whole.size(), '\n'),
       TemplateFault::kTooLarge, {}},
      {"empty", "", TemplateFault::kMissing, "MAXPLAYERHEALTH"},
      {"the text ends after the name", whole + "define BOSS4STRENGTH", TemplateFault::kTwice,
       "BOSS4STRENGTH"},
      {"the text ends after the name, only once",
       Filler("", "BOSS4STRENGTH") + "define BOSS4STRENGTH  ", TemplateFault::kNoValue,
       "BOSS4STRENGTH"},
  };
  // Only the fault and the identifier are checked here, not the line.
  for (const auto& c : cases) {
    const TemplateRefusal refusal = RefusalOf(c.text);
    EXPECT_EQ(refusal.fault, c.fault) << c.what;
    EXPECT_EQ(refusal.identifier, c.identifier) << c.what;
  }
  // 1 MiB itself is served.
  const std::string largest = whole + std::string(kMaxTemplateBytes - whole.size(), '\n');
  // The padding is LF only, so both reads give the same template, and writing must return all
  // kMaxTemplateBytes bytes.
  EXPECT_EQ(ReadOrFail(largest).Write(ReadOrFail(largest).values()), largest);
}

TEST(UserConTemplateTest, MessagesNameTheDefineAndTheReason) {
  const struct {
    std::string text;
    std::string_view message;
  } cases[] = {
      {Filler("", "FREEZETHROWER_WEAPON_STRENGTH"),
       "USER.CON: define FREEZETHROWER_WEAPON_STRENGTH is missing"},
      {"define SHARKSTRENGTH 35\n\ndefine SHARKSTRENGTH 36\n" + Filler("SHARKSTRENGTH"),
       "USER.CON: define SHARKSTRENGTH is defined twice (lines 1 and 3)"},
      {"define BIG 1000\ndefine MAXPLAYERHEALTH BIG\n" + Filler("MAXPLAYERHEALTH"),
       "USER.CON: define MAXPLAYERHEALTH is BIG (1000) (line 2), wider than its field of 3 "
       "digits"},
      {"define BOSS4STRENGTH 100000\n" + Filler("BOSS4STRENGTH"),
       "USER.CON: define BOSS4STRENGTH is 100000 (line 1), wider than its field of 5 digits"},
      {"define FIRSTAID_AMOUNT YES\n" + Filler("FIRSTAID_AMOUNT"),
       "USER.CON: define FIRSTAID_AMOUNT is YES (line 1), neither a decimal number nor the "
       "name of a number defined before it"},
      {"define FIRSTAID_AMOUNT \x01" + std::string(30, 'A') + "\n" + Filler("FIRSTAID_AMOUNT"),
       "USER.CON: define FIRSTAID_AMOUNT is AAAAAAAAAAAAAAAAAAAAAAAA... (line 1), neither a "
       "decimal number nor the name of a number defined before it"},
      {"define FIRSTAID_AMOUNT 10/2//half\n" + Filler("FIRSTAID_AMOUNT"),
       "USER.CON: define FIRSTAID_AMOUNT is 10/2 (line 1), neither a decimal number nor the "
       "name of a number defined before it"},
      {"define FIRSTAID_AMOUNT \xFE\n" + Filler("FIRSTAID_AMOUNT"),
       "USER.CON: define FIRSTAID_AMOUNT is ? (line 1), neither a decimal number nor the "
       "name of a number defined before it"},
      {"define MAXPLAYERHEALTH\n100\n" + Filler("MAXPLAYERHEALTH"),
       "USER.CON: define MAXPLAYERHEALTH does not stand on one line with its value (line 1)"},
      {Filler("", "BOOT_AMOUNT") + "define BOOT_AMOUNT",
       "USER.CON: define BOOT_AMOUNT has no value (line 62)"},
      {"\n\n" + std::string(1, '\0'), "USER.CON: not text (a NUL byte on line 3)"},
      {std::string(kMaxTemplateBytes + 1, ' '),
       "USER.CON: larger than 1048576 bytes, more than any game script"},
  };
  // Each text must be refused, and its message, built with "USER.CON" as the name, must match
  // exactly.
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.text).Message("USER.CON"), c.message);
}

TEST(UserConTemplateTest, ReadingStaysInsideItsInput) {
  // Every prefix of a small template, each in a buffer of exactly its size: a read past its
  // end is what the sanitizer builds catch. Whatever is served writes itself back.
  const std::string snippet =
      "// settings\r\n/* block */define MAXPLAYERHEALTH 0100 // c\r\ndefinequote 1 A /* B\r\n"
      "define FIRSTAID_AMOUNT\tMAXPLAYERHEALTH/**/\r\ndefine BOSS4STRENGTH 6000 /";
  const std::string whole = Filler(snippet) + snippet;
  // Counts the prefixes that read as templates. The filler leaves out BOSS4STRENGTH because the
  // snippet names it, so only prefixes reaching its value are whole: those ending in "6", "60",
  // "600", "6000", "6000 " and "6000 /", six in all.
  int served = 0;
  // `substr` builds each prefix as its own string, so the read has nothing past the cut. Sizes run
  // from 0 to whole.size(), so the empty text and the whole one are both included.
  for (size_t size = 0; size <= whole.size(); ++size) {
    const std::string prefix = whole.substr(0, size);
    auto read = UserConTemplate::Read(prefix);
    if (const auto* used = std::get_if<UserConTemplate>(&read)) {
      ++served;
      EXPECT_EQ(used->Write(used->values()), prefix) << size;
      // Every served prefix must also take FIRSTAID_AMOUNT through MAXPLAYERHEALTH's "0100" as
      // "100".
      EXPECT_EQ(StoredText(used->values(), "FIRSTAID_AMOUNT"), "100");
    }
  }
  // From "define BOSS4STRENGTH 6" on, the prefixes are whole templates.
  EXPECT_EQ(served, 6);
}

// SameNumber compares digits with blanks around them and leading zeros ignored, so " 0100" equals
// "100 " and "0  " equals "000". A text that is empty, only blanks, has a blank inside or is not
// digits is not the same number even as itself.
TEST(StockEqualsFactoryTest, ComparesNumbersWithTheirBlanksIgnored) {
  EXPECT_TRUE(SameNumber("650  ", "650"));
  EXPECT_TRUE(SameNumber(" 0100", "100 "));
  EXPECT_TRUE(SameNumber("0  ", "000"));
  EXPECT_FALSE(SameNumber("650", "680"));
  EXPECT_FALSE(SameNumber("", ""));
  EXPECT_FALSE(SameNumber("   ", "   "));
  EXPECT_FALSE(SameNumber("6 5", "6 5"));
  EXPECT_FALSE(SameNumber("abc", "abc"));

  // In the factory table every settings slot equals the factory text and none of the later defines
  // does.
  const ValueTable factory = values::FactoryTable();
  for (const TemplateDefine& define : kTemplateDefines) {
    // Entries at or past index SettingsSlots.size() are the later defines.
    const bool later = &define >= &kTemplateDefines[SettingsSlots.size()];
    EXPECT_EQ(StockEqualsFactory(factory, define), !later) << define.identifier;
  }
  ValueTable stock = factory;
  // Changing the freezer power to "20" makes it differ from the factory. The shrinker's "0650"
  // still counts as the factory's, so the comparison goes by number, not by text.
  stock.weaponPower.freezer.Assign("20");
  stock.blastRadius.shrinker.Assign("0650");
  EXPECT_FALSE(StockEqualsFactory(stock, *FindTemplateDefine("FREEZETHROWER_WEAPON_STRENGTH")));
  EXPECT_TRUE(StockEqualsFactory(stock, *FindTemplateDefine("SHRINKERBLASTRADIUS")));
}

// The Atomic Edition's own USER.CON, read from its folder at test time.
class AtomicUserConTest : public testing::Test {
 protected:
  // ATOMIC_CON_DIR comes from the build. An empty text fails the assertion, and a fatal failure in
  // SetUp keeps the test body from running.
  void SetUp() override {
    text_ = testing_support::ReadAll(std::string(ATOMIC_CON_DIR) + "/USER.CON");
    ASSERT_FALSE(text_.empty()) << "no USER.CON in " << ATOMIC_CON_DIR;
  }
  // The whole USER.CON as read, kept for the body of the test that SetUp ran for.
  std::string text_;
};

TEST_F(AtomicUserConTest, ItsValuesAreTheGamesStock) {
  // The stored texts are padded to each define's width, as this USER.CON gives them.
  const UserConTemplate read = ReadOrFail(text_);
  const struct {
    std::string_view identifier;
    std::string_view stored;
  } cases[] = {
      {"FREEZETHROWER_WEAPON_STRENGTH", "20  "},
      {"SHRINKERBLASTRADIUS", "680  "},
      {"TRIPBOMBBLASTRADIUS", "3880 "},
      {"FIRSTAID_AMOUNT", "100"},
      {"STARTARMORHEALTH", "0  "},
      {"MAXGROWAMMO", "50 "},
      {"GROWCRYSTALAMMOAMOUNT", "20 "},
      {"GROWSPARK_WEAPON_STRENGTH", "15  "},
      {"NEWBEASTSTRENGTH", "300 "},
      {"BOSS4STRENGTH", "6000 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoredText(read.values(), c.identifier), c.stored) << c.identifier;
  }
  // Against the editor's 1.3d factory texts, three of the 57 stand otherwise.
  std::vector<std::string_view> differing;
  for (size_t k = 0; k < SettingsSlots.size(); ++k) {
    const TemplateDefine& define = kTemplateDefines[k];
    // Every settings slot's text fills exactly its field width, padding included.
    EXPECT_EQ(define.text(read.values()).size(), static_cast<size_t>(define.width));
    if (!StockEqualsFactory(read.values(), define)) differing.push_back(define.identifier);
  }
  // The list follows the loop over kTemplateDefines, so the expected order is the table's order,
  // not the alphabet.
  EXPECT_EQ(differing, (std::vector<std::string_view>{
                           "SHRINKERBLASTRADIUS", "TRIPBOMBBLASTRADIUS",
                           "FREEZETHROWER_WEAPON_STRENGTH"}));
  // What a values file keeps of it: the record of the six groups, without slack.
  const values::Record record = values::EncodeRecord(read.values());
  // Encoding, decoding and encoding again must give the same record, so the record keeps whatever
  // the decode can read back.
  EXPECT_EQ(values::EncodeRecord(values::DecodeRecord(record)), record);
}

TEST_F(AtomicUserConTest, ItsOwnValuesWriteItByteForByteWithEitherLineEnd) {
  // Three texts are checked: the file as it is, with CR LF line ends, and with its trailing LFs
  // cut off. Neither the kind of line end nor a missing last line end may change the round trip,
  // and text() must hand back the input exactly.
  for (const std::string& text :
       {text_, WithCrLf(text_), text_.substr(0, text_.find_last_not_of('\n') + 1)}) {
    const UserConTemplate read = ReadOrFail(text);
    EXPECT_EQ(read.text(), text);
    EXPECT_EQ(read.Write(read.values()), text);
  }
}

TEST_F(AtomicUserConTest, ChangedValuesChangeOnlyTheirDefines) {
  // Both line ends are checked. The expected texts are built with ReplacedOnce on the file's own
  // alignment blanks, so a change to any other byte fails the comparison.
  for (const bool crlf : {false, true}) {
    const std::string text = crlf ? WithCrLf(text_) : text_;
    const UserConTemplate read = ReadOrFail(text);
    const auto written = [&](const Changes& changes) {
      return read.Write(Changed(read.values(), changes));
    };
    std::string expected = ReplacedOnce(text, "define MAXPLAYERATOMICHEALTH    200 ",
                                        "define MAXPLAYERATOMICHEALTH    250 ");
    expected = ReplacedOnce(expected, "define BOSS4STRENGTH            6000",
                            "define BOSS4STRENGTH            9000");
    // The stored "9000 " goes in as "9000" over the four characters of "6000", so the columns stay
    // aligned.
    EXPECT_EQ(written({{"MAXPLAYERATOMICHEALTH", "250"}, {"BOSS4STRENGTH", "9000 "}}), expected);

    // The medkit heals by the name of the health maximum while that is unchanged, and keeps
    // its own amount once it is not.
    const std::string_view kFirstAidByName = "define FIRSTAID_AMOUNT          MAXPLAYERHEALTH";
    // The same numbers as the file gives write the file unchanged, with FIRSTAID_AMOUNT still
    // given by the name.
    EXPECT_EQ(written({{"MAXPLAYERHEALTH", "100"}, {"FIRSTAID_AMOUNT", "100"}}), text);
    // With health at 150 and first aid still at 100, the name would now give 150, so first aid's
    // line gets the number 100.
    EXPECT_EQ(written({{"MAXPLAYERHEALTH", "150"}}),
              ReplacedOnce(ReplacedOnce(text, "define MAXPLAYERHEALTH          100",
                                        "define MAXPLAYERHEALTH          150"),
                           kFirstAidByName, "define FIRSTAID_AMOUNT          100"));
    // With both at 150, the name still gives the stored value, so only MAXPLAYERHEALTH's line
    // changes.
    EXPECT_EQ(written({{"MAXPLAYERHEALTH", "150"}, {"FIRSTAID_AMOUNT", "150"}}),
              ReplacedOnce(text, "define MAXPLAYERHEALTH          100",
                           "define MAXPLAYERHEALTH          150"));
  }
}

TEST(StockUserConTest, The13dUserConLacksTheLaterDefines) {
  // STOCK_CON_DIR comes from the build. The refusal must be kMissing for MAXGROWAMMO, the first
  // later define in the table's order.
  const std::string text = testing_support::ReadAll(std::string(STOCK_CON_DIR) + "/USER.CON");
  ASSERT_FALSE(text.empty()) << "no USER.CON in " << STOCK_CON_DIR;
  const TemplateRefusal refusal = RefusalOf(text);
  EXPECT_EQ(refusal.fault, TemplateFault::kMissing);
  EXPECT_EQ(refusal.identifier, "MAXGROWAMMO");
}

}  // namespace
}  // namespace scripts
