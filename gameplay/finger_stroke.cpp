/*
 * Synthesizes a finger-like stroke along a polyline and writes it out as timed touch events, one
 * JSON object per line. FingerStroke walks the route in tiny steps, sways sideways with two sine
 * waves and keeps only points far enough apart; StrokeScript then gives each kept sample its own
 * frame. The random generator is seeded from the options, so equal input gives an equal stroke.
 */
#include "gameplay/finger_stroke.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace ink {

using engine::Vec2;

namespace {

constexpr float kWalkStep = 0.004f;     // resolution of the walk along the route
constexpr float kLongWave = 1.7f;       // world units per period of the two waves
constexpr float kShortWave = 0.9f;
constexpr float kSpacingSlack = 1e-3f;  // keeps rounding in the camera round trip from dropping a point

}  // namespace

// Comparing i + 1 with the size avoids unsigned wraparound on an empty list; fewer than two points
// give 0.
float PolylineLength(const std::vector<Vec2>& points) {
  float len = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) len += Vec2::distance(points[i], points[i + 1]);
  return len;
}

std::vector<Vec2> FingerStroke(const std::vector<Vec2>& points, bool closed, const FingerOptions& options) {
  std::vector<Vec2> out;
  if (points.empty()) return out;
  std::vector<Vec2> route = points;
  if (closed && points.size() > 1) route.push_back(points.front());

  std::mt19937 rng(options.seed);
  auto phase = [&rng] { return static_cast<float>(rng()) / 4294967296.0f * 2.0f * std::numbers::pi_v<float>; };
  const float minGap = options.spacing + kSpacingSlack;

  out.push_back(route.front());
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    const Vec2 a = route[i], b = route[i + 1];
    const float len = Vec2::distance(a, b);
    // Repeated points would divide by zero below; skipping them also draws no random phases.
    if (len <= 0) continue;
    const Vec2 dir = (b - a) * (1.0f / len);
    const Vec2 normal{-dir.y, dir.x};
    const float p1 = phase(), p2 = phase();
    // Rounding up keeps each step at or below kWalkStep: a length of 0.01 gives 3 steps.
    const int steps = std::max(1, static_cast<int>(std::ceil(len / kWalkStep)));
    for (int k = 1; k <= steps; ++k) {
      const float s = len * static_cast<float>(k) / static_cast<float>(steps);
      // The fade is zero at both ends of a segment, so the path still meets the route's corners.
      // The wave weights sum to 1, which bounds the sway by wobble.
      const float fade = std::sin(std::numbers::pi_v<float> * s / len);
      const float wave = 0.6f * std::sin(2 * std::numbers::pi_v<float> * s / kLongWave + p1) +
                         0.4f * std::sin(2 * std::numbers::pi_v<float> * s / kShortWave + p2);
      const Vec2 at = a + dir * s + normal * (options.wobble * fade * wave);
      if (Vec2::distance(out.back(), at) >= minGap) out.push_back(at);
    }
  }
  // The exact end point is kept even when closer than minGap, and a single-point route yields two
  // samples.
  if (out.size() == 1 || Vec2::distance(out.back(), route.back()) > 0) out.push_back(route.back());
  return out;
}

// Two samples with start 1 and frameDt 0.5 give down at 1.0, move at 1.5 and up at 2.0, the lift
// repeating the last position.
std::string StrokeScript(const std::vector<Vec2>& samples, double start, double frameDt) {
  std::string text;
  char line[160];
  auto add = [&](double t, const char* kind, Vec2 p) {
    std::snprintf(line, sizeof line, "{\"t\": %.4f, \"touch\": \"%s\", \"wx\": %.4f, \"wy\": %.4f}\n", t, kind,
                  static_cast<double>(p.x), static_cast<double>(p.y));
    text += line;
  };
  if (samples.empty()) return text;
  double t = start;
  add(t, "down", samples.front());
  for (size_t i = 1; i < samples.size(); ++i) {
    t += frameDt;
    add(t, "move", samples[i]);
  }
  add(t + frameDt, "up", samples.back());
  return text;
}

}  // namespace ink
