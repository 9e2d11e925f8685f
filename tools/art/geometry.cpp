/*
 * Builds outlines as lists of points that recipes join into shapes, with angles in degrees,
 * counter-clockwise from +x when y points up. The arc and curve samplers return both end points,
 * so Append drops the doubled point where two pieces meet. Star and Sparkle don't repeat their
 * first point at the end.
 */
#include "tools/art/geometry.h"

#include <algorithm>
#include <cmath>

namespace ink::art {

Vec2 Polar(Vec2 centre, float radius, float degrees) {
  const float a = degrees * kPi / 180.0f;
  return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

// Gives n + 1 points, so n must be at least 1; from greater than to runs clockwise.
std::vector<Vec2> Arc(Vec2 centre, float radius, float from, float to, int n) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= n; ++i) pts.push_back(Polar(centre, radius, from + (to - from) * static_cast<float>(i) / static_cast<float>(n)));
  return pts;
}

std::vector<Vec2> Quadratic(Vec2 a, Vec2 c, Vec2 b, int n) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
    pts.push_back(a * (u * u) + c * (2 * u * t) + b * (t * t));
  }
  return pts;
}

std::vector<Vec2> Cubic(Vec2 a, Vec2 c1, Vec2 c2, Vec2 b, int n) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
    pts.push_back(a * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + b * (t * t * t));
  }
  return pts;
}

std::vector<Vec2> Star(Vec2 centre, float outer, float inner, int points, float startDegrees) {
  std::vector<Vec2> pts;
  // Outer and inner corners alternate: 5 points give 10 corners, 36 degrees apart.
  for (int i = 0; i < points * 2; ++i)
    pts.push_back(Polar(centre, i % 2 == 0 ? outer : inner, startDegrees + 180.0f * static_cast<float>(i) / static_cast<float>(points)));
  return pts;
}

std::vector<Vec2> Sparkle(Vec2 centre, float radius) {
  std::vector<Vec2> pts;
  for (int tip = 0; tip < 4; ++tip) {
    const float a = 90.0f * static_cast<float>(tip) + 90.0f;
    pts.push_back(Polar(centre, radius, a));
    // Pinched sides: a curve through a point close to the centre.
    const std::vector<Vec2> side = Quadratic(Polar(centre, radius, a), centre, Polar(centre, radius, a + 90), 6);
    // Both ends are tips, pushed by this pass or the next, so only the 5 inner samples are added.
    for (size_t i = 1; i + 1 < side.size(); ++i) pts.push_back(side[i]);
  }
  return pts;
}

void Append(std::vector<Vec2>& into, const std::vector<Vec2>& more) {
  for (size_t i = 0; i < more.size(); ++i) {
    // Only the seam is tested; repeats inside either list stay.
    if (i == 0 && !into.empty() && Vec2::distance(into.back(), more[0]) < 1e-5f) continue;
    into.push_back(more[i]);
  }
}

std::vector<Vec2> Moved(std::vector<Vec2> points, Vec2 by) {
  for (Vec2& p : points) p = p + by;
  return points;
}

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Eases with zero slope at both ends: 0.25 gives 0.15625.
float Smooth(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

// Each draw advances the state, so an extra call shifts every later value from the same seed.
float Scatter::Next01() {
  unsigned long long z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, keeping the result below 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ULL << 24);
}

}  // namespace ink::art
