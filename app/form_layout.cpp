/*
 * Fits the form to the desktop's font in two ways. FormFont measures a few texts that have no room
 * to grow and settles on one pixel size for the form; PlaceLabel then enlarges a single label's
 * rectangle where its text needs more, holding the aligned edge still.
 */
#include "app/form_layout.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace chordwright::app {
namespace {

// The texts that must fit a fixed width (Label4, Label7, the first line of Label5 and Label8
// with the room they may take to their left).
struct FixedWidthText {
  const char* Text;
  int Width;
};
constexpr FixedWidthText kFixedWidthTexts[] = {{"Max Segment Length", 109}, {"Max Arc Angle", 77}, {"Max Deviation (mm)", 109}, {"Arc Centres", 77}};

bool TextsFit(const QFont& font) {
  const QFontMetrics metrics(font);
  return std::all_of(std::begin(kFixedWidthTexts), std::end(kFixedWidthTexts),
                     [&](const FixedWidthText& fixed) {
                       return metrics.horizontalAdvance(QLatin1String(fixed.Text)) <= fixed.Width;
                     });
}

}  // namespace

QFont FormFont(const QFont& desktopFont) {
  QFont font = desktopFont;
  // When even 9 pixels is too wide, the loop runs out with that size set, and it is used all the
  // same.
  for (int pixels = 11; pixels >= 9; --pixels) {
    font.setPixelSize(pixels);
    if (TextsFit(font)) break;
  }
  return font;
}

void PlaceLabel(QLabel& label, QRect rect, int leftLimit) {
  int width = rect.width();
  int height = rect.height();
  if (label.wordWrap()) {
    // QRect::right() is left + width - 1, hence the + 1: a rect at x 100, 77 wide, with limit 0
    // may grow to 177. Other labels may reach twice their width.
    const int maxWidth = label.alignment() & Qt::AlignRight ? rect.right() + 1 - leftLimit : 2 * width;
    while (label.heightForWidth(width) > height && width < maxWidth) ++width;
    // If the width limit stops the growth first, the label gets taller instead.
    height = std::max(height, label.heightForWidth(width));
  } else {
    const QSize hint = label.sizeHint();
    width = std::max(width, hint.width());
    height = std::max(height, hint.height());
  }
  if (label.alignment() & Qt::AlignRight) {
    const int right = rect.right();
    rect.setWidth(std::min(width, right + 1 - leftLimit));
    // setWidth moves the right edge, so it is put back here.
    rect.moveRight(right);
  } else {
    rect.setWidth(width);
  }
  rect.setHeight(height);
  label.setGeometry(rect);
}

}  // namespace chordwright::app
