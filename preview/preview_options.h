// The preview's options as the command line gives them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "preview/view.h"

namespace chordwright::preview {

struct PreviewOptions {
  std::string File;                 // where the picture goes: ".svg" or ".png"
  int Width = 1600, Height = 1200;  // pixels
  ViewPlane Plane = ViewPlane::XY;
  bool Only = false;     // the preview alone: no program is written
  bool Replace = false;  // FILE may exist: replaced only once the new picture is whole
};

// "1600x1200" gives 1600 and 1200; sizes from 16 to 16384 pixels.
std::optional<std::pair<int, int>> ParsePreviewSize(std::string_view text);
// "xy", "xz" or "yz".
std::optional<ViewPlane> ParseViewPlane(std::string_view text);

}  // namespace chordwright::preview
