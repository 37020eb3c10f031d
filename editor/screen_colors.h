// The editor's screen look, shared by every screen: which DOS text colour each part is
// drawn in (foreground any of the sixteen, background one of the first eight).
#pragma once

#include "term/colors.h"

namespace editor {

// Boxes, menus and questions: black on light grey.
constexpr int kBoxFg = term::kBlack, kBoxBg = term::kLightGray;
// A menu's highlight: yellow on black.
constexpr int kHighlightFg = term::kYellow, kHighlightBg = term::kBlack;
// The main screen and what a dialog leaves behind it: yellow on blue.
constexpr int kScreenFg = term::kYellow, kScreenBg = term::kBlue;
// The UDC entry field: white on cyan.
constexpr int kFieldFg = term::kWhite, kFieldBg = term::kCyan;
// A title or page indicator written on a box's frame: white on light grey.
constexpr int kFrameTextFg = term::kWhite, kFrameTextBg = term::kLightGray;

}  // namespace editor
