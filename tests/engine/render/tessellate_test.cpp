/*
 * Judges meshes by measuring them, so the tests largely don't depend on how a shape is split into
 * triangles or in what order they come. Shapes are appended to a fresh Mesh, then meshArea adds up
 * its triangles and meshCovers probes chosen points. The two complement each other: an overlap
 * raises the area and a gap lowers it, while a probe catches the right amount of area in the wrong
 * place. The stroke tests also read vertex positions directly where width or a join is at stake.
 */
#include "engine/render/tessellate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Sum of triangle areas regardless of winding: equals the shape's area only
// when the triangles neither overlap nor leave gaps.
float meshArea(const Mesh& m) {
  float sum = 0;
  // Written as i + 2 < size so that an empty index list ends the loop at once; size() - 2 would
  // wrap around, being unsigned.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec2 a = m.vertices[static_cast<size_t>(m.indices[i])].position;
    Vec2 b = m.vertices[static_cast<size_t>(m.indices[i + 1])].position;
    Vec2 c = m.vertices[static_cast<size_t>(m.indices[i + 2])].position;
    // The absolute value is taken per triangle, so two opposite windings add up instead of
    // cancelling and hiding an overlap.
    sum += std::abs((b - a).cross(c - a)) * 0.5f;
  }
  return sum;
}

// Compares the signs of three edge cross products: mixed signs put p outside, agreeing signs
// inside, whatever the winding. Zero counts as neither sign, so a point on an edge or corner is
// covered. A triangle collapsed to one point yields three zeros and covers everything, so the
// negative probes also demand that no such triangle is emitted.
bool meshCovers(const Mesh& m, Vec2 p) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec2 a = m.vertices[static_cast<size_t>(m.indices[i])].position;
    Vec2 b = m.vertices[static_cast<size_t>(m.indices[i + 1])].position;
    Vec2 c = m.vertices[static_cast<size_t>(m.indices[i + 2])].position;
    float d1 = (b - a).cross(p - a), d2 = (c - b).cross(p - b), d3 = (a - c).cross(p - c);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

// Shoelace formula; the modulo closes the outline from last point to first. Repeated points add
// zero. The 2 by 2 square sums 0 + 4 + 4 + 0 = 8, halved to 4.
float polygonArea(const std::vector<Vec2>& pts) {
  float s = 0;
  for (size_t i = 0; i < pts.size(); ++i) s += pts[i].cross(pts[(i + 1) % pts.size()]);
  return std::abs(s) * 0.5f;
}

struct PolygonCase {
  const char* name;
  std::vector<Vec2> points;
  std::vector<Vec2> outside;  // points inside the hull but outside the polygon
  Vec2 inside;
};

TEST(Triangulate, CoversConcavePolygonsExactlyInEitherWinding) {
  const std::vector<PolygonCase> cases = {
      {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {}, {1, 1}},
      {"L shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, {{2, 2}}, {0.5f, 2.5f}},
      {"U with collinear points",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 2}, {0, 1}},
       {{1.5f, 2}},
       {2.5f, 2.5f}},
      {"with duplicates", {{0, 0}, {0, 0}, {4, 0}, {4, 4}, {2, 1}, {2, 1}, {0, 4}, {0, 0}}, {{2, 3}}, {0.5f, 3}},
      {"star",
       {{0, 3}, {0.7f, 1}, {3, 1}, {1.1f, -0.4f}, {1.8f, -2.6f}, {0, -1.2f}, {-1.8f, -2.6f}, {-1.1f, -0.4f},
        {-3, 1}, {-0.7f, 1}},
       {{0, -2}, {2, 0}},
       {0, 0}},
  };
  for (const auto& c : cases) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? " clockwise" : ""));
      std::vector<Vec2> pts = c.points;
      // Reversing the order flips the winding but keeps the outline, so every expectation below
      // stays the same.
      if (reversed) std::reverse(pts.begin(), pts.end());
      Mesh mesh;
      appendPolygon(mesh, pts, Color::white());
      ASSERT_FALSE(mesh.empty());
      // The L shape has area 5 and its hull 7, so filling the notch would fail here too.
      EXPECT_NEAR(meshArea(mesh), polygonArea(pts), 1e-3f);
      EXPECT_TRUE(meshCovers(mesh, c.inside));
      for (Vec2 p : c.outside) EXPECT_FALSE(meshCovers(mesh, p)) << p.x << "," << p.y;
    }
  }
}

TEST(Triangulate, DegenerateInputGivesNothing) {
  EXPECT_TRUE(triangulatePolygon(std::vector<Vec2>{{0, 0}, {1, 1}}).empty());
  // Enough points for a triangle, but all on one line, so counting points isn't sufficient to
  // reject it.
  EXPECT_TRUE(triangulatePolygon(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}).empty());
  EXPECT_TRUE(triangulatePolygon(std::vector<Vec2>{{1, 1}, {1, 1}, {1, 1}}).empty());
}

TEST(Tessellate, CurvedShapesMatchTheirArea) {
  Mesh circle, ring, rounded;
  appendCircle(circle, {5, 5}, 10, 64, Color::white());
  appendRing(ring, {}, 6, 10, 64, Color::white());
  appendRoundedRect(rounded, {0, 0, 40, 20}, 5, 16, Color::white());
  // A regular n-gon inscribed in the circle has area n/2 r^2 sin(2 pi / n).
  auto ngon = [](float r, int n) { return 0.5f * static_cast<float>(n) * r * r * std::sin(2 * kPi / static_cast<float>(n)); };
  // For radius 10 and 64 sides the polygon measures about 313.65 and the true circle 314.16, so
  // this tolerance tells them apart.
  EXPECT_NEAR(meshArea(circle), ngon(10, 64), 1e-2f);
  EXPECT_NEAR(meshArea(ring), ngon(10, 64) - ngon(6, 64), 1e-2f);
  // The four corners lose (4 - pi) * 25 = 21.46 of 800. This formula assumes true arcs while the
  // mesh has straight edges, hence the wider tolerance.
  EXPECT_NEAR(meshArea(rounded), 40 * 20 - (4 - kPi) * 25, 0.2f);
  EXPECT_TRUE(meshCovers(circle, {5, 14.5f}));
  EXPECT_FALSE(meshCovers(ring, {0, 0}));
  EXPECT_FALSE(meshCovers(rounded, {0.3f, 0.3f}));  // cut corner
  EXPECT_TRUE(meshCovers(rounded, {20, 0.1f}));
}

TEST(Tessellate, SegmentCountFollowsScreenRadius) {
  int previous = 0;
  for (float r : {0.5f, 4.0f, 20.0f, 100.0f, 400.0f, 5000.0f}) {
    int n = circleSegmentsFor(r);
    EXPECT_EQ(n % 2, 0);
    EXPECT_GE(n, 8);
    EXPECT_LE(n, 256);
    // Equal counts are allowed because neighbouring radii may both land on a bound.
    EXPECT_GE(n, previous);
    previous = n;
  }
  // A constant count would pass the loop, so this asks for a real rise.
  EXPECT_GT(circleSegmentsFor(200), circleSegmentsFor(5));
}

TEST(Stroke, WidthAndColourInterpolateAlongTheLength) {
  Mesh mesh;
  std::vector<Vec2> pts = {{0, 0}, {10, 0}, {30, 0}};
  strokePolyline(mesh, pts, 2, 6, Color{1, 0, 0, 1}, Color{0, 0, 1, 1});
  // Straight line: one pair of vertices per point, at +-half width.
  ASSERT_EQ(mesh.vertices.size(), 6u);
  EXPECT_NEAR(mesh.vertices[0].position.y - mesh.vertices[1].position.y, 2, 1e-4f);
  // Width follows distance, not point index: the middle point lies 10 of 30 along, giving 3.33,
  // where halfway by index would give 4.
  EXPECT_NEAR(mesh.vertices[2].position.y - mesh.vertices[3].position.y, 2 + 4 * (10.0f / 30), 1e-4f);
  EXPECT_NEAR(mesh.vertices[4].position.y - mesh.vertices[5].position.y, 6, 1e-4f);
  EXPECT_EQ(mesh.vertices[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(mesh.vertices[5].color, (Color{0, 0, 1, 1}));
  EXPECT_NEAR(meshArea(mesh), 30 * 4, 1e-3f);  // mean width 4
}

TEST(Stroke, MitreJoinsUntilTheLimitThenBevel) {
  // Right angle: the mitre (ratio sqrt 2) is within the limit; the outer
  // corner of a width-2 stroke sits at (11, -1).
  Mesh right;
  appendPolyline(right, std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}, 2, Color::white());
  bool mitre = false;
  // Searches all vertices, so the test doesn't fix where in the list the join's corner is stored.
  for (const Vertex& v : right.vertices) mitre = mitre || (v.position - Vec2{11, -1}).magnitude() < 1e-4f;
  EXPECT_TRUE(mitre);
  // The mitre adds on the outer side what the inner side loses, so the area stays centreline
  // length times width, 20 * 2.
  EXPECT_NEAR(meshArea(right), 10 * 2 + 10 * 2, 1e-3f);

  // A hairpin would mitre far out; it bevels instead and stays near the tip.
  Mesh hairpin;
  appendPolyline(hairpin, std::vector<Vec2>{{0, 0}, {10, 0}, {0, 1}}, 2, Color::white());
  // Half the width is 1, so a bevel at the tip (10, 0) reaches x = 11 at most.
  for (const Vertex& v : hairpin.vertices) EXPECT_LT(v.position.x, 11.1f);
  EXPECT_TRUE(meshCovers(hairpin, {10.03f, 0}));  // the bevel wedge on the outer side

  // Closed squares join at every corner, the first included.
  Mesh closed;
  appendPolyline(closed, std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, Color::white(), true);
  // The edges lie 1 to either side of the path: 144 - 64 = 80, which is also perimeter 40 times
  // width 2.
  EXPECT_NEAR(meshArea(closed), 12 * 12 - 8 * 8, 1e-3f);
  EXPECT_FALSE(meshCovers(closed, {5, 5}));
  // A bevel at the first corner would stop at x + y = -1 and miss this point; only a full mitre
  // covers it.
  EXPECT_TRUE(meshCovers(closed, {-0.9f, -0.9f}));
}

TEST(Stroke, IgnoresRepeatedPointsAndTooShortLines) {
  Mesh mesh;
  appendPolyline(mesh, std::vector<Vec2>{{0, 0}, {0, 0}, {5, 0}, {5, 0}}, 1, Color::white());
  // The repeats form zero-length segments without a direction to offset from; dropping them leaves
  // length 5 times width 1.
  EXPECT_NEAR(meshArea(mesh), 5, 1e-4f);
  Mesh none;
  appendPolyline(none, std::vector<Vec2>{{1, 1}, {1, 1}}, 1, Color::white());
  EXPECT_TRUE(none.empty());
}

TEST(Tessellate, ShapesCentreOnTheOrigin) {
  Mesh mesh;
  appendShape(mesh, RoundedRectShape{{4, 2}, 0.5f}, Color::white(), 100);
  // Starts inverted, so the first vertex replaces all four extremes.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const Vertex& v : mesh.vertices) {
    minX = std::min(minX, v.position.x); maxX = std::max(maxX, v.position.x);
    minY = std::min(minY, v.position.y); maxY = std::max(maxY, v.position.y);
  }
  EXPECT_FLOAT_EQ(minX, -2); EXPECT_FLOAT_EQ(maxX, 2);
  EXPECT_FLOAT_EQ(minY, -1); EXPECT_FLOAT_EQ(maxY, 1);
}

}  // namespace
}  // namespace engine
