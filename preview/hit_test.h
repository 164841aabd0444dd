// Hit-testing the preview: which move is under the pointer.
#pragma once

#include <cstddef>
#include <optional>

#include "preview/view.h"

namespace chordwright::preview {

// The move drawn nearest to `pointer`, within `reach` pixels (hovering in the window): its
// index in Toolpath::Moves. Later moves win ties, as they are drawn on top.
std::optional<std::size_t> MoveAt(const Toolpath& path, ViewPlane plane, const ViewTransform& view,
                                  DevicePoint pointer, double reach);

}  // namespace chordwright::preview
