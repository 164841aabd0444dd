// The plane an arc turns in, and which linear axes play which part in it: one table for
// the arcs' arithmetic, the recorded toolpath and the preview's drawing.
#pragma once

#include <cstdint>

namespace chordwright {

enum class ArcPlane : std::uint8_t { XY = 0, XZ = 1, YZ = 2 };  // G17 G18 G19

// Linear axes by index: 0 X, 1 Y, 2 Z. Angles in a plane are measured about the centre
// from its first axis toward its second; the normal axis runs across the plane.
struct PlaneAxes {
  int First, Second, Normal;
};

// By ArcPlane: XY (G17) X, Y, Z; XZ (G18) X, Z, Y; YZ (G19) Y, Z, X.
inline constexpr PlaneAxes kPlaneAxes[] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};

constexpr const PlaneAxes& AxesOf(ArcPlane plane) { return kPlaneAxes[static_cast<int>(plane)]; }

}  // namespace chordwright
