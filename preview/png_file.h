// A picture as the bytes of a PNG file: 8-bit RGB, each row filtered by its difference
// from the row above, deflated at zlib's fastest level. Qt's own writer tries every filter
// on every row and spends several times as long on a picture of lines on white.
#pragma once

#include <QImage>
#include <string>

namespace chordwright::preview {

// The PNG file of `image` (any format; its pixels are taken as opaque RGB). Empty when
// zlib fails (out of memory).
std::string PngFileBytes(const QImage& image);

}  // namespace chordwright::preview
