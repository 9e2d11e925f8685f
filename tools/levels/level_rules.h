#pragma once
// The rules every level asset keeps, shared by the generator (which will
// not write a figure that breaks them) and validate (which checks the
// committed assets against them).
//
// Units: world units, with the origin at the centre of the play area.

#include "engine/base/math.h"

namespace ink::levels {

inline constexpr int kMinHintPoints = 3;
inline constexpr int kMaxHintPoints = 10;
// The part of the screen every phone shape shows, clear of the level label,
// the hint and settings buttons and the bottom banner: x, y, width, height.
inline constexpr engine::Rect kHintBounds{-2.6f, -3.4f, 5.2f, 6.8f};
// The hit radius is 0.7: points this far apart are never judged for each other.
inline constexpr float kMinHintSpacing = 1.6f;
// A stroke along the route may use at most this share of the length limit.
inline constexpr float kLengthMargin = 0.8f;

}  // namespace ink::levels
