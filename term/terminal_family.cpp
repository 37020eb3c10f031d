// The terminal's families from its names (see terminal_family.h).

#include "term/terminal_family.h"

namespace term {
namespace {

// substr clamps its count to the text's length, so a text shorter than the prefix just compares
// unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Checks run from the broadest: any non-empty COLORTERM, then a colour mark anywhere in TERM (so
// "foo-256color" passes), then a known family prefix.
bool XtermFamily(std::string_view term, std::string_view colorterm) {
  if (!colorterm.empty()) return true;
  for (std::string_view mark : {"256color", "direct", "16color", "truecolor"}) {
    if (term.find(mark) != std::string_view::npos) return true;
  }
  for (std::string_view family :
       {"xterm", "screen", "tmux", "rxvt", "kitty", "alacritty", "foot", "vte", "gnome",
        "konsole", "wezterm", "ghostty", "iterm", "contour", "ms-terminal", "st-", "putty"}) {
    if (StartsWith(term, family)) return true;
  }
  // Plain "st" is matched whole, and "st-" above as a prefix.
  return term == "st";
}

ColorDepth ColorDepthFor(std::string_view term, std::string_view colorterm) {
  return XtermFamily(term, colorterm) ? ColorDepth::kSixteen : ColorDepth::kEight;
}

}  // namespace term
