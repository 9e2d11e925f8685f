/*
 * Builds the raw material of level figures: picture parts, corner points, and the sampled curve of
 * a route. The part helpers fill in only the fields their kind needs and leave the rest at the
 * defaults of Part, so callers can chain further settings onto the result. Route sampling goes leg
 * by leg first, and the single polyline is stitched from those legs. The catalogue is gathered by
 * letting each group append to one shared list.
 */
#include "tools/levels/generator/figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ink::levels {

Part circle(Vec2 c, float r, std::string color) {
  Part p;
  p.kind = Part::Kind::Circle;
  p.at = c;
  p.radius = r;
  p.color = std::move(color);
  return p;
}

Part ellipse(Vec2 c, Vec2 radii, std::string color, float rotation) {
  Part p;
  p.kind = Part::Kind::Ellipse;
  p.at = c;
  p.size = radii;
  p.rotation = rotation;
  p.color = std::move(color);
  return p;
}

Part ring(Vec2 c, float outer, float inner, std::string color) {
  Part p;
  p.kind = Part::Kind::Ring;
  p.at = c;
  p.radius = outer;
  p.inner = inner;
  p.color = std::move(color);
  return p;
}

Part rect(Vec2 c, Vec2 size, std::string color, float corner, float rotation) {
  Part p;
  p.kind = Part::Kind::Rect;
  p.at = c;
  p.size = size;
  p.corner = corner;
  p.rotation = rotation;
  p.color = std::move(color);
  return p;
}

namespace {
// Middle of the bounding box, not the average of the points: (0,0), (4,0), (0,2) give (2,1).
Vec2 centreOf(const std::vector<Vec2>& pts) {
  if (pts.empty()) return {};
  Vec2 lo = pts.front(), hi = pts.front();
  for (Vec2 q : pts) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
}
}  // namespace

Part polygon(std::vector<Vec2> points, std::string color) {
  Part p;
  p.kind = Part::Kind::Polygon;
  // Must come before the move below, which empties `points`.
  p.at = centreOf(points);
  p.points = std::move(points);
  p.color = std::move(color);
  return p;
}

Part line(std::vector<Vec2> points, float width, std::string color) {
  Part p;
  p.kind = Part::Kind::Line;
  p.at = centreOf(points);
  p.points = std::move(points);
  p.width = width;
  p.color = std::move(color);
  return p;
}

// Corners run counterclockwise with y up: 4 sides, radius 1, start 90 give (0,1), (-1,0), (0,-1),
// (1,0). No sides, no points.
std::vector<Vec2> regularPolygon(int sides, float radius, float startDegrees, Vec2 centre) {
  std::vector<Vec2> out;
  for (int i = 0; i < sides; ++i) {
    const double a = (static_cast<double>(startDegrees) + 360.0 * i / sides) * std::numbers::pi / 180.0;
    out.push_back({centre.x + radius * static_cast<float>(std::cos(a)),
                   centre.y + radius * static_cast<float>(std::sin(a))});
  }
  return out;
}

// `step` must be above zero, since it divides the leg length.
std::vector<std::vector<Vec2>> routeLegs(const Figure& f, float step) {
  std::vector<std::vector<Vec2>> out;
  const size_t n = f.points.size();
  if (n < 2) return out;
  const size_t legs = f.route == Route::Closed ? n : n - 1;
  for (size_t leg = 0; leg < legs; ++leg) {
    const Vec2 a = f.points[leg];
    // The wrap matters only for the last leg of a closed route, which returns to point 0.
    const Vec2 b = f.points[(leg + 1) % n];
    const float bend = leg < f.bends.size() ? f.bends[leg] : 0.0f;
    const Vec2 d = b - a;
    const float length = d.magnitude();
    // Quadratic arc: its middle stands bend × length left of the chord, so
    // the control point stands twice as far.
    const Vec2 left{-d.y, d.x};
    // `left` is as long as the chord, so bend scales with it: from (0,0) to (2,0) with bend 0.25,
    // control is (1,1) and the arc's middle (1,0.5).
    const Vec2 control = (a + b) * 0.5f + left * (2.0f * bend);
    const float approx = length * (1.0f + 2.7f * std::abs(bend));
    // Length 2, bend 0.1 and step 0.08 give 2.54 / 0.08, so 32 pieces. Coincident points still get
    // one piece.
    const int pieces = std::max(1, static_cast<int>(std::ceil(approx / step)));
    std::vector<Vec2> legPoints{a};
    for (int k = 1; k <= pieces; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(pieces);
      const float u = 1 - t;
      legPoints.push_back(a * (u * u) + control * (2 * u * t) + b * (t * t));
    }
    // Ends exactly on the hint point, where the next leg starts.
    legPoints.back() = b;
    out.push_back(std::move(legPoints));
  }
  return out;
}

std::vector<Vec2> routePolyline(const Figure& f, float step) {
  std::vector<Vec2> out;
  if (f.points.empty()) return out;
  out.push_back(f.points.front());
  // Skips each leg's first point, already present as the end of the one before.
  for (const auto& leg : routeLegs(f, step)) out.insert(out.end(), leg.begin() + 1, leg.end());
  return out;
}

// The call order sets asset numbers: index 3 becomes asset 7, and inserting a figure shifts all
// later ones.
std::vector<Figure> Catalogue() {
  std::vector<Figure> out;
  AddShapes(out);
  AddObjects(out);
  AddAnimals(out);
  AddGlyphs(out);
  AddPaths(out);
  return out;
}

}  // namespace ink::levels
