// The editor's three fixed information screens: the UDC value chart (a guide for typing
// user defined values), its notes, and the About box. They show fixed text only, read no
// value and leave their boxes on the screen when they return.
#pragma once

#include "platform/console.h"

namespace editor {

// The chart until Enter or Esc; F1 (its code 59) opens the notes and redraws the chart
// when they close.
void ShowUdcChart(platform::Console& con);
// The notes box over the chart until Enter or Esc. Called only from the chart.
void ShowUdcNotes(platform::Console& con);
// The About box until Enter or Esc.
void ShowAbout(platform::Console& con);

}  // namespace editor
