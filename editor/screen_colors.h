// The editor's screen look, shared by every screen: colours as DOS text colours
// (foreground 0-15, background 0-7).
#pragma once

namespace editor {

constexpr int kBoxFg = 0, kBoxBg = 7;               // boxes: black on light grey
constexpr int kHighlightFg = 14, kHighlightBg = 0;  // a menu's highlight: yellow on black
constexpr int kScreenFg = 14, kScreenBg = 1;        // the main screen: yellow on blue
constexpr int kFieldFg = 15, kFieldBg = 3;          // the UDC entry field: white on cyan

}  // namespace editor
