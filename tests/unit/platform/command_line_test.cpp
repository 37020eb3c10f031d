// --help and --version: which argument decides, and that nothing else is taken for them.

#include "platform/command_line.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace platform {
namespace {

StandardOption Find(std::vector<const char*> arguments) {
  // The program name goes first because FindStandardOption skips the first argument; the test
  // below shows that a lone "--help" in that place counts for nothing.
  arguments.insert(arguments.begin(), "pelmora");
  // The count includes that name, so {"--help"} becomes two entries and argc is 2.
  return FindStandardOption(static_cast<int>(arguments.size()), arguments.data());
}

std::string Describe(const std::vector<const char*>& arguments) {
  std::string text = "arguments:";
  // Each argument is bracketed so that an empty one still shows in a failure message, as "[]".
  for (const char* argument : arguments) text += std::string(" [") + argument + "]";
  return text;
}

TEST(FindStandardOptionTest, FirstHelpOrVersionDecidesAndEverythingElseIsIgnored) {
  struct Case {
    std::vector<const char*> arguments;
    StandardOption expected;
  };
  // Where both words appear, the one that comes first wins, and other arguments before it do not
  // stop the search.
  const Case cases[] = {
      {{}, StandardOption::kNone},
      {{"--help"}, StandardOption::kHelp},
      {{"--version"}, StandardOption::kVersion},
      {{"extra", "--version"}, StandardOption::kVersion},
      {{"--version", "--help"}, StandardOption::kVersion},
      {{"--help", "--version"}, StandardOption::kHelp},
      // Only the exact words: no short forms, abbreviations, values or other case.
      {{"-h"}, StandardOption::kNone},
      {{"-v"}, StandardOption::kNone},
      {{"--hel"}, StandardOption::kNone},
      {{"--help=all"}, StandardOption::kNone},
      {{"--HELP"}, StandardOption::kNone},
      {{"help"}, StandardOption::kNone},
      {{""}, StandardOption::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.arguments), c.expected) << Describe(c.arguments);
  }
}

TEST(FindStandardOptionTest, TheProgramNameIsNotAnArgument) {
  const char* argv[] = {"--help"};
  EXPECT_EQ(FindStandardOption(1, argv), StandardOption::kNone);
  // With no arguments at all, not even a name, and a null array, the answer is still kNone.
  EXPECT_EQ(FindStandardOption(0, nullptr), StandardOption::kNone);
}

}  // namespace
}  // namespace platform
