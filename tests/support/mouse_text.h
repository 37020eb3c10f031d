// A mouse event as a line of text ("press left at 10,5 +shift"), so that a failing test
// says what happened in words.
#pragma once

#include <string>

#include "term/mouse_event.h"

namespace testing_support {

inline std::string DescribeMouse(const term::MouseEvent& e) {
  static const char* const kActions[] = {"none", "press", "release", "drag", "wheel-up",
                                         "wheel-down"};
  static const char* const kButtons[] = {"-", "left", "middle", "right"};
  std::string out = kActions[static_cast<int>(e.action)];
  out += std::string(" ") + kButtons[static_cast<int>(e.button)] + " at " +
         std::to_string(e.column) + "," + std::to_string(e.row);
  if (e.shift) out += " +shift";
  if (e.alt) out += " +alt";
  if (e.ctrl) out += " +ctrl";
  return out;
}

}  // namespace testing_support
