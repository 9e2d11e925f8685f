// Shapes: geometric and symbolic outlines, each dressed up a little so the
// finished picture has some life (a smiling sun, a glossy heart, a moon
// with a star). Routes follow the outline; hint points sit on the corners,
// tips and turning points a viewer would pick.

#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "tools/levels/generator/figure.h"

namespace ink::levels {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

constexpr const char* kInk = "#2E2A26";
constexpr const char* kCoral = "#E85D75";
constexpr const char* kTomato = "#F26B4F";
constexpr const char* kOrange = "#F5A142";
constexpr const char* kSunflower = "#FFCF5C";
constexpr const char* kLeaf = "#7CC36F";
constexpr const char* kTeal = "#3FB8AF";
constexpr const char* kSky = "#5DADE2";
constexpr const char* kBlue = "#4F7CD9";
constexpr const char* kViolet = "#9B7BD4";
constexpr const char* kPink = "#F49AC1";
constexpr const char* kBrown = "#A9744F";
constexpr const char* kGrey = "#9AA3AD";
constexpr const char* kWhite = "#FFFFFF";
constexpr const char* kGloss = "#FFFFFFB0";  // a soft white highlight

Vec2 polar(Vec2 centre, float radius, float degrees) {
  const float a = degrees * kPi / 180.0f;
  return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

Vec2 rotated(Vec2 p, float degrees, Vec2 about = {}) {
  const float a = degrees * kPi / 180.0f;
  const Vec2 d = p - about;
  return {about.x + d.x * std::cos(a) - d.y * std::sin(a), about.y + d.x * std::sin(a) + d.y * std::cos(a)};
}

// Points of a circular arc from `from` to `to` degrees (either way round).
std::vector<Vec2> arc(Vec2 centre, float radius, float from, float to, int pieces = 10) {
  std::vector<Vec2> out;
  for (int i = 0; i <= pieces; ++i)
    out.push_back(polar(centre, radius, from + (to - from) * static_cast<float>(i) / static_cast<float>(pieces)));
  return out;
}

// A star outline, tips and dents alternating, counter-clockwise from the
// first tip at `startDegrees`.
std::vector<Vec2> starOutline(int tips, float outer, float inner, Vec2 centre, float startDegrees = 90) {
  std::vector<Vec2> out;
  for (int i = 0; i < tips * 2; ++i)
    out.push_back(polar(centre, i % 2 == 0 ? outer : inner, startDegrees + 180.0f * static_cast<float>(i) / static_cast<float>(tips)));
  return out;
}

// A little heart of half-width about `size`, centred on `c`.
std::vector<Vec2> heartOutline(Vec2 c, float size) {
  std::vector<Vec2> out;
  for (int i = 0; i < 28; ++i) {
    const float t = 2 * kPi * static_cast<float>(i) / 28.0f;
    const float x = 16 * std::pow(std::sin(t), 3.0f);
    const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    out.push_back({c.x + x * size / 16.0f, c.y + (y + 2.0f) * size / 16.0f});
  }
  return out;
}

// A raindrop, tip up, of radius `r` at its round bottom centred on `c`.
std::vector<Vec2> dropOutline(Vec2 c, float r) {
  std::vector<Vec2> out{{c.x, c.y + 2.2f * r}};
  for (int i = 0; i <= 12; ++i) out.push_back(polar(c, r, 20.0f - 220.0f * static_cast<float>(i) / 12.0f));
  return out;
}

// An oval as a polygon (a wide ellipse part would count as round for the
// picture's bounds).
Part oval(Vec2 c, Vec2 radii, std::string color) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 24; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 24.0f;
    pts.push_back({c.x + radii.x * std::cos(a), c.y + radii.y * std::sin(a)});
  }
  return polygon(std::move(pts), std::move(color));
}

// A long bar as a polygon, for the same reason.
Part bar(Vec2 c, Vec2 size, std::string color) {
  const Vec2 h = size * 0.5f;
  return polygon({{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}},
                 std::move(color));
}

// The bend that lifts the middle of the leg from `a` to `b` as far off the
// chord as `m` stands (a bend moves the middle straight across the chord,
// so only that part of `m`'s offset counts).
float bendThrough(Vec2 a, Vec2 b, Vec2 m) {
  const Vec2 d = b - a;
  const float len2 = d.sqrMagnitude();
  const Vec2 left{-d.y, d.x};
  return (m - (a + b) * 0.5f).dot(left) / len2;
}

// Where two polylines cross (the first crossing found), with the pieces
// it falls on: a[*ia]..a[*ia + 1] and b[*ib]..b[*ib + 1].
Vec2 crossing(const std::vector<Vec2>& a, const std::vector<Vec2>& b, size_t* ia, size_t* ib) {
  for (size_t i = 0; i + 1 < a.size(); ++i)
    for (size_t j = 0; j + 1 < b.size(); ++j) {
      const Vec2 d1 = a[i + 1] - a[i], d2 = b[j + 1] - b[j], w = b[j] - a[i];
      const float den = d1.cross(d2);
      if (std::abs(den) < 1e-9f) continue;
      const float s = w.cross(d2) / den, t = w.cross(d1) / den;
      if (s >= 0 && s <= 1 && t >= 0 && t <= 1) {
        *ia = i;
        *ib = j;
        return a[i] + d1 * s;
      }
    }
  return a.front();
}

// A closed polygon through the figure's route (its bends included).
std::vector<Vec2> outlineOf(const Figure& f) {
  std::vector<Vec2> poly = routePolyline(f, 0.1f);
  if (poly.size() > 1 && Vec2::distance(poly.front(), poly.back()) < 1e-4f) poly.pop_back();
  return poly;
}

// The same route scaled about `centre`, as an outline (an inner border).
std::vector<Vec2> scaledOutline(const Figure& f, float scale, Vec2 centre) {
  Figure copy = f;
  for (Vec2& p : copy.points) p = centre + (p - centre) * scale;
  return outlineOf(copy);
}

// A friendly face: two eyes that blink, a smile and rosy cheeks.
void addFace(Figure& f, Vec2 c, float s, const std::string& cheek = kPink) {
  for (float side : {-1.0f, 1.0f}) {
    const Vec2 eye = c + Vec2{side * 0.42f * s, 0.18f * s};
    f.add(ellipse(eye, {0.12f * s, 0.17f * s}, kInk).moves(Motion::Blink));
    f.add(circle(eye + Vec2{0.04f * s, 0.07f * s}, 0.045f * s, kWhite).moves(Motion::Blink).pivot(eye));
    f.add(circle(c + Vec2{side * 0.72f * s, -0.12f * s}, 0.17f * s, cheek));
  }
  f.add(line(arc(c + Vec2{0, 0.05f * s}, 0.32f * s, 215, 325), 0.085f * s, kInk));
}

// A small twinkling star.
Part twinkle(Vec2 c, float r, const std::string& color, float phase) {
  return polygon(starOutline(5, r, r * 0.45f, c), color).later().moves(Motion::Twinkle, phase);
}

Figure shape(std::string id, Route route, std::vector<Vec2> points) {
  Figure f;
  f.id = std::move(id);
  f.kind = Kind::Shape;
  f.route = route;
  f.points = std::move(points);
  return f;
}

// An orange triangle with a happy face.
Figure HappyTriangle() {
  Figure f = shape("happy_triangle", Route::Closed, {{0, 2.6f}, {2.5f, -1.8f}, {-2.5f, -1.8f}});
  f.fill = kOrange;
  f.add(line({{-0.3f, 1.75f}, {-0.95f, 0.62f}}, 0.2f, kGloss));
  addFace(f, {0, -0.5f}, 1.3f);
  f.add(oval({0, -2.2f}, {2.2f, 0.2f}, "#9AA3AD55").underneath());
  return f;
}

// A square die showing five.
Figure SquareDie() {
  Figure f = shape("square_die", Route::Closed, {{-2.1f, 2.1f}, {2.1f, 2.1f}, {2.1f, -2.1f}, {-2.1f, -2.1f}});
  f.fill = kWhite;
  f.motion = Motion::Sway;
  f.add(oval({0.2f, -2.7f}, {2.3f, 0.26f}, "#9AA3AD66").underneath());
  f.add(bar({0.15f, -1.9f}, {3.9f, 0.4f}, "#E4E7EB"));
  f.add(bar({1.9f, 0.15f}, {0.4f, 3.9f}, "#E4E7EB"));
  for (Vec2 pip : {Vec2{-1.1f, 1.1f}, Vec2{1.1f, 1.1f}, Vec2{-1.1f, -1.1f}, Vec2{1.1f, -1.1f}})
    f.add(circle(pip, 0.36f, kInk));
  f.add(circle({0, 0}, 0.4f, kCoral).moves(Motion::Pulse));
  return f;
}

// A sparkling blue gem.
Figure DiamondGem() {
  const Vec2 top{0, 3.2f}, right{2.2f, 0}, bottom{0, -3.2f}, left{-2.2f, 0}, heart{0.25f, 0.45f};
  Figure f = shape("diamond_gem", Route::Closed, {top, right, bottom, left});
  f.fill = kSky;
  f.motion = Motion::Pulse;
  f.add(polygon({top, left, heart}, "#9BD0F0"));
  f.add(polygon({right, bottom, heart}, "#3F8FC9"));
  f.add(line({top, heart, bottom}, 0.05f, "#FFFFFF88"));
  f.add(line({left, heart, right}, 0.05f, "#FFFFFF88"));
  f.add(polygon(starOutline(4, 0.42f, 0.11f, {-0.75f, 1.5f}), kWhite).later().moves(Motion::Twinkle));
  f.add(polygon(starOutline(4, 0.26f, 0.07f, {1.05f, -1.55f}), kWhite).later().moves(Motion::Twinkle, 0.5f));
  return f;
}

// A rainbow arching from one cloud to the other: the arch is the missing
// piece, its bands grow round the drawn line.
Figure RainbowArch() {
  const Vec2 c{0, -0.7f};
  const float r = 1.8f;
  const Vec2 left = polar(c, r, 180), top = polar(c, r, 90), right = polar(c, r, 0);
  Figure f = shape("rainbow_arch", Route::Open, {left, top, right});
  f.bend(0, bendThrough(left, top, polar(c, r, 135)));
  f.bend(1, bendThrough(top, right, polar(c, r, 45)));
  f.ink = kSunflower;
  f.inkWidth = 0.28f;
  // The bands reach a little past the ends of the route, into the clouds.
  const char* bands[5] = {kCoral, kOrange, kSunflower, kLeaf, kSky};
  for (int i = 0; i < 5; ++i) {
    if (i == 2) continue;  // the middle band is the ink itself
    f.add(line(arc(c, r + 0.28f * static_cast<float>(2 - i), 196, -16, 40), 0.29f, bands[i]).later());
  }
  for (float side : {-1.0f, 1.0f}) {
    const Vec2 foot{side * r, c.y - 0.55f};
    const float ph = side > 0 ? 0.5f : 0;
    const std::pair<Vec2, float> puffs[3] = {{foot + Vec2{-0.52f, -0.12f}, 0.45f}, {foot + Vec2{0.52f, -0.12f}, 0.45f},
                                              {foot, 0.56f}};
    for (auto [at, radius] : puffs) f.add(circle(at + Vec2{0, -0.07f}, radius, "#DCE3EA").shown().moves(Motion::Drift, ph));
    for (auto [at, radius] : puffs) f.add(circle(at, radius, kWhite).shown().moves(Motion::Drift, ph));
  }
  // A little sun looks on.
  const Vec2 sun{1.75f, 2.7f};
  f.add(polygon(starOutline(10, 0.75f, 0.56f, sun), kOrange).later().moves(Motion::Spin));
  f.add(circle(sun, 0.52f, kSunflower).later());
  f.add(line(arc(sun + Vec2{0, 0.02f}, 0.22f, 215, 325, 6), 0.06f, kInk).later());
  for (float side : {-1.0f, 1.0f}) f.add(circle(sun + Vec2{side * 0.18f, 0.12f}, 0.055f, kInk).later().moves(Motion::Blink));
  return f;
}

// A crescent moon asleep, with a star to keep it company.
Figure SleepyMoon() {
  // The outer rim is a circle through both tips and the far left; the inner
  // rim a wider circle through both tips and the inner point.
  const Vec2 oc{0.356f, 0.2f}, ic{2.403f, 0.2f};
  const float orad = 2.656f;
  const Vec2 top = polar(oc, orad, 78.2f), bottom = polar(oc, orad, -78.2f);
  const Vec2 upper = polar(oc, orad, 146.1f), lower = polar(oc, orad, 213.9f), inner{-0.6f, 0.2f};
  const float irad = Vec2::distance(ic, inner);
  Figure f = shape("sleepy_moon", Route::Closed, {top, upper, lower, bottom, inner});
  f.bend(0, bendThrough(top, upper, polar(oc, orad, 112.15f)));
  f.bend(1, bendThrough(upper, lower, polar(oc, orad, 180)));
  f.bend(2, bendThrough(lower, bottom, polar(oc, orad, 247.85f)));
  f.bend(3, bendThrough(bottom, inner, ic + ((bottom + inner) * 0.5f - ic).normalized() * irad));
  f.bend(4, bendThrough(inner, top, ic + ((inner + top) * 0.5f - ic).normalized() * irad));
  f.fill = "#FFE08A";
  f.motion = Motion::Sway;
  f.add(circle({-1.85f, -0.85f}, 0.22f, "#F5CE6B"));
  f.add(circle({-1.55f, 1.75f}, 0.15f, "#F5CE6B"));
  f.add(line(arc({-1.05f, 1.05f}, 0.26f, 200, 340), 0.08f, kInk));
  f.add(circle({-1.5f, 0.3f}, 0.24f, kPink));
  f.add(line(arc({-1.0f, -0.2f}, 0.24f, 215, 325), 0.075f, kInk));
  f.add(polygon(starOutline(5, 0.55f, 0.24f, {1.95f, 0.35f}), kSunflower).moves(Motion::Twinkle));
  f.add(twinkle({2.25f, 2.55f}, 0.26f, kSunflower, 0.3f));
  f.add(twinkle({1.95f, -2.15f}, 0.3f, kSunflower, 0.65f));
  return f;
}

// A water drop with a shy smile.
Figure HappyDrop() {
  const Vec2 tip{0, 3.2f}, right{1.95f, -0.7f}, bottom{0, -2.85f}, left{-1.95f, -0.7f};
  Figure f = shape("happy_drop", Route::Closed, {tip, right, bottom, left});
  f.bends = {0.07f, 0.2f, 0.2f, 0.07f};
  f.fill = kSky;
  f.add(ellipse({-0.95f, 0.35f}, {0.22f, 0.55f}, kGloss, -25));
  f.add(circle({-0.55f, 1.3f}, 0.12f, kGloss));
  addFace(f, {0, -1.0f}, 0.95f);
  f.add(oval({0, -3.25f}, {1.3f, 0.18f}, "#5DADE255").underneath().moves(Motion::Pulse));
  return f;
}

// A glossy red heart that beats.
Figure GlossyHeart() {
  Figure f = shape("glossy_heart", Route::Closed, {{0, -2.7f}, {-2.45f, 1.0f}, {0, 1.7f}, {2.45f, 1.0f}});
  f.bends = {0.1f, 0.45f, 0.45f, 0.1f};
  f.fill = kCoral;
  f.motion = Motion::Pulse;
  f.add(ellipse({-1.45f, 1.55f}, {0.5f, 0.24f}, kGloss, 35));
  f.add(circle({-2.0f, 0.75f}, 0.13f, kGloss));
  f.add(ellipse({1.0f, -0.6f}, {0.7f, 0.35f}, "#D24A63", 40));
  f.add(polygon(heartOutline({2.3f, 2.75f}, 0.35f), kPink).later().moves(Motion::Bob, 0.2f));
  f.add(polygon(heartOutline({-2.35f, -1.9f}, 0.28f), kPink).later().moves(Motion::Bob, 0.6f));
  return f;
}

// A zappy lightning bolt with a cheeky grin.
Figure ZappyBolt() {
  const Vec2 top{1.2f, 3.3f}, left{-2.1f, -0.5f}, notchLow{-0.3f, -0.5f}, tip{-1.1f, -3.4f}, right{2.2f, 1.1f},
      notchHigh{0.4f, 1.1f};
  Figure f = shape("zappy_bolt", Route::Closed, {top, left, notchLow, tip, right, notchHigh});
  f.fill = kSunflower;
  f.motion = Motion::Pulse;
  f.add(polygon({top, {0.55f, 2.55f}, {-1.35f, -0.3f}, left}, "#FFE08A"));
  addFace(f, {0.25f, 0.2f}, 0.68f, kOrange);
  f.add(polygon(starOutline(4, 0.34f, 0.09f, {-2.1f, -2.4f}), kOrange).later().moves(Motion::Twinkle));
  f.add(polygon(starOutline(4, 0.26f, 0.07f, {0.3f, -2.7f}), kOrange).later().moves(Motion::Twinkle, 0.5f));
  f.add(polygon(starOutline(4, 0.3f, 0.08f, {2.2f, 2.6f}), kOrange).later().moves(Motion::Twinkle, 0.25f));
  return f;
}

// A dapper bow tie with polka dots, drawn as one crossing loop: down one
// wing's end, across, down the other and back.
Figure DottyBowTie() {
  const Vec2 tl{-2.5f, 1.6f}, bl{-2.5f, -1.6f}, tr{2.5f, 1.6f}, br{2.5f, -1.6f};
  Figure f = shape("dotty_bow_tie", Route::Closed, {tl, bl, tr, br});
  // Rounded wing ends; the two long legs bow the same way up, so the knot
  // sits a hair above the middle.
  f.bends = {-0.1f, 0.04f, 0.1f, -0.04f};
  f.motion = Motion::Pulse;
  // Each wing is the part of the route on its side of the crossing.
  const auto legs = routeLegs(f, 0.05f);
  const std::vector<Vec2>&up = legs[1], &down = legs[3];
  size_t i = 0, j = 0;
  const Vec2 knot = crossing(up, down, &i, &j);
  std::vector<Vec2> leftWing(legs[0].begin(), legs[0].end() - 1), rightWing(legs[2].begin(), legs[2].end() - 1);
  leftWing.insert(leftWing.end(), up.begin(), up.begin() + static_cast<long>(i) + 1);
  leftWing.push_back(knot);
  leftWing.insert(leftWing.end(), down.begin() + static_cast<long>(j) + 1, down.end() - 1);
  rightWing.insert(rightWing.end(), down.begin(), down.begin() + static_cast<long>(j) + 1);
  rightWing.push_back(knot);
  rightWing.insert(rightWing.end(), up.begin() + static_cast<long>(i) + 1, up.end() - 1);
  const char* wing = kCoral;
  f.add(polygon(leftWing, wing));
  f.add(polygon(rightWing, wing));
  f.add(polygon({tl, {-1.6f, 0.3f}, knot}, "#F07D91"));
  f.add(polygon({tr, knot, {1.6f, 0.3f}}, "#F07D91"));
  for (float side : {-1.0f, 1.0f}) {
    f.add(circle({side * 1.85f, 0.62f}, 0.22f, kWhite));
    f.add(circle({side * 1.85f, -0.62f}, 0.22f, kWhite));
    f.add(circle({side * 1.1f, -0.05f}, 0.19f, kWhite));
  }
  f.add(rect(knot, {0.85f, 1.15f}, "#C94A62", 0.3f).later().above());
  f.add(line({knot + Vec2{-0.2f, 0.35f}, knot + Vec2{-0.2f, -0.35f}}, 0.06f, "#A83A50").later().above());
  return f;
}

// A soft green plus with a white cross inside and little hearts.
Figure SoftPlus() {
  const float w = 0.87f, reach = 2.55f;
  Figure f = shape("soft_plus", Route::Closed,
                   {{-w, reach}, {w, reach}, {reach, w}, {reach, -w}, {w, -reach}, {-w, -reach}, {-reach, -w}, {-reach, w}});
  f.bends = {0, -0.33f, 0, -0.33f, 0, -0.33f, 0, -0.33f};
  f.fill = kLeaf;
  f.motion = Motion::Pulse;
  f.add(rect({0, 0}, {0.75f, 3.3f}, kWhite, 0.25f));
  f.add(rect({0, 0}, {3.3f, 0.75f}, kWhite, 0.25f));
  f.add(polygon(heartOutline({2.05f, 2.3f}, 0.32f), kCoral).later().moves(Motion::Bob, 0.1f));
  f.add(polygon(heartOutline({-2.05f, -2.2f}, 0.3f), kCoral).later().moves(Motion::Bob, 0.55f));
  f.add(polygon(heartOutline({-2.1f, 2.15f}, 0.22f), kPink).later().moves(Motion::Bob, 0.8f));
  return f;
}

// A leaf with a ladybug taking a walk on it.
Figure LadybugLeaf() {
  const float tilt = -25;
  const Vec2 centre{0.15f, 0.15f};
  const Vec2 tip = centre + rotated({0, 3.05f}, tilt), right = centre + rotated({1.6f, 0.1f}, tilt);
  const Vec2 base = centre + rotated({0, -2.45f}, tilt), left = centre + rotated({-1.6f, 0.1f}, tilt);
  Figure f = shape("ladybug_leaf", Route::Closed, {tip, right, base, left});
  f.bends = {0.13f, 0.12f, 0.12f, 0.13f};
  f.fill = kLeaf;
  f.motion = Motion::Sway;
  const char* vein = "#5FA854";
  f.add(line({base + rotated({0, -1.2f}, tilt), base}, 0.14f, kBrown).underneath());
  f.add(line({base, centre + rotated({0, 2.4f}, tilt)}, 0.09f, vein));
  for (float y : {-1.3f, -0.2f, 0.9f})
    for (float side : {-1.0f, 1.0f})
      f.add(line({centre + rotated({0, y}, tilt), centre + rotated({side * 0.9f, y + 0.7f}, tilt)}, 0.06f, vein));
  // The ladybug: head, shell, its middle line and spots.
  const Vec2 bug = centre + rotated({0.55f, -0.55f}, tilt);
  f.add(circle(bug + rotated({0, 0.5f}, tilt), 0.24f, kInk).later().moves(Motion::Bob));
  f.add(circle(bug, 0.5f, kTomato).later().moves(Motion::Bob));
  f.add(line({bug + rotated({0, 0.48f}, tilt), bug + rotated({0, -0.48f}, tilt)}, 0.05f, kInk).later().moves(Motion::Bob));
  for (Vec2 spot : {Vec2{-0.22f, 0.15f}, Vec2{0.24f, 0.12f}, Vec2{-0.2f, -0.25f}, Vec2{0.22f, -0.28f}})
    f.add(circle(bug + rotated(spot, tilt), 0.09f, kInk).later().moves(Motion::Bob));
  f.add(ellipse({-0.9f, 0.75f}, {0.14f, 0.4f}, "#FFFFFF66", -25));
  return f;
}

// A gold pentagon medal on a ribbon.
Figure PentagonMedal() {
  const Vec2 c{0, -0.7f};
  Figure f = shape("pentagon_medal", Route::Closed, regularPolygon(5, 2.4f, -90, c));
  f.fill = kOrange;
  f.motion = Motion::Sway;
  f.add(polygon({{-1.35f, 1.0f}, {-0.55f, 1.0f}, {0.45f, 3.85f}, {-0.35f, 3.85f}}, kCoral).shown().underneath());
  f.add(polygon({{0.55f, 1.0f}, {1.35f, 1.0f}, {0.35f, 3.85f}, {-0.45f, 3.85f}}, kBlue).shown().underneath());
  f.add(polygon(regularPolygon(5, 1.75f, -90, c), kSunflower));
  f.add(polygon(starOutline(5, 1.0f, 0.42f, c + Vec2{0, 0.05f}), kOrange).moves(Motion::Pulse));
  f.add(line({{-1.1f, 0.35f}, {-0.45f, 0.35f}}, 0.12f, kGloss));
  return f;
}

// A honeycomb cell with a bee buzzing by.
Figure BeeHoneycomb() {
  const Vec2 c{0, -0.45f};
  Figure f = shape("bee_honeycomb", Route::Closed, regularPolygon(6, 2.2f, 90, c));
  f.fill = kSunflower;
  f.add(polygon(regularPolygon(6, 1.6f, 90, c), "#FFE08A"));
  for (Vec2 cell : {Vec2{-0.48f, 0.35f}, Vec2{0.48f, 0.35f}, Vec2{0, -0.48f}})
    f.add(polygon(regularPolygon(6, 0.5f, 90, c + cell - Vec2{0, 0.35f}), "#F5B83F"));
  f.add(ellipse(c + Vec2{-0.9f, 0.85f}, {0.3f, 0.13f}, kGloss, 30));
  // The bee, flying in from the top right.
  const Vec2 bee{1.35f, 2.65f};
  f.add(polygon({bee + Vec2{0.5f, 0.07f}, bee + Vec2{0.8f, -0.02f}, bee + Vec2{0.5f, -0.12f}}, kInk).later().moves(Motion::Bob));
  f.add(ellipse(bee, {0.58f, 0.4f}, kSunflower).later().moves(Motion::Bob));
  for (float x : {-0.05f, 0.25f}) f.add(ellipse(bee + Vec2{x, 0}, {0.08f, 0.37f}, kInk).later().moves(Motion::Bob));
  for (auto [dx, tilt] : {std::pair{-0.1f, 20.0f}, std::pair{0.22f, -15.0f}}) {
    const Vec2 root = bee + Vec2{dx, 0.25f};
    f.add(ellipse(root + Vec2{0, 0.28f}, {0.19f, 0.3f}, "#D4EEFBE6", tilt).later().moves(Motion::Flap).pivot(root));
  }
  f.add(circle(bee + Vec2{-0.58f, 0.02f}, 0.27f, kInk).later().moves(Motion::Bob));
  f.add(circle(bee + Vec2{-0.66f, 0.09f}, 0.075f, kWhite).later().moves(Motion::Bob));
  return f;
}

// A sun with a smile, its rays turning slowly.
Figure SmilingSun() {
  const Vec2 c{0, 0.3f};
  Figure f = shape("smiling_sun", Route::Closed, regularPolygon(8, 2.25f, 90, c));
  for (size_t i = 0; i < 8; ++i) f.bend(i, -0.1f);
  f.fill = kSunflower;
  f.add(polygon(starOutline(12, 2.85f, 2.3f, c), kOrange).underneath().moves(Motion::Spin));
  f.add(ellipse(c + Vec2{-1.1f, 1.1f}, {0.45f, 0.22f}, kGloss, 45));
  addFace(f, c + Vec2{0, -0.2f}, 1.25f, kCoral);
  return f;
}

// A shooting star drawn in one go as a pentagram, a rainbow tail behind.
Figure ShootingStar() {
  const Vec2 c{0.35f, 0.55f};
  const std::vector<Vec2> tips = regularPolygon(5, 2.3f, 90, c);
  Figure f = shape("shooting_star", Route::Closed, {tips[0], tips[2], tips[4], tips[1], tips[3]});
  const Vec2 end{-2.35f, -2.9f};
  const Vec2 across = Vec2{-(end - c).y, (end - c).x}.normalized() * 0.34f;
  const char* tail[3] = {kSky, kOrange, kCoral};
  for (int i = 0; i < 3; ++i) {
    const Vec2 off = across * static_cast<float>(i - 1);
    f.add(line({c + (end - c).normalized() * 0.85f + off, end + off}, 0.28f, tail[i]));
  }
  f.add(polygon(starOutline(5, 2.3f, 2.3f * 0.382f, c), kSunflower).later());
  f.add(ellipse(c + Vec2{-0.12f, 1.45f}, {0.28f, 0.1f}, kGloss, 70).later());
  f.add(twinkle({-2.1f, 2.6f}, 0.3f, kSunflower, 0.2f));
  f.add(twinkle({2.2f, -2.6f}, 0.25f, kSunflower, 0.6f));
  return f;
}

// A blue shield with a star emblem.
Figure StarShield() {
  const Vec2 tl{-2.2f, 2.7f}, tr{2.2f, 2.7f}, r{2.3f, 0.5f}, tip{0, -3.3f}, l{-2.3f, 0.5f};
  Figure f = shape("star_shield", Route::Closed, {tl, tr, r, tip, l});
  f.bends = {0, 0.03f, 0.2f, 0.2f, 0.03f};
  f.fill = kBlue;
  f.add(polygon(scaledOutline(f, 0.78f, {0, 0.35f}), "#7F9FE6"));
  f.add(polygon(starOutline(5, 1.1f, 0.45f, {0, 0.45f}), kSunflower).moves(Motion::Pulse));
  f.add(line({{-1.5f, 2.2f}, {-0.5f, 2.2f}}, 0.14f, kGloss));
  return f;
}

// A birdhouse on its pole, a little bird peeking out once it is drawn.
Figure Birdhouse() {
  const Vec2 peak{0, 3.2f}, re{2.2f, 1.2f}, rb{2.0f, -1.7f}, lb{-2.0f, -1.7f}, le{-2.2f, 1.2f};
  Figure f = shape("birdhouse", Route::Closed, {peak, re, rb, lb, le});
  f.fill = kTeal;
  f.add(bar({0, -2.75f}, {0.5f, 2.2f}, kBrown).underneath().shown());
  f.add(polygon({le, re, peak}, kCoral));
  f.add(line({le, re}, 0.1f, kInk));
  f.add(polygon(heartOutline({0, 2.0f}, 0.3f), kWhite));
  f.add(circle({0, -0.1f}, 0.62f, "#4A3B30"));
  f.add(rect({0, -1.05f}, {0.8f, 0.16f}, kBrown, 0.06f));
  f.add(circle({0, -0.1f}, 0.45f, kSunflower).later().moves(Motion::Bob));
  f.add(circle({0.15f, 0.0f}, 0.08f, kInk).later().moves(Motion::Bob));
  f.add(polygon({{0.32f, -0.12f}, {0.62f, -0.2f}, {0.32f, -0.3f}}, kOrange).later().moves(Motion::Bob));
  f.add(circle({-0.12f, -0.25f}, 0.09f, kPink).later().moves(Motion::Bob));
  return f;
}

// An up arrow, chunky and teal, with whoosh lines.
Figure UpArrow() {
  const float shaft = 0.87f;
  Figure f = shape("up_arrow", Route::Closed,
                   {{0, 3.3f}, {2.6f, 0.55f}, {shaft, 0.55f}, {shaft, -3.2f}, {-shaft, -3.2f}, {-shaft, 0.55f}, {-2.6f, 0.55f}});
  f.fill = kTeal;
  f.add(polygon({{-0.6f, 0.4f}, {-0.3f, 0.4f}, {-0.3f, -2.9f}, {-0.6f, -2.9f}}, "#7FD3CC"));
  f.add(polygon({{-0.2f, 2.85f}, {-1.85f, 1.0f}, {-1.45f, 1.0f}}, "#7FD3CC"));
  for (auto [x, y0, y1] : {std::tuple{-1.6f, -1.0f, -2.4f}, std::tuple{1.6f, -1.3f, -2.7f},
                           std::tuple{-2.2f, -1.8f, -2.8f}, std::tuple{2.2f, -0.6f, -1.6f}})
    f.add(line({{x, y0}, {x, y1}}, 0.1f, kGrey).later().moves(Motion::Bob, x > 0 ? 0.25f : 0));
  return f;
}

// A fluffy cloud with a smile and a few raindrops.
Figure RainCloud() {
  Figure f = shape("rain_cloud", Route::Closed,
                   {{-2.2f, -1.2f}, {2.2f, -1.2f}, {2.25f, 0.6f}, {0.8f, 2.2f}, {-0.95f, 2.3f}, {-2.3f, 0.5f}});
  f.bends = {-0.05f, -0.3f, -0.42f, -0.42f, -0.42f, -0.3f};
  f.fill = kWhite;
  f.motion = Motion::Drift;
  f.add(ellipse({-1.2f, 1.9f}, {0.45f, 0.2f}, "#E8EEF4", 30));
  addFace(f, {0, 0.45f}, 0.95f);
  for (auto [x, y, ph] : {std::tuple{-1.4f, -2.55f, 0.0f}, std::tuple{0.05f, -3.05f, 0.35f}, std::tuple{1.45f, -2.6f, 0.7f}})
    f.add(polygon(dropOutline({x, y}, 0.24f), kSky).later().moves(Motion::Bob, ph));
  return f;
}

// Infinity: one loop round and round, a ribbon under the ink. The points
// sit on a lemniscate (stretched a little in height): the tips of the loops
// and the shoulders either side of the waist. A bend only lifts a leg
// straight off its chord, so the loop legs take the bend that keeps the tips
// smooth and leaves the shoulders a soft corner.
Figure InfinityLoop() {
  auto lemniscate = [](float degrees) {
    const float t = degrees * kPi / 180.0f, s = std::sin(t), k = std::cos(t);
    const float d = 1 + s * s;
    return Vec2{2.55f * k / d, 1.6f * 2.55f * s * k / d};
  };
  std::vector<Vec2> pts;
  for (float t : {0.0f, 55.0f, 125.0f, 180.0f, 235.0f, 305.0f}) pts.push_back(lemniscate(t));
  Figure f = shape("infinity_loop", Route::Closed, pts);
  f.bends = {-0.4f, 0, 0.4f, 0.4f, 0, -0.4f};
  // The two legs through the waist are straight on the curve; a slight bow
  // keeps their crossing off the middle of both.
  f.bend(1, 0.04f);
  f.bend(4, 0.04f);
  f.ink = kViolet;
  f.inkWidth = 0.2f;
  f.motion = Motion::Pulse;
  f.add(line(routePolyline(f), 0.5f, "#F8CDE0").later());
  f.add(circle(f.points.front(), 0.25f, "#F8CDE0").later());  // where the ribbon's ends meet
  f.add(twinkle({1.5f, 0}, 0.34f, kSunflower, 0));
  f.add(twinkle({-1.5f, 0}, 0.34f, kSunflower, 0.5f));
  f.add(polygon(heartOutline({0, 2.2f}, 0.3f), kPink).later().moves(Motion::Bob));
  f.add(polygon(heartOutline({0, -2.2f}, 0.3f), kPink).later().moves(Motion::Bob, 0.5f));
  return f;
}

// A lollipop: the swirl is drawn from near the middle out.
Figure SwirlLollipop() {
  const Vec2 c{0, 0.8f};
  auto at = [&](float degrees) {
    const float r = 1.0f + 0.215f * degrees * kPi / 180.0f;
    return polar(c, r, degrees + 90);
  };
  std::vector<Vec2> pts;
  for (int i = 0; i < 5; ++i) pts.push_back(at(100.0f * static_cast<float>(i)));
  Figure f = shape("swirl_lollipop", Route::Open, pts);
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    f.bend(i, bendThrough(pts[i], pts[i + 1], at(100.0f * (static_cast<float>(i) + 0.5f))));
  f.ink = kWhite;
  f.inkWidth = 0.34f;
  f.motion = Motion::Sway;
  f.add(bar({0, -2.75f}, {0.4f, 2.2f}, "#E8D3B0").shown());
  f.add(circle(c, 2.7f, kPink).shown());
  f.add(ellipse(c + Vec2{-1.55f, 1.55f}, {0.4f, 0.18f}, kGloss, 45).shown());
  // Once drawn, the swirl turns into a smooth candy stripe curling into the
  // middle.
  std::vector<Vec2> stripe;
  for (float d = -190; d <= 400.01f; d += 10) stripe.push_back(at(d));
  f.add(line(stripe, 0.4f, kWhite).later().above());
  f.add(circle(stripe.front(), 0.2f, kWhite).later().above());
  const Vec2 knot{0, -1.95f};
  f.add(polygon({knot, knot + Vec2{-0.55f, 0.3f}, knot + Vec2{-0.55f, -0.3f}}, kTeal).later().moves(Motion::Sway).pivot(knot));
  f.add(polygon({knot, knot + Vec2{0.55f, -0.3f}, knot + Vec2{0.55f, 0.3f}}, kTeal).later().moves(Motion::Sway).pivot(knot));
  f.add(circle(knot, 0.14f, "#2F968E").later());
  return f;
}

// A chubby pink star, every tip and dent a hint point.
Figure ChubbyStar() {
  Figure f = shape("chubby_star", Route::Closed, starOutline(5, 2.7f, 1.5f, {0, 0.15f}));
  f.fill = kPink;
  f.add(ellipse({-0.28f, 1.85f}, {0.3f, 0.11f}, kGloss, 62));
  addFace(f, {0, -0.15f}, 1.05f, kCoral);
  return f;
}

}  // namespace

void AddShapes(std::vector<Figure>& out) {
  out.push_back(HappyTriangle());
  out.push_back(SquareDie());
  out.push_back(DiamondGem());
  out.push_back(RainbowArch());
  out.push_back(SleepyMoon());
  out.push_back(HappyDrop());
  out.push_back(GlossyHeart());
  out.push_back(ZappyBolt());
  out.push_back(DottyBowTie());
  out.push_back(LadybugLeaf());
  out.push_back(PentagonMedal());
  out.push_back(BeeHoneycomb());
  out.push_back(ShootingStar());
  out.push_back(StarShield());
  out.push_back(Birdhouse());
  out.push_back(UpArrow());
  out.push_back(RainCloud());
  out.push_back(InfinityLoop());
  out.push_back(SwirlLollipop());
  out.push_back(SoftPlus());
  out.push_back(SmilingSun());
  out.push_back(ChubbyStar());
}

}  // namespace ink::levels
