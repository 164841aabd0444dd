/*
 * Turns option text into typed values, with nullopt for text that does not match in full.
 */
#include "preview/preview_options.h"

#include <charconv>

namespace chordwright::preview {

std::optional<std::pair<int, int>> ParsePreviewSize(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  int w = 0, h = 0;
  const auto a = std::from_chars(text.data(), text.data() + x, w);
  const auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
  // Both numbers must use up their side of the first x: "1600x1200px" stops at p, and "x1200" has
  // no width to read.
  if (a.ec != std::errc() || a.ptr != text.data() + x || b.ec != std::errc() || b.ptr != text.data() + text.size())
    return std::nullopt;
  if (w < 16 || h < 16 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{w, h};
}

// The match is case-sensitive, so "XY" gives nullopt.
std::optional<ViewPlane> ParseViewPlane(std::string_view text) {
  if (text == "xy") return ViewPlane::XY;
  if (text == "xz") return ViewPlane::XZ;
  if (text == "yz") return ViewPlane::YZ;
  return std::nullopt;
}

}  // namespace chordwright::preview
