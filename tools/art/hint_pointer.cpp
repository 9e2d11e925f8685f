// The hint tutorial's pointer: a chunky hand-drawn arrow, sunflower yellow
// with an ink outline, curving in from the upper left and pointing down to
// the right, at the hint button. It bobs toward its target.
//
// About 1.7 × 1.4 units (167 × 142 canvas pixels at pixelsPerUnit 100, 180
// × 151 as it bobs), all above and to the left of the origin, which is the
// tip of the arrow: place it just above and to the left of the button.

#include <cmath>

#include "tools/art/catalogue.h"
#include "tools/art/geometry.h"
#include "tools/art/palette.h"

namespace ink::art {

namespace {

using namespace palette;

constexpr float kDirection = -38;  // degrees: down and to the right
constexpr float kBob = 1.0f;
constexpr float kOutline = 0.05f;
constexpr float kShaft = 0.19f;
constexpr float kHeadLength = 0.46f;
constexpr float kHeadHalfWidth = 0.3f;

// The shaft, in the arrow's own frame (pointing along +x, tip at the
// origin): a gentle curve from the tail to the back of the head.
std::vector<Vec2> shaft() {
  return Cubic({-1.9f, -0.05f}, {-1.5f, 0.75f}, {-0.95f, 0.02f}, {-kHeadLength + 0.08f, 0}, 20);
}

// The head as a triangle, grown by `grow` on every side (its tip moves out
// along the axis by grow / sin(half angle)); the grown triangle's tip is at
// the origin.
std::vector<Vec2> head(float grow, float outlineGrow) {
  const float half = std::atan2(kHeadHalfWidth, kHeadLength);  // half the tip angle
  const float tipShift = outlineGrow / std::sin(half);           // where the outline's tip is
  std::vector<Vec2> tri = {{0, 0}, {-kHeadLength, kHeadHalfWidth}, {-kHeadLength, -kHeadHalfWidth}};
  // Grow about the incentre: every side moves out by `grow`.
  const float a = std::hypot(kHeadLength, kHeadHalfWidth), base = 2 * kHeadHalfWidth;
  const float perimeter = 2 * a + base;
  const Vec2 incentre = (tri[0] * base + tri[1] * a + tri[2] * a) / perimeter;
  const float inradius = kHeadLength * base / perimeter;  // area * 2 / perimeter
  for (Vec2& p : tri) p = incentre + (p - incentre) * ((inradius + grow) / inradius) + Vec2{-tipShift, 0};
  return tri;
}

}  // namespace

OrderedJson HintPointer() {
  SkeletonBuilder s("hint_pointer");
  s.Bone("arrow", "root", {}, kDirection);
  s.Bone("body", "arrow");

  const std::vector<Vec2> line = shaft();
  const Vec2 tail = line.front();
  s.Slot("shadow", "body", "#00000033", Polyline(Moved(line, {0.04f, -0.07f}), kShaft + 2 * kOutline));
  s.Slot("shadowHead", "body", "#00000033", Polygon(Moved(head(kOutline, kOutline), {0.04f, -0.07f})));
  s.Slot("shaftInk", "body", kInk, Polyline(line, kShaft + 2 * kOutline));
  s.Slot("tailInk", "body", kInk, Circle(tail, kShaft / 2 + kOutline));
  s.Slot("headInk", "body", kInk, Polygon(head(kOutline, kOutline)));
  s.Slot("shaft", "body", kSunflower, Polyline(line, kShaft));
  s.Slot("tail", "body", kSunflower, Circle(tail, kShaft / 2));
  s.Slot("head", "body", kSunflower, Polygon(head(0, kOutline)));
  // A highlight along the upper edge of the shaft.
  {
    std::vector<Vec2> shine;
    for (size_t i = 2; i + 5 < line.size(); ++i) {
      const Vec2 d = line[i + 1] - line[i - 1];
      const float len = d.magnitude();
      shine.push_back(line[i] + Vec2{-d.y / len, d.x / len} * (kShaft * 0.22f));
    }
    s.Slot("shine", "body", "#FFFFFFA0", Polyline(shine, 0.045f));
  }

  // ---- bob: back along the arrow and in again, the tip touching at 0.5 s ----
  // The body bone is in the arrow's frame: it moves along its own -x.
  Anim& bob = s.Animation("bob", kBob);
  bob.Translate("body", {{0, -0.16f, 0, "in-out-sine"}, {kBob / 2, 0, 0, "in-out-sine"}, {kBob, -0.16f, 0}});
  bob.Scale("body", {{0, 1, 1, "in-out-sine"}, {kBob / 2, 1.04f, 0.97f, "in-out-sine"}, {kBob, 1, 1}});
  return s.Document();
}

}  // namespace ink::art
