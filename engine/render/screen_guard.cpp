/*
 * Scans a triangle list for corners that are out of range, not finite or badly indexed, and builds
 * a replacement list only if it finds one. In that case good triangles keep their indices, while
 * those reaching past the box become double-precision polygons, are cut by its four sides in turn
 * and return as triangle fans. The two polygon buffers are reused from one triangle to the next.
 */
#include "engine/render/screen_guard.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool inside(const ScreenVertex& v) {
  return v.position.x >= kScreenGuardMin && v.position.x <= kScreenGuardMax && v.position.y >= kScreenGuardMin &&
         v.position.y <= kScreenGuardMax;
}

// Texture coordinates count too, since clipping interpolates them along with the position.
bool finite(const ScreenVertex& v) {
  return std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.uv.x) && std::isfinite(v.uv.y);
}

// A corner while clipping: doubles, since differences of far corners
// overflow a float.
struct Corner {
  double x, y;
  double r, g, b, a;
  double u, v;
};

Corner toCorner(const ScreenVertex& s) {
  auto d = [](uint8_t c) { return static_cast<double>(c); };
  return {s.position.x, s.position.y, d(s.color.r), d(s.color.g), d(s.color.b), d(s.color.a), s.uv.x, s.uv.y};
}

// Rounding can leave a computed crossing a hair outside the box, so the position is clamped again.
// Colours are clamped before the cast to a byte.
ScreenVertex toVertex(const Corner& c) {
  auto byte = [](double x) { return static_cast<uint8_t>(std::lround(std::clamp(x, 0.0, 255.0))); };
  ScreenVertex s;
  s.position = {static_cast<float>(std::clamp(c.x, double{kScreenGuardMin}, double{kScreenGuardMax})),
                static_cast<float>(std::clamp(c.y, double{kScreenGuardMin}, double{kScreenGuardMax}))};
  s.color = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  s.uv = {static_cast<float>(c.u), static_cast<float>(c.v)};
  return s;
}

Corner mix(const Corner& p, const Corner& q, double t) {
  auto at = [t](double a, double b) { return a + (b - a) * t; };
  return {at(p.x, q.x), at(p.y, q.y), at(p.r, q.r), at(p.g, q.g), at(p.b, q.b), at(p.a, q.a), at(p.u, q.u), at(p.v, q.v)};
}

// Keeps the part of `poly` where side(corner) >= 0 (Sutherland-Hodgman);
// `side` is linear along an edge, so the crossing is where it is 0.
template <class Side>
void clipBy(std::vector<Corner>& poly, std::vector<Corner>& scratch, Side side) {
  scratch.clear();
  for (size_t i = 0; i < poly.size(); ++i) {
    const Corner& p = poly[i];
    const Corner& q = poly[(i + 1) % poly.size()];
    // With the left side at -4096, an edge from x = -5096 to -3096 gives sp = -1000 and sq = 1000,
    // so t = 0.5 and the new corner lands on -4096. The signs differ whenever a crossing is added,
    // so sp - sq is not zero.
    const double sp = side(p), sq = side(q);
    if (sp >= 0) scratch.push_back(p);
    if ((sp >= 0) != (sq >= 0)) scratch.push_back(mix(p, q, sp / (sp - sq)));
  }
  poly.swap(scratch);
}

}  // namespace

bool guardScreenTriangles(std::span<const ScreenVertex> vertices, std::span<const int> indices,
                          std::vector<ScreenVertex>& outVertices, std::vector<int>& outIndices) {
  // One or two leftover indices at the end are ignored: 5 indices count as 3.
  const size_t count = indices.size() - indices.size() % 3;
  auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < vertices.size(); };
  bool clean = true;
  for (size_t t = 0; t < count && clean; ++t) {
    clean = valid(indices[t]) && finite(vertices[static_cast<size_t>(indices[t])]) &&
            inside(vertices[static_cast<size_t>(indices[t])]);
  }
  if (clean) return false;

  // Copying all input vertices keeps the old indices usable. Rejected vertices stay in the list
  // without an index pointing to them. The inputs must not be views of the output vectors, which
  // are overwritten here.
  outVertices.assign(vertices.begin(), vertices.end());
  outIndices.clear();
  std::vector<Corner> poly, scratch;
  const double lo = kScreenGuardMin, hi = kScreenGuardMax;
  for (size_t t = 0; t + 3 <= count; t += 3) {
    const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (!valid(a) || !valid(b) || !valid(c)) continue;
    const ScreenVertex* corners[3] = {&vertices[static_cast<size_t>(a)], &vertices[static_cast<size_t>(b)],
                                      &vertices[static_cast<size_t>(c)]};
    if (!finite(*corners[0]) || !finite(*corners[1]) || !finite(*corners[2])) continue;
    if (inside(*corners[0]) && inside(*corners[1]) && inside(*corners[2])) {
      outIndices.insert(outIndices.end(), {a, b, c});
      continue;
    }
    poly = {toCorner(*corners[0]), toCorner(*corners[1]), toCorner(*corners[2])};
    clipBy(poly, scratch, [lo](const Corner& k) { return k.x - lo; });
    clipBy(poly, scratch, [hi](const Corner& k) { return hi - k.x; });
    clipBy(poly, scratch, [lo](const Corner& k) { return k.y - lo; });
    clipBy(poly, scratch, [hi](const Corner& k) { return hi - k.y; });
    // Nothing with an area is left inside the box.
    if (poly.size() < 3) continue;
    const int first = static_cast<int>(outVertices.size());
    for (const Corner& k : poly) outVertices.push_back(toVertex(k));
    // A clipped triangle stays convex, so a fan from its first corner covers it. Five corners
    // starting at 10 give (10,11,12), (10,12,13) and (10,13,14).
    for (size_t k = 1; k + 1 < poly.size(); ++k) {
      outIndices.insert(outIndices.end(), {first, first + static_cast<int>(k), first + static_cast<int>(k) + 1});
    }
  }
  return true;
}

}  // namespace engine
