#pragma once
// The guard in front of the rasteriser.
//
// Triangles reach the renderer in screen pixels from data we do not
// control: a document's sizes, a transform scaled to 1e30, a value that
// became infinite or NaN on the way. SDL's software rasteriser works in
// fixed point and overflows (or, splitting textured triangles to avoid
// that, never ends) far outside the screen. guardScreenTriangles drops
// every triangle with a corner that is not finite and clips the ones that
// reach beyond the guard box, so that every corner handed on lies within
// it. What lies on the screen is drawn as before.

#include <span>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

// Screen pixels (bottom-left origin). Any screen fits well inside, and
// differences of coordinates within it stay far from SDL's int limits.
constexpr float kScreenGuardMin = -4096.0f;
constexpr float kScreenGuardMax = 12288.0f;

// Answers false when every corner of every triangle is finite and inside
// the guard box: the input stands as it is. Otherwise fills `outVertices`
// and `outIndices` with the triangles to draw instead (those inside as
// they were, the others clipped or dropped) and answers true.
bool guardScreenTriangles(std::span<const ScreenVertex> vertices, std::span<const int> indices,
                          std::vector<ScreenVertex>& outVertices, std::vector<int>& outIndices);

}  // namespace engine
