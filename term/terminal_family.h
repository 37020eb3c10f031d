// What a terminal can show, judged from the names it gives (TERM and COLORTERM): how many
// colours to draw with, and whether it takes a window title. Pure: the names are passed in.
#pragma once

#include <string_view>

#include "term/renderer.h"

namespace term {

// The colour depth to draw with: COLORTERM set, or a TERM of a known 16-colour family
// (xterm*, screen*, tmux*, rxvt*, kitty, alacritty, foot, ... and every
// *256color/*direct/*16color), gives 16 colours; the Linux console ("linux", where bold is
// bright, as on DOS) and anything unknown (vt100, ansi, dumb, unset) get 8 colours with
// bold for bright.
ColorDepth ColorDepthFor(std::string_view term, std::string_view colorterm);
// True for the terminal families named above (COLORTERM set, or TERM of an xterm-like
// family): those also get the window title. The Linux console would print a title's text.
bool XtermFamily(std::string_view term, std::string_view colorterm);

}  // namespace term
