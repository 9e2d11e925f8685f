#pragma once
// Point helpers for the art recipes: arcs, curves, stars, rounded outlines.
// Angles in degrees counter-clockwise from +x; y up.

#include <vector>

#include "engine/base/math.h"

namespace ink::art {

using engine::Vec2;

inline constexpr float kPi = 3.14159265358979f;

Vec2 Polar(Vec2 centre, float radius, float degrees);
// n + 1 points of the arc from `from` to `to` degrees (either direction).
std::vector<Vec2> Arc(Vec2 centre, float radius, float from, float to, int n);
// The quadratic curve a → b with control c, n + 1 points.
std::vector<Vec2> Quadratic(Vec2 a, Vec2 c, Vec2 b, int n);
// The cubic curve a → b with controls c1, c2, n + 1 points.
std::vector<Vec2> Cubic(Vec2 a, Vec2 c1, Vec2 c2, Vec2 b, int n);
// A star of `points` tips between `inner` and `outer` radius, the first tip
// at `startDegrees`.
std::vector<Vec2> Star(Vec2 centre, float outer, float inner, int points, float startDegrees = 90);
// A four-pointed sparkle with slightly pinched sides.
std::vector<Vec2> Sparkle(Vec2 centre, float radius);
// Appends `more` to `into`, skipping its first point when it repeats the last.
void Append(std::vector<Vec2>& into, const std::vector<Vec2>& more);
// Every point moved by `by`.
std::vector<Vec2> Moved(std::vector<Vec2> points, Vec2 by);

// Smooth steps for recipes: 0 → 1 over [0, 1], clamped.
float Smooth(float t);
float Clamp01(float t);
// A deterministic generator for scattering pieces (splitmix64).
class Scatter {
 public:
  explicit Scatter(unsigned long long seed) : state_(seed) {}
  float Next01();
  float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }

 private:
  unsigned long long state_;
};

}  // namespace ink::art
