// Fuzzes the USER.CON template with the bytes of a script. Reading must stay inside the
// input whatever it holds. A text served as a template must write itself back byte for
// byte with its own values; written with other values (new numbers for some defines, the
// rest as read, chosen from the input), the result must read again as a template that
// holds exactly those values and writes itself back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "scripts/user_con_template.h"

namespace {

using scripts::kTemplateDefines;
using scripts::UserConTemplate;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "user.con template: %s\n", what.c_str());
  std::abort();
}

// FNV-1a: the input chooses the new values, so that each input is one fixed case.
uint64_t Hash(std::string_view bytes) {
  uint64_t hash = 14695981039346656037u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past its end is caught.
  const std::string input(reinterpret_cast<const char*>(data), size);
  auto read = UserConTemplate::Read(input);
  const auto* served = std::get_if<UserConTemplate>(&read);
  if (served == nullptr) {
    if (std::get<scripts::TemplateRefusal>(read).Message("USER.CON").empty()) Fail("no message");
    return 0;
  }
  if (served->Write(served->values()) != input) Fail("its own values changed the text");

  values::ValueTable changed = served->values();
  uint64_t choice = Hash(input);
  for (const scripts::TemplateDefine& define : kTemplateDefines) {
    choice = choice * 6364136223846793005u + 1442695040888963407u;
    if ((choice >> 60) < 8) continue;  // about half keep what they read
    int limit = 1;
    for (int digit = 0; digit < define.width; ++digit) limit *= 10;
    const std::string number = std::to_string((choice >> 20) % static_cast<uint64_t>(limit));
    const size_t blanks = static_cast<size_t>(define.width) - number.size();
    define.assign(changed, number + std::string(blanks, ' '));
  }
  const std::string written = served->Write(changed);
  auto reread = UserConTemplate::Read(written);
  const auto* again = std::get_if<UserConTemplate>(&reread);
  if (again == nullptr) {
    Fail("the written text is refused: " +
         std::get<scripts::TemplateRefusal>(reread).Message("USER.CON"));
  }
  for (const scripts::TemplateDefine& define : kTemplateDefines) {
    if (!scripts::SameNumber(define.text(again->values()), define.text(changed))) {
      Fail("define " + std::string(define.identifier) + " reads " +
           std::string(define.text(again->values())) + ", written " +
           std::string(define.text(changed)));
    }
  }
  if (again->Write(again->values()) != written) Fail("the written text does not write itself back");
  return 0;
}
