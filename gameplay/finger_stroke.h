#pragma once
// The stroke a finger draws through a level's hint points: from the first
// point through the others in drawing order (back to the first for a
// closed route), as the positions the touch reports, one per frame. The
// level tool's `solve` and the game's --autoplay draw their strokes with it.
//
//   auto samples = FingerStroke(points, closed, {.spacing = drawing.width, .wobble = 0.12f, .seed = 7});
//   // samples[0]: where the finger goes down; each next one at least
//   // `spacing` from the one before (so the stroke adds a point for each),
//   // the last one exactly at the route's end.
//
// The wobble moves the finger sideways off each straight leg by at most
// `wobble` world units, smoothly: a mix of two slow waves whose phases come
// from the seed, faded to nothing at the hint points themselves. The same
// seed gives the same stroke on every run and machine.
//
// Units: world units.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace ink {

struct FingerOptions {
  float spacing = 0.12f;  // least distance between two successive samples
  float wobble = 0;       // largest sideways offset
  uint32_t seed = 0;
};

std::vector<engine::Vec2> FingerStroke(const std::vector<engine::Vec2>& points, bool closed, const FingerOptions& options);

// Length of the polyline through `points`.
float PolylineLength(const std::vector<engine::Vec2>& points);

// Scripted input lines (engine/core/input_script.h) for a finger along
// `samples`: down at `start` seconds on the first, one move every `frameDt`
// seconds, up one step after the last move, positions in world units.
std::string StrokeScript(const std::vector<engine::Vec2>& samples, double start, double frameDt);

}  // namespace ink
