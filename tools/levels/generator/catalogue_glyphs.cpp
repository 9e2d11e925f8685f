// Glyphs: capital letters and digits that one stroke can draw, big and
// centred (about 4 × 6 world units, so that their hint points stand well
// apart), each one a little sign of its own: a thick stroke in the glyph's
// colour with a darker relief under it, and a scene or a character that
// goes with it (an ice cream for V, a mouse in the M, a snowman 8...).
//
// Round strokes are quadratic legs: a leg drawn turning left (anticlockwise)
// bulges outwards with a negative bend, one turning right with a positive.

#include <cmath>
#include <numbers>

#include "tools/levels/generator/figure.h"

namespace ink::levels {
namespace {

constexpr float kStroke = 0.48f;  // the glyph's ink width
constexpr const char* kDark = "#2E2A26";
constexpr const char* kWhite = "#FFFFFF";

struct Tone {
  const char* base;
  const char* dark;
  const char* light;
};
constexpr Tone kCoral{"#E85D75", "#B8445A", "#F7B5C0"};
constexpr Tone kTomato{"#F26B4F", "#C24E36", "#F9B9A6"};
constexpr Tone kOrange{"#F5A142", "#C77F2E", "#FBD3A0"};
constexpr Tone kSunflower{"#FFCF5C", "#D9A93A", "#FFE7AA"};
constexpr Tone kLeaf{"#7CC36F", "#5A9A4F", "#C0E3B8"};
constexpr Tone kTeal{"#3FB8AF", "#2C8F88", "#A6E0DB"};
constexpr Tone kSky{"#5DADE2", "#3F86B8", "#B3D8F2"};
constexpr Tone kBlue{"#4F7CD9", "#3A5DAA", "#B0C3EE"};
constexpr Tone kViolet{"#9B7BD4", "#7659AD", "#D3C6EE"};
constexpr Tone kPink{"#F49AC1", "#C9759A", "#FAD0E2"};
constexpr Tone kBrown{"#A9744F", "#7E5536", "#E3C29F"};

Vec2 polar(Vec2 c, float r, float degrees) {
  const float a = degrees * std::numbers::pi_v<float> / 180.0f;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Points along a circular arc, both ends included.
std::vector<Vec2> arc(Vec2 c, float r, float fromDegrees, float toDegrees, int pieces = 10) {
  std::vector<Vec2> out;
  for (int i = 0; i <= pieces; ++i)
    out.push_back(polar(c, r, fromDegrees + (toDegrees - fromDegrees) * static_cast<float>(i) / static_cast<float>(pieces)));
  return out;
}

// A rounded box as a polygon (measured by its corners, so it may reach the
// edges of the picture).
Part box(Vec2 c, Vec2 size, std::string color, float corner = 0.08f) {
  const Vec2 h = size * 0.5f;
  const float r = std::min(corner, std::min(h.x, h.y));
  std::vector<Vec2> pts;
  const Vec2 centres[4] = {{h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}, {h.x - r, -h.y + r}};
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j <= 3; ++j) pts.push_back(c + polar(centres[k], r, 90.0f * static_cast<float>(k) + 30.0f * static_cast<float>(j)));
  }
  return polygon(std::move(pts), std::move(color));
}

Part star(Vec2 c, float r, std::string color) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 10; ++i) pts.push_back(polar(c, i % 2 == 0 ? r : r * 0.45f, 90.0f + 36.0f * static_cast<float>(i)));
  return polygon(std::move(pts), std::move(color));
}

Part triangle(Vec2 a, Vec2 b, Vec2 c, std::string color) { return polygon({a, b, c}, std::move(color)); }

// A puffy cloud of three balls, `size` about its width.
void cloud(Figure& f, Vec2 c, float size, const std::string& color, float phase) {
  const float s = size / 2.4f;
  f.add(circle(c + Vec2{-0.75f, -0.1f} * s, 0.5f * s, color).moves(Motion::Drift, phase));
  f.add(circle(c + Vec2{0.75f, -0.12f} * s, 0.45f * s, color).moves(Motion::Drift, phase));
  f.add(circle(c + Vec2{0.0f, 0.15f} * s, 0.68f * s, color).moves(Motion::Drift, phase));
}

// A little z of the sleeping kind.
Part zed(Vec2 c, float s, std::string color) {
  return line({c + Vec2{-s, s} * 0.5f, c + Vec2{s, s} * 0.5f, c + Vec2{-s, -s} * 0.5f, c + Vec2{s, -s} * 0.5f}, 0.09f,
              std::move(color));
}

Figure glyph(std::string id, Route route, std::vector<Vec2> points, const Tone& tone, std::vector<float> bends = {}) {
  Figure f;
  f.id = std::move(id);
  f.kind = Kind::Glyph;
  f.route = route;
  f.points = std::move(points);
  f.bends = std::move(bends);
  f.ink = tone.base;
  f.inkWidth = kStroke;
  return f;
}

// The route cut at its sharp corners into runs that each turn smoothly.
std::vector<std::vector<Vec2>> runsOf(const Figure& f) {
  const std::vector<Vec2> path = routePolyline(f, 0.06f);
  const float sharp = std::cos(35.0f * std::numbers::pi_v<float> / 180.0f);
  std::vector<std::vector<Vec2>> runs{{path.front()}};
  for (size_t i = 1; i < path.size(); ++i) {
    runs.back().push_back(path[i]);
    if (i + 1 < path.size() &&
        (path[i] - path[i - 1]).normalized().dot((path[i + 1] - path[i]).normalized()) < sharp)
      runs.push_back({path[i]});
  }
  return runs;
}

// The sign's relief: a darker copy of the stroke just below and right of it
// (round at its ends and corners, like the ink) and a thin shine along each
// smooth run of it, both coming with the ink. Call it last, once the route
// is final; the relief goes behind every part but the first `backdrop` ones.
void relief(Figure& f, const Tone& tone, size_t backdrop = 0) {
  const Vec2 drop{0.1f, -0.12f}, lift{-0.08f, 0.08f};
  std::vector<Part> shadow, shine;
  const auto runs = runsOf(f);
  for (const auto& run : runs) {
    std::vector<Vec2> under, gloss;
    float walked = 0, length = 0;
    for (size_t i = 1; i < run.size(); ++i) length += Vec2::distance(run[i - 1], run[i]);
    for (size_t i = 0; i < run.size(); ++i) {
      if (i > 0) walked += Vec2::distance(run[i - 1], run[i]);
      under.push_back(run[i] + drop);
      if (walked >= 0.16f && walked <= length - 0.16f) gloss.push_back(run[i] + lift);
    }
    shadow.push_back(circle(run.front() + drop, f.inkWidth / 2, tone.dark).later());
    shadow.push_back(line(std::move(under), f.inkWidth, tone.dark).later());
    if (gloss.size() >= 2) shine.push_back(line(std::move(gloss), 0.08f, "#FFFFFF66").later().above());
  }
  shadow.push_back(circle(runs.back().back() + drop, f.inkWidth / 2, tone.dark).later());
  shadow.insert(shadow.end(), shine.begin(), shine.end());
  f.parts.insert(f.parts.begin() + static_cast<std::ptrdiff_t>(backdrop), shadow.begin(), shadow.end());
}

// The bend that makes a leg from `a` to `b` leave towards `control` and
// arrive from it: legs that share a tangent line at their common point join
// without a corner.
float bendVia(Vec2 a, Vec2 b, Vec2 control) {
  const Vec2 d = b - a, left{-d.y, d.x};
  return (control - (a + b) * 0.5f).dot(left) * 0.5f / d.sqrMagnitude();
}
void via(Figure& f, size_t leg, Vec2 control) {
  f.bend(leg, bendVia(f.points[leg], f.points[(leg + 1) % f.points.size()], control));
}

// Points on an ellipse at the given angles (increasing: anticlockwise) and
// the bends that make the legs between them one smooth oval.
void oval(Figure& f, Vec2 c, float a, float b, const std::vector<float>& degrees) {
  f.points.clear();
  f.bends.clear();
  for (float d : degrees) f.points.push_back(c + Vec2{a * std::cos(d * std::numbers::pi_v<float> / 180.0f),
                                                       b * std::sin(d * std::numbers::pi_v<float> / 180.0f)});
  const size_t n = degrees.size();
  const size_t legs = f.route == Route::Closed ? n : n - 1;
  for (size_t i = 0; i < legs; ++i) {
    float from = degrees[i], to = degrees[(i + 1) % n];
    if (to < from) to += 360;
    const float half = (to - from) / 2 * std::numbers::pi_v<float> / 180.0f;
    const float mid = (from + to) / 2 * std::numbers::pi_v<float> / 180.0f;
    const float reach = 1 / std::cos(half);
    via(f, i, c + Vec2{a * reach * std::cos(mid), b * reach * std::sin(mid)});
  }
}

// Dots spread along the route every `step`, starting `from` its start; each
// one appears with the ink.
void dotsAlong(Figure& f, float from, float step, float radius, const std::vector<std::string>& colors) {
  const std::vector<Vec2> path = routePolyline(f, 0.04f);
  float walked = 0, next = from;
  size_t k = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    walked += Vec2::distance(path[i - 1], path[i]);
    if (walked >= next) {
      f.add(circle(path[i], radius, colors[k++ % colors.size()]).later().above());
      next += step;
    }
  }
}

// ---------------------------------------------------------------- letters

// L, a ladybug on its foot walking to a flower.
Figure letterL() {
  Figure f = glyph("letter_l", Route::Open, {{-1.5f, 3.1f}, {-1.5f, -2.9f}, {1.9f, -2.9f}}, kTeal);
  const Vec2 base{1.25f, -2.66f};
  f.add(line({base, {1.22f, -1.4f}, {1.25f, 0.55f}}, 0.1f, "#5A9A4F").moves(Motion::Sway).pivot(base));
  f.add(ellipse({1.58f, -1.55f}, {0.32f, 0.14f}, "#7CC36F", 30).moves(Motion::Sway).pivot(base));
  f.add(ellipse({0.9f, -0.9f}, {0.3f, 0.13f}, "#7CC36F", -30).moves(Motion::Sway).pivot(base));
  for (int i = 0; i < 6; ++i)
    f.add(circle(polar({1.25f, 0.85f}, 0.36f, 60.0f * static_cast<float>(i)), 0.26f, "#F49AC1").moves(Motion::Sway).pivot(base));
  f.add(circle({1.25f, 0.85f}, 0.22f, "#FFCF5C").moves(Motion::Sway).pivot(base));
  // The ladybug, seen from above, heading right.
  f.add(line({{0.72f, -2.2f}, {0.86f, -1.98f}}, 0.04f, kDark));
  f.add(line({{0.64f, -2.18f}, {0.7f, -1.94f}}, 0.04f, kDark));
  f.add(circle({0.6f, -2.3f}, 0.18f, kDark));
  f.add(circle({0.2f, -2.28f}, 0.4f, "#F26B4F").moves(Motion::Bob));
  f.add(line({{0.5f, -2.28f}, {-0.18f, -2.28f}}, 0.04f, kDark).moves(Motion::Bob));
  f.add(circle({0.05f, -2.1f}, 0.08f, kDark).moves(Motion::Bob));
  f.add(circle({0.36f, -2.08f}, 0.07f, kDark).moves(Motion::Bob));
  f.add(circle({0.05f, -2.47f}, 0.07f, kDark).moves(Motion::Bob));
  f.add(circle({0.34f, -2.46f}, 0.08f, kDark).moves(Motion::Bob));
  relief(f, kTeal);
  return f;
}

// V, an ice cream cone: the V is the cone's edge under a smiling scoop.
Figure letterV() {
  Figure f = glyph("letter_v", Route::Open, {{-2.2f, 1.5f}, {0.0f, -3.3f}, {2.2f, 1.5f}}, kBrown);
  const Vec2 tip{0.0f, -3.3f}, left{-2.2f, 4.8f}, right{2.2f, 4.8f};
  f.add(triangle({-2.2f, 1.5f}, tip, {2.2f, 1.5f}, "#F5C98A"));
  for (float s : {0.3f, 0.55f, 0.8f}) {
    f.add(line({tip + left * s, {2.2f * (1 - 2 * s), 1.5f}}, 0.07f, "#D9A25F"));
    f.add(line({tip + right * s, {-2.2f * (1 - 2 * s), 1.5f}}, 0.07f, "#D9A25F"));
  }
  f.add(circle({-1.0f, 0.55f}, 0.38f, "#F49AC1"));
  f.add(circle({0.1f, 0.4f}, 0.42f, "#F49AC1"));
  f.add(circle({1.05f, 0.6f}, 0.34f, "#F49AC1"));
  f.add(circle({0.0f, 2.05f}, 1.7f, "#F49AC1"));
  f.add(ellipse({-0.75f, 2.85f}, {0.36f, 0.18f}, "#FFFFFF99", 30));
  const struct { Vec2 at; float turn; const char* color; } sprinkles[] = {
      {{-0.9f, 1.4f}, 30, "#FFCF5C"}, {{0.8f, 1.3f}, -40, "#5DADE2"}, {{0.2f, 3.1f}, 70, "#7CC36F"},
      {{1.05f, 2.7f}, 10, "#FFFFFF"}, {{-1.2f, 2.2f}, -70, "#5DADE2"}, {{0.0f, 0.95f}, 80, "#FFFFFF"}};
  for (const auto& s : sprinkles)
    f.add(line({polar(s.at, 0.13f, s.turn), polar(s.at, 0.13f, s.turn + 180)}, 0.08f, s.color).later());
  f.add(circle({-0.45f, 2.05f}, 0.12f, kDark).moves(Motion::Blink));
  f.add(circle({0.45f, 2.05f}, 0.12f, kDark).moves(Motion::Blink));
  f.add(line(arc({0.0f, 1.95f}, 0.32f, 210, 330, 8), 0.07f, kDark));
  f.add(line({{0.28f, 3.72f}, {0.36f, 3.84f}, {0.55f, 3.82f}}, 0.05f, "#5A9A4F").later());
  f.add(circle({0.2f, 3.52f}, 0.28f, "#E85D75").later().moves(Motion::Bob));
  f.motion = Motion::Sway;
  relief(f, kBrown, 7);
  return f;
}

// M, a mouse peeking out of its middle notch, a wedge of cheese below.
Figure letterM() {
  Figure f = glyph("letter_m", Route::Open,
                   {{-2.2f, -3.1f}, {-2.2f, 3.0f}, {0.0f, 0.2f}, {2.2f, 3.0f}, {2.2f, -3.1f}}, kCoral);
  const char* grey = "#9AA3AD";
  f.add(circle({-0.52f, 2.35f}, 0.32f, grey));
  f.add(circle({0.52f, 2.35f}, 0.32f, grey));
  f.add(circle({-0.52f, 2.35f}, 0.18f, "#F49AC1"));
  f.add(circle({0.52f, 2.35f}, 0.18f, "#F49AC1"));
  f.add(circle({0.0f, 1.78f}, 0.6f, grey));
  f.add(ellipse({-0.21f, 1.9f}, {0.07f, 0.1f}, kDark).moves(Motion::Blink));
  f.add(ellipse({0.21f, 1.9f}, {0.07f, 0.1f}, kDark).moves(Motion::Blink));
  f.add(circle({-0.36f, 1.6f}, 0.1f, "#F7B5C0"));
  f.add(circle({0.36f, 1.6f}, 0.1f, "#F7B5C0"));
  f.add(circle({0.0f, 1.62f}, 0.08f, "#E85D75"));
  f.add(line({{-0.12f, 1.58f}, {-0.62f, 1.66f}}, 0.03f, "#6E7781").later());
  f.add(line({{-0.12f, 1.54f}, {-0.6f, 1.46f}}, 0.03f, "#6E7781").later());
  f.add(line({{0.12f, 1.58f}, {0.62f, 1.66f}}, 0.03f, "#6E7781").later());
  f.add(line({{0.12f, 1.54f}, {0.6f, 1.46f}}, 0.03f, "#6E7781").later());
  f.add(polygon({{-1.0f, -3.2f}, {1.1f, -3.2f}, {1.1f, -2.1f}}, "#FFCF5C"));
  f.add(circle({0.55f, -2.85f}, 0.13f, "#E9B949"));
  f.add(circle({0.85f, -2.5f}, 0.09f, "#E9B949"));
  f.add(circle({0.05f, -3.0f}, 0.08f, "#E9B949"));
  relief(f, kCoral);
  return f;
}

// W, a little bird perched on its middle peak, clouds in the notches.
Figure letterW() {
  Figure f = glyph("letter_w", Route::Open,
                   {{-2.4f, 3.0f}, {-1.2f, -3.1f}, {0.0f, 1.0f}, {1.2f, -3.1f}, {2.4f, 3.0f}}, kSky);
  cloud(f, {-1.15f, 2.85f}, 1.2f, "#DCEBF7", 0);
  cloud(f, {1.2f, 3.05f}, 1.0f, "#DCEBF7", 0.5f);
  f.add(triangle({-0.45f, 1.78f}, {-0.92f, 2.05f}, {-0.85f, 1.58f}, "#E9B949"));
  f.add(ellipse({0.0f, 1.66f}, {0.56f, 0.4f}, "#FFCF5C"));
  f.add(circle({0.42f, 2.05f}, 0.3f, "#FFCF5C"));
  f.add(triangle({0.68f, 2.13f}, {0.98f, 2.03f}, {0.68f, 1.93f}, "#F5A142"));
  f.add(circle({0.5f, 2.13f}, 0.06f, kDark).moves(Motion::Blink));
  f.add(circle({0.36f, 1.94f}, 0.07f, "#F49AC1"));
  f.add(ellipse({-0.12f, 1.72f}, {0.32f, 0.19f}, "#E9B949", 15).moves(Motion::Flap));
  relief(f, kSky);
  return f;
}

// N on a wooden toy block.
Figure letterN() {
  Figure f = glyph("letter_n", Route::Open, {{-1.7f, -2.5f}, {-1.7f, 2.7f}, {1.5f, -2.5f}, {1.5f, 2.7f}}, kBrown);
  f.add(box({0.1f, -0.1f}, {5.0f, 7.0f}, "#D9B48A", 0.35f));
  f.add(box({-0.1f, 0.1f}, {5.0f, 7.0f}, "#F3E2C9", 0.35f));
  std::vector<Vec2> frame = box({-0.1f, 0.1f}, {4.4f, 6.4f}, "#000000", 0.25f).points;
  frame.push_back(frame.front());
  f.add(line(std::move(frame), 0.09f, "#C99A6B"));
  for (Vec2 c : {Vec2{-2.22f, 3.22f}, Vec2{2.02f, 3.22f}, Vec2{-2.22f, -3.02f}, Vec2{2.02f, -3.02f}})
    f.add(circle(c, 0.1f, "#C99A6B"));
  f.add(star({-0.75f, -1.5f}, 0.3f, "#F5A142").later().moves(Motion::Twinkle));
  f.add(star({0.55f, 1.7f}, 0.24f, "#E85D75").later().moves(Motion::Twinkle, 0.5f));
  f.motion = Motion::Sway;
  relief(f, kBrown, 7);
  return f;
}

// Z, dozing: little z's float above its diagonal, stars and a moon below.
Figure letterZ() {
  Figure f = glyph("letter_z", Route::Open, {{-2.0f, 3.0f}, {2.0f, 3.0f}, {-2.0f, -3.0f}, {2.0f, -3.0f}}, kViolet);
  f.add(zed({-1.35f, 0.15f}, 0.36f, "#7659AD").moves(Motion::Bob, 0.0f));
  f.add(zed({-0.95f, 1.05f}, 0.48f, "#7659AD").moves(Motion::Bob, 0.2f));
  f.add(zed({-0.3f, 2.05f}, 0.6f, "#7659AD").moves(Motion::Bob, 0.4f));
  f.add(circle({1.3f, -0.55f}, 0.55f, "#FFCF5C"));
  f.add(circle({1.52f, -0.38f}, 0.46f, "#FFFCF4"));
  f.add(star({0.55f, -1.95f}, 0.24f, "#FFCF5C").moves(Motion::Twinkle, 0.3f));
  f.add(star({1.65f, 1.1f}, 0.22f, "#FFCF5C").moves(Motion::Twinkle, 0.7f));
  relief(f, kViolet);
  return f;
}

// S, a snake: the head at the top end, spots down its back.
Figure letterS() {
  Figure f = glyph("letter_s", Route::Open,
                   {{2.0f, 2.3f}, {0.4f, 3.3f}, {-1.5f, 2.6f}, {-1.9f, 0.9f}, {0.0f, 0.0f}, {1.9f, -0.9f},
                    {1.5f, -2.6f}, {-0.4f, -3.3f}, {-2.0f, -2.3f}},
                   kLeaf, {-0.12f, -0.12f, -0.15f, -0.12f, 0.12f, 0.15f, 0.12f, 0.12f});
  f.add(line({{2.45f, 1.98f}, {2.68f, 1.8f}}, 0.05f, "#E85D75").moves(Motion::Wave).pivot({2.45f, 1.98f}));
  f.add(line({{2.84f, 1.86f}, {2.68f, 1.8f}, {2.8f, 1.66f}}, 0.05f, "#E85D75").moves(Motion::Wave).pivot({2.45f, 1.98f}));
  f.add(ellipse({2.12f, 2.12f}, {0.5f, 0.38f}, "#7CC36F", -20));
  f.add(circle({2.3f, 2.36f}, 0.11f, kWhite).above());
  f.add(circle({2.33f, 2.35f}, 0.06f, kDark).above().moves(Motion::Blink));
  f.add(circle({2.04f, 1.86f}, 0.09f, "#F7B5C0").above().later());
  dotsAlong(f, 1.0f, 0.75f, 0.1f, {"#5A9A4F", "#FFCF5C"});
  f.motion = Motion::Sway;
  relief(f, kLeaf);
  return f;
}

// C, a sleepy crescent moon with stars in its lap.
Figure letterC() {
  Figure f = glyph("letter_c", Route::Open, {}, kSunflower);
  oval(f, {0.1f, 0.0f}, 2.2f, 3.1f, {45, 112.5f, 180, 247.5f, 315});
  f.add(line(arc({-1.0f, 0.75f}, 0.3f, 200, 340, 8), 0.08f, kDark));
  f.add(circle({-0.95f, 0.05f}, 0.22f, "#F7B5C0"));
  f.add(line(arc({-0.75f, -0.45f}, 0.28f, 230, 320, 6), 0.07f, kDark));
  f.add(star({0.8f, 0.9f}, 0.32f, "#F5A142").moves(Motion::Twinkle));
  f.add(star({1.55f, -0.35f}, 0.24f, "#F5A142").moves(Motion::Twinkle, 0.35f));
  f.add(star({0.5f, -1.35f}, 0.18f, "#F5A142").moves(Motion::Twinkle, 0.7f));
  f.add(zed({-0.55f, 1.5f}, 0.28f, "#D9A93A").later().moves(Motion::Bob, 0.3f));
  f.add(zed({-0.15f, 2.0f}, 0.2f, "#D9A93A").later().moves(Motion::Bob, 0.6f));
  relief(f, kSunflower);
  return f;
}

// U, a horseshoe magnet: its grey tips are there, the red body is drawn.
Figure letterU() {
  Figure f = glyph("letter_u", Route::Open,
                   {{-1.8f, 2.0f}, {-1.8f, -1.0f}, {0.0f, -3.0f}, {1.8f, -1.0f}, {1.8f, 2.0f}}, kTomato);
  via(f, 1, {-1.8f, -3.0f});
  via(f, 2, {1.8f, -3.0f});
  for (float x : {-1.8f, 1.8f}) {
    f.add(box({x, 2.6f}, {0.66f, 1.1f}, "#C5CCD3", 0.08f).shown());
    f.add(line({{x - 0.2f, 2.3f}, {x - 0.2f, 2.95f}}, 0.08f, "#E4E8EC").shown());
    for (int k = -1; k <= 1; ++k) {
      const float dx = 0.32f * static_cast<float>(k);
      f.add(line({{x + dx, 3.35f}, {x + dx * 1.5f, 3.72f}}, 0.08f, "#F26B4F").later().moves(Motion::Twinkle, 0.15f * static_cast<float>(k + 1)));
    }
  }
  relief(f, kTomato);
  return f;
}

// A, a tent with a flag on its top and someone peeking out of the door.
// One stroke draws it by going back up the right leg to the crossbar.
Figure letterA() {
  const Vec2 bl{-2.3f, -3.2f}, apex{0.0f, 2.8f}, br{2.3f, -3.2f};
  const float t = (2.8f + 0.9f) / 6.0f;  // the crossbar, at y -0.9
  // The way back up stays inside the drawn leg, a hair off its line, and
  // the bar ends just inside the left leg.
  const Vec2 rbar = apex + (br - apex) * t + Vec2{-0.12f, 0.0f}, lbar = apex + (bl - apex) * t + Vec2{0.1f, 0.0f};
  Figure f = glyph("letter_a", Route::Open, {bl, apex, br, rbar, lbar}, kLeaf);
  f.add(line({{-2.8f, -3.52f}, {2.8f, -3.52f}}, 0.08f, "#5A9A4F"));
  f.add(triangle(bl, apex, br, "#FBD3A0"));
  f.add(triangle({-0.85f, -3.2f}, {0.0f, -1.25f}, {0.85f, -3.2f}, "#C77F2E"));
  f.add(circle({-0.17f, -2.4f}, 0.1f, kWhite).later().moves(Motion::Blink));
  f.add(circle({0.17f, -2.4f}, 0.1f, kWhite).later().moves(Motion::Blink));
  f.add(line({{0.0f, 2.8f}, {0.0f, 3.84f}}, 0.07f, "#A9744F"));
  f.add(triangle({0.03f, 3.84f}, {0.8f, 3.6f}, {0.03f, 3.36f}, "#E85D75").moves(Motion::Wave).pivot({0.03f, 3.6f}));
  f.add(star({-1.8f, 1.6f}, 0.24f, "#FFCF5C").later().moves(Motion::Twinkle));
  f.add(star({1.9f, 2.3f}, 0.2f, "#FFCF5C").later().moves(Motion::Twinkle, 0.5f));
  relief(f, kLeaf, 3);
  return f;
}

// E, the open round kind (ε), with a bee buzzing by its open side.
Figure letterE() {
  Figure f = glyph("letter_e", Route::Open,
                   {{1.8f, 2.4f}, {-0.3f, 3.2f}, {-1.9f, 2.0f}, {0.3f, 0.0f}, {-1.9f, -2.0f}, {-0.3f, -3.2f},
                    {1.8f, -2.4f}},
                   kPink);
  const Vec2 controls[] = {{1.0f, 3.2f}, {-1.9f, 3.2f}, {-1.9f, 0.15f}, {-1.9f, -0.15f}, {-1.9f, -3.2f}, {1.0f, -3.2f}};
  for (size_t leg = 0; leg < 6; ++leg) via(f, leg, controls[leg]);
  for (Vec2 c : {Vec2{1.15f, 1.0f}, Vec2{0.92f, 1.42f}, Vec2{1.05f, 1.86f}})
    f.add(circle(c, 0.06f, "#C9759A").later());
  f.add(ellipse({1.52f, 0.7f}, {0.2f, 0.3f}, "#DCEBF7", 20).moves(Motion::Flap).pivot({1.62f, 0.5f}));
  f.add(ellipse({1.82f, 0.72f}, {0.2f, 0.28f}, "#DCEBF7", -15).moves(Motion::Flap).pivot({1.72f, 0.5f}));
  f.add(triangle({1.26f, 0.32f}, {1.08f, 0.24f}, {1.26f, 0.16f}, kDark).moves(Motion::Bob));
  f.add(ellipse({1.7f, 0.25f}, {0.46f, 0.34f}, "#FFCF5C").moves(Motion::Bob));
  f.add(box({1.56f, 0.25f}, {0.11f, 0.6f}, kDark, 0.05f).moves(Motion::Bob));
  f.add(box({1.82f, 0.25f}, {0.11f, 0.6f}, kDark, 0.05f).moves(Motion::Bob));
  f.add(circle({2.17f, 0.3f}, 0.2f, kDark).moves(Motion::Bob));
  f.add(circle({2.23f, 0.36f}, 0.05f, kWhite).moves(Motion::Bob));
  relief(f, kPink);
  return f;
}

// O, a smiling sun: rays turn around it once it is drawn.
Figure letterO() {
  Figure f = glyph("letter_o", Route::Closed, {}, kOrange);
  oval(f, {}, 2.05f, 2.05f, {90, 162, 234, 306, 378});
  f.fill = "#FFCF5C";
  for (int k = 0; k < 12; ++k) {
    const float a = 15.0f + 30.0f * static_cast<float>(k);
    f.add(polygon({polar({}, 2.5f, a - 4.5f), polar({}, 2.86f, a), polar({}, 2.5f, a + 4.5f)}, "#F5A142")
              .moves(Motion::Spin)
              .pivot({}));
  }
  f.add(ellipse({-0.6f, 0.4f}, {0.13f, 0.18f}, kDark).moves(Motion::Blink));
  f.add(ellipse({0.6f, 0.4f}, {0.13f, 0.18f}, kDark).moves(Motion::Blink));
  f.add(circle({-1.05f, -0.2f}, 0.24f, "#F49AC1"));
  f.add(circle({1.05f, -0.2f}, 0.24f, "#F49AC1"));
  f.add(line(arc({0.0f, 0.05f}, 0.72f, 205, 335, 10), 0.1f, kDark));
  f.motion = Motion::Pulse;
  relief(f, kOrange);
  return f;
}

// ----------------------------------------------------------------- digits

// 1 with its flag, and a winner's rosette beside it.
Figure digit1() {
  Figure f = glyph("digit_1", Route::Open, {{-1.5f, 1.6f}, {0.4f, 3.2f}, {0.4f, -3.1f}}, kSunflower);
  f.add(polygon({{-1.5f, -1.7f}, {-1.2f, -1.7f}, {-1.45f, -2.95f}, {-1.62f, -2.75f}, {-1.82f, -2.9f}}, "#E85D75")
            .moves(Motion::Sway)
            .pivot({-1.3f, -1.4f}));
  f.add(polygon({{-1.35f, -1.7f}, {-1.05f, -1.7f}, {-0.72f, -2.85f}, {-0.92f, -2.72f}, {-1.08f, -2.92f}}, "#5DADE2")
            .moves(Motion::Sway)
            .pivot({-1.3f, -1.4f}));
  f.add(circle({-1.3f, -1.4f}, 0.6f, "#F5A142"));
  f.add(circle({-1.3f, -1.4f}, 0.48f, "#FFCF5C"));
  f.add(star({-1.3f, -1.38f}, 0.3f, "#F5A142"));
  f.add(star({1.7f, 2.4f}, 0.26f, "#F5A142").later().moves(Motion::Twinkle));
  f.add(star({1.85f, 0.2f}, 0.2f, "#E85D75").later().moves(Motion::Twinkle, 0.4f));
  f.add(star({-1.6f, 3.05f}, 0.2f, "#5DADE2").later().moves(Motion::Twinkle, 0.7f));
  relief(f, kSunflower);
  return f;
}

// 2, a swan: its head at the top hook, its body on the base line.
Figure digit2() {
  Figure f = glyph("digit_2", Route::Open,
                   {{-1.8f, 1.7f}, {0.0f, 3.1f}, {1.8f, 1.5f}, {-1.9f, -3.0f}, {2.0f, -3.0f}}, kBlue);
  via(f, 0, {-1.8f, 3.1f});
  via(f, 1, {1.8f, 3.1f});
  via(f, 2, {1.8f, -0.6f});
  f.add(line({{-2.6f, -3.62f}, {-2.2f, -3.5f}, {-1.8f, -3.62f}, {-1.4f, -3.5f}, {-1.0f, -3.62f}}, 0.07f, "#5DADE2")
            .moves(Motion::Drift));
  f.add(line({{0.8f, -3.62f}, {1.2f, -3.5f}, {1.6f, -3.62f}, {2.0f, -3.5f}, {2.4f, -3.62f}}, 0.07f, "#5DADE2")
            .moves(Motion::Drift, 0.5f));
  f.add(triangle({-1.85f, 1.85f}, {-2.45f, 1.3f}, {-1.62f, 1.5f}, "#F5A142"));
  f.add(ellipse({0.55f, -2.6f}, {1.3f, 0.55f}, "#DCE6FA"));
  f.add(ellipse({0.75f, -2.42f}, {0.72f, 0.3f}, "#B0C3EE", 10).moves(Motion::Flap).pivot({0.2f, -2.45f}));
  f.add(circle({-1.52f, 2.02f}, 0.1f, kWhite).above().later());
  f.add(circle({-1.5f, 2.02f}, 0.05f, kDark).above().later());
  relief(f, kBlue);
  return f;
}

// 3, iced like a cake: sprinkles on the stroke, a candle in its upper bay.
Figure digit3() {
  Figure f = glyph("digit_3", Route::Open,
                   {{-2.0f, 2.3f}, {-0.4f, 3.3f}, {1.5f, 2.6f}, {1.9f, 0.9f}, {-0.1f, 0.05f}, {1.9f, -0.9f},
                    {1.5f, -2.6f}, {-0.4f, -3.3f}, {-2.0f, -2.3f}},
                   kPink, {0.12f, 0.12f, 0.15f, 0.05f, 0.05f, 0.15f, 0.12f, 0.12f});
  f.add(box({-1.1f, 0.78f}, {0.32f, 1.0f}, "#B3D8F2", 0.05f));
  f.add(line({{-1.26f, 0.55f}, {-0.94f, 0.78f}}, 0.07f, kWhite));
  f.add(line({{-1.26f, 0.9f}, {-0.94f, 1.13f}}, 0.07f, kWhite));
  f.add(line({{-1.1f, 1.28f}, {-1.1f, 1.38f}}, 0.04f, kDark));
  f.add(ellipse({-1.1f, 1.55f}, {0.13f, 0.22f}, "#F5A142").later().moves(Motion::Twinkle));
  f.add(ellipse({-1.1f, 1.52f}, {0.06f, 0.12f}, "#FFCF5C").later().moves(Motion::Twinkle));
  for (Vec2 c : {Vec2{-1.2f, -1.0f}, Vec2{-0.75f, -1.6f}, Vec2{-1.5f, -1.7f}}) f.add(circle(c, 0.09f, "#5DADE2").later());
  // Sprinkles: little bars strewn along the icing.
  const std::vector<Vec2> path = routePolyline(f, 0.04f);
  const char* colors[] = {"#FFFFFF", "#FFCF5C", "#5DADE2", "#7CC36F", "#9B7BD4"};
  float walked = 0, next = 0.45f;
  int k = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    walked += Vec2::distance(path[i - 1], path[i]);
    if (walked < next) continue;
    const float turn = static_cast<float>((k * 67) % 180);
    f.add(line({polar(path[i], 0.1f, turn), polar(path[i], 0.1f, turn + 180)}, 0.07f, colors[k % 5]).later().above());
    ++k;
    next += 0.62f;
  }
  relief(f, kPink);
  return f;
}

// 4 drawn in one stroke from the crossbar's end, so its stem crosses the
// bar; a frog sits on the bar and a fly buzzes above it.
Figure digit4() {
  Figure f = glyph("digit_4", Route::Open, {{2.2f, -0.95f}, {-2.1f, -0.95f}, {0.95f, 3.1f}, {0.95f, -3.1f}}, kOrange);
  f.add(ellipse({1.85f, 1.95f}, {0.1f, 0.14f}, "#DCEBF7", -25).moves(Motion::Drift));
  f.add(ellipse({2.05f, 1.95f}, {0.1f, 0.14f}, "#DCEBF7", 25).moves(Motion::Drift));
  f.add(circle({1.95f, 1.8f}, 0.08f, kDark).moves(Motion::Drift));
  f.add(ellipse({1.77f, -0.36f}, {0.56f, 0.42f}, "#7CC36F"));
  f.add(circle({1.53f, 0.1f}, 0.18f, "#7CC36F"));
  f.add(circle({2.01f, 0.1f}, 0.18f, "#7CC36F"));
  f.add(circle({1.53f, 0.12f}, 0.11f, kWhite));
  f.add(circle({2.01f, 0.12f}, 0.11f, kWhite));
  f.add(circle({1.55f, 0.12f}, 0.06f, kDark).moves(Motion::Blink));
  f.add(circle({2.03f, 0.12f}, 0.06f, kDark).moves(Motion::Blink));
  f.add(line(arc({1.77f, -0.25f}, 0.28f, 215, 325, 8), 0.05f, "#3E7A35"));
  f.add(circle({1.42f, -0.36f}, 0.08f, "#F49AC1"));
  f.add(circle({2.12f, -0.36f}, 0.08f, "#F49AC1"));
  relief(f, kOrange);
  return f;
}

// 5 with a little rain cloud in its upper bay.
Figure digit5() {
  Figure f = glyph("digit_5", Route::Open,
                   {{1.8f, 3.1f}, {-1.4f, 3.1f}, {-1.7f, 0.5f}, {0.1f, 0.9f}, {2.1f, -1.1f}, {0.1f, -3.1f},
                    {-1.538f, -2.247f}},
                   kSky);
  via(f, 2, {-0.8f, 0.9f});
  via(f, 3, {2.1f, 0.9f});
  via(f, 4, {2.1f, -3.1f});
  via(f, 5, {-0.941f, -3.1f});
  for (int k = 0; k < 3; ++k) {
    const Vec2 c{0.95f + 0.45f * static_cast<float>(k), 1.2f + (k == 1 ? -0.12f : 0.0f)};
    f.add(polygon({c + Vec2{0.0f, 0.2f}, c + Vec2{-0.09f, 0.0f}, c + Vec2{-0.06f, -0.07f}, c + Vec2{0.0f, -0.09f},
                   c + Vec2{0.06f, -0.07f}, c + Vec2{0.09f, 0.0f}},
                  "#5DADE2")
              .later()
              .moves(Motion::Bob, 0.3f * static_cast<float>(k)));
  }
  cloud(f, {1.42f, 1.95f}, 1.3f, "#C9DCEB", 0);
  f.add(circle({1.22f, 1.98f}, 0.05f, kDark).moves(Motion::Blink));
  f.add(circle({1.6f, 1.98f}, 0.05f, kDark).moves(Motion::Blink));
  f.add(star({-0.4f, 1.85f}, 0.24f, "#FFCF5C").later().moves(Motion::Twinkle));
  relief(f, kSky);
  return f;
}

// 7 with a cat sitting on its bar and a ball of wool at its foot.
Figure digit7() {
  Figure f = glyph("digit_7", Route::Open, {{-2.0f, 2.4f}, {2.0f, 2.4f}, {-0.5f, -3.3f}}, kTomato);
  const char* grey = "#9AA3AD";
  f.add(line({{-1.3f, 2.85f}, {-1.48f, 2.3f}, {-1.42f, 1.85f}, {-1.22f, 1.7f}}, 0.1f, grey)
            .moves(Motion::Wave)
            .pivot({-1.3f, 2.85f}));
  f.add(ellipse({-0.95f, 2.97f}, {0.42f, 0.34f}, grey));
  f.add(triangle({-0.98f, 3.46f}, {-0.95f, 3.86f}, {-0.7f, 3.62f}, grey));
  f.add(triangle({-0.68f, 3.64f}, {-0.45f, 3.86f}, {-0.44f, 3.46f}, grey));
  f.add(circle({-0.7f, 3.4f}, 0.3f, grey));
  f.add(circle({-0.81f, 3.44f}, 0.05f, kDark).moves(Motion::Blink));
  f.add(circle({-0.59f, 3.44f}, 0.05f, kDark).moves(Motion::Blink));
  f.add(circle({-0.7f, 3.33f}, 0.04f, "#F49AC1"));
  f.add(circle({0.95f, -2.95f}, 0.4f, "#F49AC1"));
  f.add(line(arc({0.75f, -3.15f}, 0.45f, 20, 110, 6), 0.04f, "#C9759A"));
  f.add(line(arc({1.15f, -2.75f}, 0.45f, 200, 290, 6), 0.04f, "#C9759A"));
  relief(f, kTomato);
  return f;
}

// 8, a snowman: the figure eight's loops are his two snowballs; the stroke
// crosses itself at his scarf.
Figure digit8() {
  Figure f = glyph("digit_8", Route::Closed,
                   {{0.0f, 2.8f}, {-1.35f, 1.45f}, {2.0f, -1.4f}, {0.0f, -3.4f}, {-2.0f, -1.4f}, {1.35f, 1.45f}},
                   kBlue);
  via(f, 0, {-1.35f, 2.8f});
  via(f, 2, {2.0f, -3.4f});
  via(f, 3, {-2.0f, -3.4f});
  via(f, 5, {1.35f, 2.8f});
  f.add(circle({0.0f, 1.5f}, 1.28f, kWhite).underneath());
  f.add(circle({0.0f, -1.45f}, 1.95f, kWhite).underneath());
  f.add(line({{-1.9f, -0.8f}, {-2.72f, -0.15f}}, 0.08f, "#A9744F"));
  f.add(line({{-2.42f, -0.37f}, {-2.62f, -0.62f}}, 0.06f, "#A9744F"));
  f.add(line({{1.9f, -0.8f}, {2.72f, -0.15f}}, 0.08f, "#A9744F").moves(Motion::Wave).pivot({1.9f, -0.8f}));
  f.add(line({{2.42f, -0.37f}, {2.62f, -0.62f}}, 0.06f, "#A9744F").moves(Motion::Wave).pivot({1.9f, -0.8f}));
  f.add(polygon({{-0.8f, 0.72f}, {0.8f, 0.72f}, {0.72f, 0.34f}, {-0.72f, 0.34f}}, "#E85D75"));
  f.add(polygon({{0.38f, 0.4f}, {0.72f, 0.4f}, {0.92f, -0.5f}, {0.58f, -0.5f}}, "#E85D75").moves(Motion::Sway).pivot({0.55f, 0.4f}));
  f.add(box({0.0f, 3.12f}, {1.3f, 0.16f}, kDark, 0.05f));
  f.add(box({0.0f, 3.5f}, {0.78f, 0.62f}, kDark, 0.05f));
  f.add(box({0.0f, 3.27f}, {0.78f, 0.12f}, "#E85D75", 0.02f));
  f.add(circle({-0.4f, 1.9f}, 0.1f, kDark).moves(Motion::Blink));
  f.add(circle({0.4f, 1.9f}, 0.1f, kDark).moves(Motion::Blink));
  f.add(triangle({0.0f, 1.62f}, {0.72f, 1.47f}, {0.0f, 1.42f}, "#F5A142"));
  for (float a : {220.0f, 245.0f, 270.0f, 295.0f, 320.0f}) f.add(circle(polar({0.0f, 1.62f}, 0.5f, a), 0.05f, kDark));
  for (float y : {-0.75f, -1.5f, -2.25f}) f.add(circle({0.0f, y}, 0.13f, kDark));
  const Vec2 flakes[] = {{-2.4f, 2.6f}, {2.3f, 2.9f}, {2.45f, 1.4f}, {-2.45f, 0.9f}};
  for (int k = 0; k < 4; ++k) f.add(circle(flakes[k], 0.1f, "#B0C3EE").later().moves(Motion::Twinkle, 0.25f * static_cast<float>(k)));
  relief(f, kBlue);
  return f;
}

// 0, a fishbowl: the water fills the oval, a fish swims in it.
Figure digit0() {
  Figure f = glyph("digit_0", Route::Closed, {}, kTeal);
  oval(f, {}, 2.0f, 3.2f, {90, 150, 210, 270, 330, 390});
  f.fill = "#CFE8F7";
  f.add(line({{0.9f, -2.7f}, {0.75f, -2.1f}, {1.0f, -1.5f}, {0.85f, -0.95f}}, 0.14f, "#7CC36F").moves(Motion::Sway).pivot({0.9f, -2.7f}));
  f.add(line({{1.2f, -2.55f}, {1.32f, -2.05f}, {1.18f, -1.7f}}, 0.12f, "#5A9A4F").moves(Motion::Sway, 0.3f).pivot({1.2f, -2.55f}));
  f.add(circle({-0.55f, -2.5f}, 0.22f, "#C5CCD3"));
  f.add(circle({-0.15f, -2.6f}, 0.17f, "#E3C29F"));
  f.add(circle({0.25f, -2.55f}, 0.2f, "#9AA3AD"));
  f.add(triangle({0.35f, -0.4f}, {0.82f, -0.02f}, {0.82f, -0.78f}, "#F26B4F").moves(Motion::Drift));
  f.add(ellipse({-0.15f, -0.4f}, {0.58f, 0.38f}, "#F5A142").moves(Motion::Drift));
  f.add(triangle({-0.25f, -0.05f}, {0.15f, 0.12f}, {0.1f, -0.12f}, "#F26B4F").moves(Motion::Drift));
  f.add(circle({-0.46f, -0.3f}, 0.08f, kDark).moves(Motion::Drift));
  f.add(ring({-0.8f, 0.5f}, 0.16f, 0.1f, "#FFFFFF").moves(Motion::Bob));
  f.add(ring({-0.95f, 1.25f}, 0.13f, 0.08f, "#FFFFFF").moves(Motion::Bob, 0.3f));
  f.add(ring({-0.75f, 1.95f}, 0.1f, 0.06f, "#FFFFFF").moves(Motion::Bob, 0.6f));
  f.add(ellipse({0.95f, 1.9f}, {0.14f, 0.42f}, "#FFFFFF99", -20).later());
  relief(f, kTeal);
  return f;
}

// 6, a cherry: the bowl is the fruit, the stem ends in a leaf.
Figure digit6() {
  Figure f = glyph("digit_6", Route::Open,
                   {{1.5f, 2.8f}, {-1.9f, 0.6f}, {0.05f, -3.05f}, {1.9f, -1.2f}, {0.05f, 0.65f}, {-1.8f, -1.2f}},
                   kCoral);
  const Vec2 controls[] = {{-1.9f, 2.8f}, {-1.9f, -3.05f}, {1.9f, -3.05f}, {1.9f, 0.65f}, {-1.8f, 0.65f}};
  for (size_t leg = 0; leg < 5; ++leg) via(f, leg, controls[leg]);
  f.add(ellipse({1.98f, 3.12f}, {0.5f, 0.22f}, "#7CC36F", 25).moves(Motion::Sway).pivot({1.5f, 2.8f}));
  f.add(line({{1.55f, 2.9f}, {2.35f, 3.3f}}, 0.04f, "#5A9A4F").moves(Motion::Sway).pivot({1.5f, 2.8f}));
  f.add(circle({0.05f, -1.2f}, 1.56f, "#F7B5C0"));
  f.add(ellipse({-0.72f, -0.55f}, {0.34f, 0.18f}, "#FFFFFFAA", 35));
  f.add(ellipse({-0.45f, -1.05f}, {0.11f, 0.15f}, kDark).moves(Motion::Blink));
  f.add(ellipse({0.45f, -1.05f}, {0.11f, 0.15f}, kDark).moves(Motion::Blink));
  f.add(circle({-0.8f, -1.45f}, 0.18f, "#E85D75"));
  f.add(circle({0.8f, -1.45f}, 0.18f, "#E85D75"));
  f.add(line(arc({0.0f, -1.3f}, 0.38f, 210, 330, 8), 0.07f, kDark));
  relief(f, kCoral);
  return f;
}

// 9, a balloon on its curly string, floating past two clouds.
Figure digit9() {
  Figure f = glyph("digit_9", Route::Open,
                   {{-1.5f, -2.8f}, {1.9f, -0.6f}, {-0.05f, 3.05f}, {-1.9f, 1.2f}, {-0.05f, -0.65f}, {1.8f, 1.2f}},
                   kViolet);
  const Vec2 controls[] = {{1.9f, -2.8f}, {1.9f, 3.05f}, {-1.9f, 3.05f}, {-1.9f, -0.65f}, {1.8f, -0.65f}};
  for (size_t leg = 0; leg < 5; ++leg) via(f, leg, controls[leg]);
  cloud(f, {-1.85f, -1.45f}, 1.2f, "#DCEBF7", 0);
  cloud(f, {1.85f, -2.7f}, 1.0f, "#DCEBF7", 0.5f);
  f.add(circle({-0.05f, 1.2f}, 1.56f, "#D3C6EE"));
  f.add(ellipse({-0.7f, 1.95f}, {0.36f, 0.2f}, "#FFFFFFAA", 35));
  f.add(triangle({-0.25f, -1.2f}, {0.15f, -1.2f}, {-0.05f, -0.85f}, "#7659AD"));
  f.add(star({2.2f, 2.8f}, 0.2f, "#FFCF5C").later().moves(Motion::Twinkle));
  f.add(star({-2.2f, 2.9f}, 0.24f, "#FFCF5C").later().moves(Motion::Twinkle, 0.5f));
  f.motion = Motion::Sway;
  relief(f, kViolet);
  return f;
}

}  // namespace

void AddGlyphs(std::vector<Figure>& out) {
  for (Figure (*make)() : {letterL, letterV, letterM, letterW, letterN, letterZ, letterS, letterC, letterU, letterA,
                           letterE, letterO, digit1, digit2, digit3, digit4, digit5, digit7, digit8, digit0, digit6,
                           digit9})
    out.push_back(make());
}

}  // namespace ink::levels
