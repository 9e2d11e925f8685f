/*
 * Turns circles, rings, rectangles, polygons and polylines into triangles appended to a Mesh,
 * leaving what it already holds in place. Coordinates are checked before anything is added, so a
 * shape that fails the check leaves the mesh unchanged. The polyline functions all pass through
 * strokeCore and differ only in the width, colour and texture mapping they give it. Polygons are
 * cut into index triples first and then copied in, and appendShape picks the routine for a Shape
 * variant.
 */
#include "engine/render/tessellate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A quarter turn counterclockwise with y up: (1, 0) becomes (0, 1).
Vec2 perpLeft(Vec2 v) { return {-v.y, v.x}; }

// Copy of `points` without consecutive duplicates (and, when `closed`, without
// a last point repeating the first).
std::vector<Vec2> withoutDuplicates(std::span<const Vec2> points, bool closed) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (Vec2 p : points) {
    // The squared limit means a distance of about 1e-6. Each point is compared with the last one
    // kept, so a run of tiny steps still yields a point once it has moved far enough.
    if (out.empty() || (p - out.back()).sqrMagnitude() > 1e-12f) out.push_back(p);
  }
  if (closed) {
    while (out.size() > 1 && (out.front() - out.back()).sqrMagnitude() <= 1e-12f) out.pop_back();
  }
  return out;
}

struct StrokeSample {
  float halfWidth;
  Color color;
};

// The stroke builder behind every polyline flavour. `sample(t)` answers half
// width and colour at the length fraction t; `uv` (optional) maps u along
// the length and v across.
template <class Sample>
void strokeCore(Mesh& mesh, std::span<const Vec2> input, bool closed, float miterLimit, Sample sample,
                const Vec2* uvStart, const Vec2* uvEnd) {
  if (!saneCoordinates(input)) return;
  std::vector<Vec2> pts = withoutDuplicates(input, closed);
  const size_t n = pts.size();
  if (n < 2) return;
  // Two distinct points cannot enclose anything, so they are drawn as an open line with two ends.
  if (n < 3) closed = false;
  const size_t segCount = closed ? n : n - 1;

  std::vector<Vec2> dir(segCount), normal(segCount);
  // along[k] is the length of the line up to point k. The division by len below relies on
  // withoutDuplicates having removed neighbours that coincide, including the last and first point
  // of a closed line.
  std::vector<float> along(segCount + 1, 0.0f);
  for (size_t k = 0; k < segCount; ++k) {
    Vec2 d = pts[(k + 1) % n] - pts[k];
    float len = d.magnitude();
    dir[k] = d / len;
    normal[k] = perpLeft(dir[k]);
    along[k + 1] = along[k] + len;
  }
  const float total = along[segCount];
  if (total <= 0) return;
  miterLimit = std::max(miterLimit, 1.0f);

  // uvStart and uvEnd must be given together, as only uvStart is tested.
  auto vertexAt = [&](Vec2 p, float t, Color c, float side) {
    Vec2 uv{};
    if (uvStart) {
      uv.x = lerp(uvStart->x, uvEnd->x, t);
      uv.y = lerp(uvStart->y, uvEnd->y, side);  // side 0: left, 1: right, 0.5: centre
    }
    return mesh.addVertex(p, c, uv);
  };

  struct Pair { int left, right; };
  // into[j] holds the edge vertices where the segment before point j ends, outOf[j] those where
  // the next one starts. They are the same pair at caps and mitres and differ at bevels. On a
  // closed line the first point is visited again at j = segCount, with t = 1 instead of 0, so it
  // gets separate vertices there.
  std::vector<Pair> into(segCount + 1), outOf(segCount + 1);
  for (size_t j = 0; j <= segCount; ++j) {
    const Vec2 p = pts[j % n];
    const float t = along[j] / total;
    const StrokeSample s = sample(t);
    // A negative or non-finite width collapses to zero instead of spoiling the vertices.
    const float hw = std::isfinite(s.halfWidth) ? std::clamp(s.halfWidth, 0.0f, kMaxCoordinate) : 0.0f;
    const bool cap = !closed && (j == 0 || j == segCount);
    if (cap) {
      Vec2 nrm = normal[j == 0 ? 0 : segCount - 1];
      Pair pr{vertexAt(p + nrm * hw, t, s.color, 0), vertexAt(p - nrm * hw, t, s.color, 1)};
      into[j] = outOf[j] = pr;
      continue;
    }
    const size_t prev = (j + segCount - 1) % segCount;
    const size_t next = j % segCount;
    const Vec2 n0 = normal[prev], n1 = normal[next];
    Vec2 m = n0 + n1;
    const float mLen = m.magnitude();
    // The two normals cancel out when the line doubles back on itself. There is no mitre direction
    // then, and the join falls through to the bevel.
    if (mLen > 1e-4f) {
      m = m / mLen;
      // cosHalf is the cosine of half the turn, and a mitre reaches hw / cosHalf from the point.
      // At a right-angle turn cosHalf is about 0.707, so the ratio is 1.414: a limit of 2 keeps
      // the mitre, a limit of 1 bevels it.
      const float cosHalf = m.dot(n1);
      if (cosHalf > 1e-4f && 1.0f / cosHalf <= miterLimit) {
        Vec2 off = m * (hw / cosHalf);
        Pair pr{vertexAt(p + off, t, s.color, 0), vertexAt(p - off, t, s.color, 1)};
        into[j] = outOf[j] = pr;
        continue;
      }
    }
    // Bevel: close the previous segment square, start the next one square,
    // and fill the wedge on the outer side of the turn.
    into[j] = {vertexAt(p + n0 * hw, t, s.color, 0), vertexAt(p - n0 * hw, t, s.color, 1)};
    outOf[j] = {vertexAt(p + n1 * hw, t, s.color, 0), vertexAt(p - n1 * hw, t, s.color, 1)};
    const int centre = vertexAt(p, t, s.color, 0.5f);
    if (dir[prev].cross(dir[next]) > 0) {
      mesh.addTriangle(centre, into[j].right, outOf[j].right);  // left turn: outer side is the right
    } else {
      mesh.addTriangle(centre, into[j].left, outOf[j].left);
    }
  }
  for (size_t k = 0; k < segCount; ++k) {
    mesh.addQuad(outOf[k].left, outOf[k].right, into[k + 1].right, into[k + 1].left);
  }
}

// Expects a, b, c counterclockwise; points on the border count as inside.
bool insideOrOnTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return (b - a).cross(p - a) >= 0 && (c - b).cross(p - b) >= 0 && (a - c).cross(p - c) >= 0;
}

int clampSegments(int n) { return std::min(n, kMaxSegments); }

}  // namespace

bool saneCoordinate(float v) { return std::isfinite(v) && std::abs(v) <= kMaxCoordinate; }
bool saneCoordinate(Vec2 p) { return saneCoordinate(p.x) && saneCoordinate(p.y); }
// One bad point rejects the whole list. An empty list passes, so callers still have to check the
// size.
bool saneCoordinates(std::span<const Vec2> points) {
  return std::all_of(points.begin(), points.end(), [](Vec2 p) { return saneCoordinate(p); });
}

int circleSegmentsFor(float screenRadius) {
  constexpr float kTolerance = 0.33f;  // pixels of chord error
  // Written as a negation so that NaN also ends here.
  if (!(screenRadius > kTolerance)) return 8;
  // Past about 4000 pixels the answer is the cap; far beyond, the step
  // would round to 0 and the division overflow an int.
  if (screenRadius > 1e6f) return 256;
  // A chord spanning the angle step strays from the arc by r * (1 - cos(step / 2)); this solves
  // for the step at which that equals the tolerance. For a radius of 10 the step is about 0.515,
  // which gives 13 segments, made even as 14.
  float step = 2.0f * std::acos(1.0f - kTolerance / screenRadius);
  if (!(step > 2.0f * kPi / 256.0f)) return 256;
  int n = static_cast<int>(std::ceil(2.0f * kPi / step));
  n = std::clamp(n, 8, 256);
  return n + (n & 1);
}

void appendCircle(Mesh& mesh, Vec2 centre, float radius, int segments, Color color) {
  if (!(radius > 0) || !saneCoordinate(centre) || !saneCoordinate(radius)) return;
  int n = segments > 0 ? clampSegments(segments) : circleSegmentsFor(radius);
  // The mirrored pairs below need an even count, with at least one pair between top and bottom: 5
  // becomes 6, and 1 becomes 4.
  n = std::max(n + (n & 1), 4);
  // Rim points k and n-k mirror each other; pair them into horizontal slabs
  // running from the top point down to the bottom one.
  const int half = n / 2;
  const int top = mesh.addVertex(centre + Vec2{0, radius}, color);
  int prevL = top, prevR = top;
  for (int k = 1; k < half; ++k) {
    float a = kPi * 0.5f - 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n);
    float x = radius * std::cos(a), y = radius * std::sin(a);
    int l = mesh.addVertex(centre + Vec2{-x, y}, color);
    int r = mesh.addVertex(centre + Vec2{x, y}, color);
    // The first slab starts at the single top point, so it is a triangle. With n = 8 the circle is
    // a triangle, two quads and the closing triangle.
    if (prevL == prevR) {
      mesh.addTriangle(prevL, l, r);
    } else {
      mesh.addQuad(prevL, l, r, prevR);
    }
    prevL = l;
    prevR = r;
  }
  const int bottom = mesh.addVertex(centre - Vec2{0, radius}, color);
  mesh.addTriangle(prevL, bottom, prevR);
}

void appendRing(Mesh& mesh, Vec2 centre, float innerRadius, float outerRadius, int segments, Color color) {
  // The negated comparisons also turn away NaN radii.
  if (!(outerRadius > 0) || !(innerRadius < outerRadius) || !saneCoordinate(centre) ||
      !saneCoordinate(outerRadius) || !std::isfinite(innerRadius))
    return;
  if (innerRadius <= 0) {
    appendCircle(mesh, centre, outerRadius, segments, color);
    return;
  }
  // Unlike the circle, a ring needs no mirrored pairs, so an odd count is fine.
  const int n = std::max(segments > 0 ? clampSegments(segments) : circleSegmentsFor(outerRadius), 3);
  const int first = static_cast<int>(mesh.vertices.size());
  for (int k = 0; k < n; ++k) {
    float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n);
    Vec2 dirv{std::cos(a), std::sin(a)};
    mesh.addVertex(centre + dirv * outerRadius, color);
    mesh.addVertex(centre + dirv * innerRadius, color);
  }
  // Outer points sit at even offsets from first and inner ones at odd offsets; the modulo joins
  // the last quad to the first pair.
  for (int k = 0; k < n; ++k) {
    int o0 = first + 2 * k, i0 = o0 + 1;
    int o1 = first + 2 * ((k + 1) % n), i1 = o1 + 1;
    mesh.addQuad(o0, o1, i1, i0);
  }
}

void appendQuad(Mesh& mesh, Rect rect, Color color, Vec2 uvBottomLeft, Vec2 uvTopRight) {
  if (!(rect.width > 0) || !(rect.height > 0)) return;
  // The far corner is checked as well, since x and width can each be in range while their sum is
  // not.
  if (!saneCoordinate(Vec2{rect.x, rect.y}) || !saneCoordinate(Vec2{rect.x + rect.width, rect.y + rect.height})) return;
  int a = mesh.addVertex({rect.x, rect.y}, color, uvBottomLeft);
  int b = mesh.addVertex({rect.x + rect.width, rect.y}, color, {uvTopRight.x, uvBottomLeft.y});
  int c = mesh.addVertex({rect.x + rect.width, rect.y + rect.height}, color, uvTopRight);
  int d = mesh.addVertex({rect.x, rect.y + rect.height}, color, {uvBottomLeft.x, uvTopRight.y});
  mesh.addQuad(a, b, c, d);
}

void appendRoundedRect(Mesh& mesh, Rect rect, float cornerRadius, int cornerSegments, Color color) {
  if (!(rect.width > 0) || !(rect.height > 0)) return;
  if (!saneCoordinate(Vec2{rect.x, rect.y}) || !saneCoordinate(Vec2{rect.x + rect.width, rect.y + rect.height})) return;
  if (!std::isfinite(cornerRadius)) cornerRadius = 0;
  // Corners may not overlap: a 100 x 40 rectangle asked for a radius of 30 gets 20. A negative
  // radius becomes 0.
  const float r = std::clamp(cornerRadius, 0.0f, std::min(rect.width, rect.height) * 0.5f);
  if (r <= 1e-6f * std::max(rect.width, rect.height)) {
    appendQuad(mesh, rect, color);
    return;
  }
  const int cs = std::max(cornerSegments > 0 ? clampSegments(cornerSegments) : circleSegmentsFor(r) / 4, 2);
  const float left = rect.x + r, right = rect.x + rect.width - r;
  const float topC = rect.y + rect.height - r, bottomC = rect.y + r;

  // One band of slabs per pair of corners: rows from the flat edge (k = 0)
  // to the level of the corner centres (k = cs).
  auto band = [&](float cy, float sign) {
    // At k = 0 the angle is 90 degrees, so dx = 0 and dy = r, the flat edge; at k = cs it is 0 and
    // the row has the full width. A sign of -1 mirrors the rows for the bottom corners. prevL = -1
    // marks the first row, which has nothing to join to yet.
    int prevL = -1, prevR = -1;
    for (int k = 0; k <= cs; ++k) {
      float a = kPi * 0.5f * (1.0f - static_cast<float>(k) / static_cast<float>(cs));
      float dx = r * std::cos(a), dy = r * std::sin(a);
      int l = mesh.addVertex({left - dx, cy + sign * dy}, color);
      int rr = mesh.addVertex({right + dx, cy + sign * dy}, color);
      if (prevL >= 0) mesh.addQuad(prevL, l, rr, prevR);
      prevL = l;
      prevR = rr;
    }
  };
  band(topC, 1.0f);
  // With the radius at half the height the two bands already meet, and there is no middle part.
  if (topC > bottomC) appendQuad(mesh, {rect.x, bottomC, rect.width, topC - bottomC}, color);
  band(bottomC, -1.0f);
}

// Cuts a simple polygon into counterclockwise triangles by ear clipping. The answer indexes the
// caller's points, in either winding. It is empty for coordinates out of range, fewer than three
// distinct points or practically no area.
std::vector<int> triangulatePolygon(std::span<const Vec2> points) {
  if (!saneCoordinates(points)) return {};
  std::vector<int> ring;
  ring.reserve(points.size());
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    if (ring.empty() || (points[static_cast<size_t>(i)] - points[static_cast<size_t>(ring.back())]).sqrMagnitude() > 1e-12f)
      ring.push_back(i);
  }
  auto at = [&](int idx) { return points[static_cast<size_t>(idx)]; };
  while (ring.size() > 1 && (at(ring.front()) - at(ring.back())).sqrMagnitude() <= 1e-12f) ring.pop_back();
  if (ring.size() < 3) return {};

  // Twice the signed area, positive for counterclockwise. Reversing a clockwise ring lets the code
  // below take a positive turn as a convex corner.
  float area2 = 0;
  for (size_t i = 0; i < ring.size(); ++i) area2 += at(ring[i]).cross(at(ring[(i + 1) % ring.size()]));
  if (std::abs(area2) < 1e-12f) return {};
  if (area2 < 0) std::reverse(ring.begin(), ring.end());

  // A corner counts as straight (dropped without a triangle) when the sine
  // of its turn is below this.
  constexpr float kStraight = 1e-5f;
  // Dividing by both lengths leaves the sine of the turn, so the straightness limit does not
  // depend on the polygon's size. An edge of zero length answers 0 and counts as straight.
  auto turn = [&](Vec2 a, Vec2 b, Vec2 c) {
    Vec2 u = b - a, v = c - b;
    float scale = u.magnitude() * v.magnitude();
    return scale > 0 ? u.cross(v) / scale : 0.0f;
  };

  std::vector<int> out;
  out.reserve((ring.size() - 2) * 3);
  // i is kept between passes, so the search resumes at the corner after the one just removed. Each
  // pass takes exactly one corner off the ring.
  size_t i = 0;
  while (ring.size() > 3) {
    const size_t n = ring.size();
    bool removed = false;
    for (size_t step = 0; step < n && !removed; ++step, i = (i + 1) % n) {
      const size_t ip = (i + n - 1) % n, in = (i + 1) % n;
      const Vec2 a = at(ring[ip]), b = at(ring[i]), c = at(ring[in]);
      const float s = turn(a, b, c);
      if (std::abs(s) <= kStraight) {
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        break;
      }
      if (s < 0) continue;  // reflex corner
      bool blocked = false;
      for (size_t k = 0; k < n && !blocked; ++k) {
        if (k == ip || k == i || k == in) continue;
        const Vec2 p = at(ring[k]);
        // A ring may visit the same position twice. Such a point lies on the ear's own corner, and
        // the inclusive test below would let it block the ear.
        if (p == a || p == b || p == c) continue;
        blocked = insideOrOnTriangle(p, a, b, c);
      }
      if (blocked) continue;
      out.insert(out.end(), {ring[ip], ring[i], ring[in]});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
      break;
    }
    if (!removed) {
      // Only reached on self-intersecting input: cut a corner anyway so the
      // loop always ends.
      const size_t ip = (i + n - 1) % n, in = (i + 1) % n;
      out.insert(out.end(), {ring[ip], ring[i], ring[in]});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Removing the last entry leaves i one past the end.
    if (i >= ring.size()) i = 0;
  }
  if (std::abs(turn(at(ring[0]), at(ring[1]), at(ring[2]))) > kStraight) out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return out;
}

void appendPolygon(Mesh& mesh, std::span<const Vec2> points, Color color) {
  std::vector<int> tris = triangulatePolygon(points);
  if (tris.empty()) return;
  const int base = static_cast<int>(mesh.vertices.size());
  // All points are added, even those no triangle uses, so that base + idx matches the
  // triangulation's numbering. base has to be read before this.
  for (Vec2 p : points) mesh.addVertex(p, color);
  for (int idx : tris) mesh.indices.push_back(base + idx);
}

void strokePolyline(Mesh& mesh, std::span<const Vec2> points, const StrokeStyle& style) {
  strokeCore(
      mesh, points, style.closed, style.miterLimit,
      [&](float t) {
        return StrokeSample{lerp(style.startWidth, style.endWidth, t) * 0.5f,
                            Color::lerp(style.startColor, style.endColor, t)};
      },
      nullptr, nullptr);
}

// The mitre limit stays at StrokeStyle's default here.
void strokePolyline(Mesh& mesh, std::span<const Vec2> points, float startWidth, float endWidth, Color startColor,
                    Color endColor, bool closed) {
  StrokeStyle style;
  style.startWidth = startWidth;
  style.endWidth = endWidth;
  style.startColor = startColor;
  style.endColor = endColor;
  style.closed = closed;
  strokePolyline(mesh, points, style);
}

void appendPolyline(Mesh& mesh, std::span<const Vec2> points, float width, Color color, bool closed,
                    float miterLimit) {
  strokeCore(
      mesh, points, closed, miterLimit, [&](float) { return StrokeSample{width * 0.5f, color}; }, nullptr, nullptr);
}

// u runs from uvStart.x to uvEnd.x by length travelled, and v from uvStart.y on the left edge to
// uvEnd.y on the right.
void strokePolylineTextured(Mesh& mesh, std::span<const Vec2> points, float width, Color color, Vec2 uvStart,
                            Vec2 uvEnd, bool closed, float miterLimit) {
  strokeCore(
      mesh, points, closed, miterLimit, [&](float) { return StrokeSample{width * 0.5f, color}; }, &uvStart, &uvEnd);
}

// Shapes are built around the local origin in local units; pixelsPerUnit only affects how finely
// curves are divided. A circle of radius 0.5 at 100 pixels per unit is divided as for 50 pixels,
// into 28 segments, where the bare radius would give 8.
void appendShape(Mesh& mesh, const Shape& shape, Color color, float pixelsPerUnit) {
  // Zero, negative and NaN scales fall back to 1.
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
  struct Visitor {
    Mesh& mesh;
    Color color;
    float ppu;
    void operator()(const CircleShape& s) const {
      // The count is settled here because appendCircle would otherwise derive it from the unscaled
      // radius.
      int n = s.segments > 0 ? s.segments : circleSegmentsFor(s.radius * ppu);
      appendCircle(mesh, {}, s.radius, n, color);
    }
    void operator()(const RingShape& s) const {
      int n = s.segments > 0 ? s.segments : circleSegmentsFor(s.outerRadius * ppu);
      appendRing(mesh, {}, s.innerRadius, s.outerRadius, n, color);
    }
    void operator()(const RoundedRectShape& s) const {
      int cs = std::max(circleSegmentsFor(s.cornerRadius * ppu) / 4, 2);
      appendRoundedRect(mesh, {-s.size.x * 0.5f, -s.size.y * 0.5f, s.size.x, s.size.y}, s.cornerRadius, cs, color);
    }
    void operator()(const PolygonShape& s) const { appendPolygon(mesh, s.points, color); }
    void operator()(const PolylineShape& s) const { appendPolyline(mesh, s.points, s.width, color, s.closed); }
  };
  std::visit(Visitor{mesh, color, ppu}, shape);
}

}  // namespace engine
