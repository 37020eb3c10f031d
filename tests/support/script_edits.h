// Script texts edited by the tests: a define's value replaced, a define's line removed, and
// the line a define stands on, for templates made from a game's own USER.CON.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "gtest/gtest.h"

namespace testing_support {

// `text` with the value of `identifier`'s first define (the word after its name) replaced
// by `value`.
inline std::string Redefined(std::string text, std::string_view identifier,
                             std::string_view value) {
  const std::string define = "define " + std::string(identifier) + " ";
  size_t at = text.find(define);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << define;
    return text;
  }
  at = text.find_first_not_of(" \t", at + define.size());
  const size_t end = text.find_first_of(" \t\r\n", at);
  return text.replace(at, end - at, value);
}

// `text` without the line that first defines `identifier`.
inline std::string WithoutDefine(std::string text, std::string_view identifier) {
  const size_t at = text.find("define " + std::string(identifier) + " ");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no define " << identifier;
    return text;
  }
  return text.erase(at, text.find('\n', at) + 1 - at);
}

// The line number (from 1) of the define of `identifier`: its first, or the first from
// byte `from` on.
inline int LineOfDefine(std::string_view text, std::string_view identifier, size_t from = 0) {
  const size_t at = text.find("define " + std::string(identifier) + " ", from);
  if (at == std::string_view::npos) {
    ADD_FAILURE() << "no define " << identifier;
    return 0;
  }
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
}

}  // namespace testing_support
