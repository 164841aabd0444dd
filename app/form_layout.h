// Fitting the window's fixed pixel layout (455 x 227 at 96 DPI; Qt scales it for high-DPI
// screens) to whatever font the desktop offers.
#pragma once

#include <QFont>
#include <QRect>

class QLabel;

namespace chordwright::app {

// The desktop's font family at the largest pixel size, 11 down to 9, at which the
// fixed-width labels' texts fit their places.
QFont FormFont(const QFont& desktopFont);

// Puts `label` at `rect`. A text too wide for the rect grows it away from its aligned
// edge: a right-aligned label grows to the left, but not past `leftLimit`; a word-wrapped
// one grows until its text takes no more lines than the rect's height allows.
void PlaceLabel(QLabel& label, QRect rect, int leftLimit = 0);

}  // namespace chordwright::app
