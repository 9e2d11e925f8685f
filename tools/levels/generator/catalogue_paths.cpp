// Paths: routes to follow through a little scene. The scene (start and end
// markers, landmarks along the way) is shown in colour before the level is
// solved; the player traces the road, river, trail or flight between them.

#include <cmath>

#include "tools/levels/generator/figure.h"

namespace ink::levels {
namespace {

constexpr const char* kInk = "#2E2A26";
constexpr const char* kCoral = "#E85D75";
constexpr const char* kTomato = "#F26B4F";
constexpr const char* kOrange = "#F5A142";
constexpr const char* kSun = "#FFCF5C";
constexpr const char* kLeaf = "#7CC36F";
constexpr const char* kLeafLight = "#A8D99A";
constexpr const char* kLeafDark = "#5AA55A";
constexpr const char* kGrass = "#D8EDC9";
constexpr const char* kTeal = "#3FB8AF";
constexpr const char* kSky = "#5DADE2";
constexpr const char* kSkyPale = "#D3EAF6";
constexpr const char* kBlue = "#4F7CD9";
constexpr const char* kViolet = "#9B7BD4";
constexpr const char* kPink = "#F49AC1";
constexpr const char* kBrown = "#A9744F";
constexpr const char* kBrownDark = "#7F5539";
constexpr const char* kGrey = "#9AA3AD";
constexpr const char* kGreyLight = "#C9CFD6";
constexpr const char* kPostWood = "#C8A47E";
constexpr const char* kWhite = "#FFFFFF";
constexpr const char* kSand = "#E9CF9E";
constexpr const char* kSkin = "#F6C9A0";
constexpr const char* kNight = "#1D2439";
constexpr const char* kCloud = "#DCE7F1";

Vec2 at(Vec2 c, float dx, float dy) { return {c.x + dx, c.y + dy}; }

// A five-pointed star around `c` (outer radius r).
std::vector<Vec2> starPoints(Vec2 c, float r, float innerRatio = 0.45f) {
  std::vector<Vec2> v;
  for (int i = 0; i < 10; ++i) {
    float a = (90.0f + 36.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
    float rr = (i % 2 == 0) ? r : r * innerRatio;
    v.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
  }
  return v;
}

// A round-crowned tree standing on `base`; s scales it (1: about 1 unit tall).
void addTree(Figure& f, Vec2 base, float s, float phase = 0) {
  f.add(rect(at(base, 0, 0.22f * s), {0.16f * s, 0.46f * s}, kBrown, 0.03f).shown());
  f.add(circle(at(base, 0, 0.68f * s), 0.34f * s, kLeaf).shown().moves(Motion::Sway, phase).pivot(base));
  f.add(circle(at(base, -0.1f * s, 0.78f * s), 0.13f * s, kLeafLight).shown().moves(Motion::Sway, phase).pivot(base));
}

// A two-tier pine on `base`.
void addPine(Figure& f, Vec2 base, float s, const char* color = kLeafDark) {
  f.add(rect(at(base, 0, 0.1f * s), {0.12f * s, 0.22f * s}, kBrown, 0.02f).shown());
  f.add(polygon({at(base, -0.36f * s, 0.18f * s), at(base, 0.36f * s, 0.18f * s), at(base, 0, 0.74f * s)}, color).shown());
  f.add(polygon({at(base, -0.27f * s, 0.5f * s), at(base, 0.27f * s, 0.5f * s), at(base, 0, 1.0f * s)}, color).shown());
}

// A flower whose head sits at `head`, on a stem down to `ground` (y).
void addFlower(Figure& f, Vec2 head, float ground, float s, const char* petal, float phase = 0) {
  Vec2 foot{head.x, ground};
  f.add(line({foot, head}, 0.07f * s, kLeafDark).shown());
  if (head.y - ground > 0.5f)
    f.add(ellipse(at(foot, 0.14f * s, 0.3f * (head.y - ground)), {0.14f * s, 0.06f * s}, kLeafDark, 30).shown());
  for (int i = 0; i < 5; ++i) {
    float a = (90.0f + 72.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
    f.add(circle(at(head, 0.17f * s * std::cos(a), 0.17f * s * std::sin(a)), 0.13f * s, petal)
              .shown().moves(Motion::Sway, phase).pivot(foot));
  }
  f.add(circle(head, 0.1f * s, kSun).shown().moves(Motion::Sway, phase).pivot(foot));
}

// A puffy cloud centred on `c`.
void addCloud(Figure& f, Vec2 c, float s, const char* color = kCloud, float phase = 0) {
  f.add(ellipse(c, {0.55f * s, 0.2f * s}, color).shown().moves(Motion::Drift, phase));
  f.add(circle(at(c, -0.22f * s, 0.1f * s), 0.22f * s, color).shown().moves(Motion::Drift, phase));
  f.add(circle(at(c, 0.14f * s, 0.16f * s), 0.28f * s, color).shown().moves(Motion::Drift, phase));
}

// A child standing on `feet`, one arm reaching out to `hand`.
void addChild(Figure& f, Vec2 feet, const char* shirt, Vec2 hand) {
  const float dir = hand.x >= feet.x ? 1.0f : -1.0f;
  f.add(line({at(feet, -0.1f, 0.5f), at(feet, -0.18f, 0)}, 0.1f, kInk).shown());
  f.add(line({at(feet, 0.1f, 0.5f), at(feet, 0.18f, 0)}, 0.1f, kInk).shown());
  f.add(polygon({at(feet, -0.3f, 0.45f), at(feet, 0.3f, 0.45f), at(feet, 0.15f, 1.2f), at(feet, -0.15f, 1.2f)}, shirt).shown());
  f.add(line({at(feet, dir * 0.12f, 1.08f), hand}, 0.09f, kSkin).shown());
  f.add(circle(at(feet, 0, 1.48f), 0.26f, kSkin).shown().moves(Motion::Bob));
  f.add(ellipse(at(feet, -dir * 0.02f, 1.67f), {0.26f, 0.12f}, kBrownDark).shown().moves(Motion::Bob));
  f.add(circle(at(feet, dir * 0.1f, 1.48f), 0.035f, kInk).shown().moves(Motion::Bob));
}

// A sun with a face-less glow; pulses.
void addSun(Figure& f, Vec2 c, float r) {
  f.add(circle(c, r * 1.3f, "#FFE6A3").shown().moves(Motion::Pulse));
  f.add(circle(c, r, kSun).shown().moves(Motion::Pulse));
}

// Points of the route every `spacing` world units, with the direction of
// travel there: for sleepers, stones and posts laid along a route.
struct Mark { Vec2 p; Vec2 dir; };
std::vector<Mark> marksAlong(const Figure& f, float spacing, float skipStart = 0, float skipEnd = 0) {
  std::vector<Vec2> poly = routePolyline(f, 0.04f);
  float total = 0;
  for (size_t i = 1; i < poly.size(); ++i) total += (poly[i] - poly[i - 1]).magnitude();
  std::vector<Mark> out;
  float walked = 0, next = skipStart + spacing * 0.5f;
  for (size_t i = 1; i < poly.size(); ++i) {
    Vec2 d = poly[i] - poly[i - 1];
    float len = d.magnitude();
    while (next <= walked + len && next <= total - skipEnd) {
      float t = (next - walked) / len;
      out.push_back({poly[i - 1] + d * t, d.normalized()});
      next += spacing;
    }
    walked += len;
  }
  return out;
}

// ---------------------------------------------------------------------------

// A car at the bottom drives a winding road up to a house on the hill.
Figure roadToHouse() {
  Figure f;
  f.id = "road_to_house";
  f.kind = Kind::Path;
  f.route = Route::Open;
  f.points = {{-1.9f, -3.1f}, {1.5f, -2.0f}, {-1.3f, -0.3f}, {1.3f, 1.75f}};
  f.bend(0, -0.12f).bend(1, -0.14f).bend(2, 0.12f);
  f.ink = kGrey;
  f.inkWidth = 0.3f;
  f.motion = Motion::None;
  // Rolling green hills.
  f.add(ellipse({-1.3f, 0.7f}, {1.6f, 1.0f}, kGrass).shown());
  f.add(ellipse({1.4f, 0.9f}, {1.5f, 1.0f}, kGrass).shown());
  f.add(rect({0, -1.55f}, {5.8f, 4.7f}, kGrass, 0.3f).shown());
  addSun(f, {-2.1f, 3.15f}, 0.4f);
  addCloud(f, {-0.4f, 3.3f}, 0.8f);
  addTree(f, {-2.3f, 1.0f}, 1.0f, 0.1f);
  addTree(f, {2.35f, -0.7f}, 1.1f, 0.5f);
  addTree(f, {-0.2f, -2.0f}, 0.7f, 0.3f);
  addPine(f, {-2.4f, -1.6f}, 0.8f);
  // The house at the end of the road.
  f.add(rect({1.85f, 3.35f}, {0.22f, 0.5f}, kBrownDark, 0.02f).shown());
  f.add(rect({1.3f, 2.45f}, {1.5f, 1.2f}, kCoral, 0.06f).shown());
  f.add(polygon({{0.35f, 2.95f}, {2.25f, 2.95f}, {1.3f, 3.8f}}, kBrown).shown());
  f.add(rect({1.3f, 2.15f}, {0.42f, 0.64f}, kBrownDark, 0.08f).shown());
  f.add(rect({0.82f, 2.55f}, {0.34f, 0.34f}, kSkyPale, 0.04f).shown());
  f.add(rect({1.78f, 2.55f}, {0.34f, 0.34f}, kSkyPale, 0.04f).shown());
  // Windows light up and smoke rises once the car is home.
  f.add(rect({0.82f, 2.55f}, {0.34f, 0.34f}, kSun, 0.04f).later());
  f.add(rect({1.78f, 2.55f}, {0.34f, 0.34f}, kSun, 0.04f).later());
  f.add(circle({1.95f, 3.72f}, 0.1f, kGreyLight).later().moves(Motion::Drift));
  f.add(circle({2.15f, 3.8f}, 0.08f, kGreyLight).later().moves(Motion::Drift, 0.3f));
  // Dashes down the middle of the finished road.
  for (const Mark& m : marksAlong(f, 0.45f, 0.55f, 0.2f))
    f.add(line({m.p - m.dir * 0.1f, m.p + m.dir * 0.1f}, 0.05f, kWhite).above().later());
  // The car waiting at the start.
  f.add(rect({-2.05f, -3.0f}, {0.46f, 0.26f}, kTomato, 0.08f).above().shown().moves(Motion::Bob));
  f.add(rect({-2.05f, -3.0f}, {0.3f, 0.14f}, kSkyPale, 0.03f).above().shown().moves(Motion::Bob));
  f.add(rect({-2.0f, -3.22f}, {0.86f, 0.3f}, kTomato, 0.1f).above().shown().moves(Motion::Bob));
  f.add(circle({-2.25f, -3.4f}, 0.1f, kInk).above().shown());
  f.add(circle({-1.75f, -3.4f}, 0.1f, kInk).above().shown());
  return f;
}

// A river winds from a spring under the mountains down to a lake, between
// the hills on its banks.
Figure riverBetweenHills() {
  Figure f;
  f.id = "river_between_hills";
  f.kind = Kind::Path;
  f.route = Route::Open;
  f.points = {{0.1f, 2.75f}, {-0.1f, 0.85f}, {0.15f, -1.15f}, {-0.1f, -3.1f}};
  f.bend(0, 0.35f).bend(1, -0.35f).bend(2, 0.35f);
  f.ink = kSky;
  f.inkWidth = 0.3f;
  f.motion = Motion::None;
  f.add(rect({0, -0.6f}, {5.8f, 6.6f}, kGrass, 0.3f).shown());
  // Sky and mountains at the head of the valley.
  f.add(rect({0, 3.25f}, {5.8f, 1.3f}, kSkyPale, 0.3f).shown());
  f.add(polygon({{-0.4f, 2.45f}, {1.6f, 3.8f}, {2.9f, 2.45f}}, "#A08DCB").shown());
  f.add(polygon({{-2.9f, 2.45f}, {-1.4f, 3.85f}, {0.6f, 2.45f}}, "#B7A6DA").shown());
  f.add(polygon({{-1.4f, 3.85f}, {-1.75f, 3.52f}, {-1.4f, 3.6f}, {-1.02f, 3.5f}}, kWhite).shown());
  f.add(polygon({{1.6f, 3.8f}, {1.25f, 3.56f}, {1.6f, 3.62f}, {1.9f, 3.5f}}, kWhite).shown());
  // Hills on the inside of each bend.
  f.add(ellipse({-1.75f, 1.9f}, {1.0f, 0.75f}, kLeaf).shown());
  f.add(ellipse({-1.95f, 2.1f}, {0.35f, 0.15f}, kLeafLight).shown());
  f.add(ellipse({1.75f, -0.1f}, {1.0f, 0.8f}, kLeafDark).shown());
  f.add(ellipse({1.55f, 0.15f}, {0.35f, 0.15f}, kLeaf).shown());
  f.add(ellipse({-1.75f, -2.1f}, {1.0f, 0.75f}, kLeaf).shown());
  f.add(ellipse({-1.95f, -1.9f}, {0.35f, 0.15f}, kLeafLight).shown());
  f.add(ellipse({2.2f, 1.9f}, {0.6f, 0.45f}, kLeafLight).shown());
  f.add(ellipse({-2.3f, 0.0f}, {0.55f, 0.45f}, kLeafLight).shown());
  addTree(f, {-1.6f, 1.7f}, 0.8f, 0.2f);
  addTree(f, {1.9f, -0.3f}, 0.8f, 0.6f);
  addPine(f, {-2.0f, -2.35f}, 0.7f, "#4E9A5B");
  addPine(f, {2.3f, -2.2f}, 0.7f, "#4E9A5B");
  // The spring among rocks, and the lake.
  f.add(ellipse({-0.3f, 2.72f}, {0.2f, 0.14f}, kGrey).shown());
  f.add(ellipse({0.5f, 2.75f}, {0.22f, 0.15f}, kGrey).shown());
  f.add(circle({0.1f, 2.8f}, 0.22f, kSky).shown().moves(Motion::Pulse));
  f.add(ellipse({-0.1f, -3.35f}, {1.7f, 0.5f}, kSky).shown());
  f.add(ellipse({-0.7f, -3.3f}, {0.4f, 0.08f}, kSkyPale).shown().moves(Motion::Drift));
  // A fish jumps once the water flows.
  f.add(ellipse({0.9f, -3.2f}, {0.22f, 0.12f}, kOrange, 25).later().moves(Motion::Bob));
  f.add(polygon({{0.68f, -3.35f}, {0.58f, -3.15f}, {0.5f, -3.42f}}, kOrange).later().moves(Motion::Bob));
  return f;
}

// A switchback trail from the tent at the foot of the mountain to the flag
// on the summit.
Figure mountainTrail() {
  Figure f;
  f.id = "mountain_trail";
  f.kind = Kind::Path;
  f.route = Route::Open;
  f.points = {{-1.9f, -3.2f}, {1.7f, -2.3f}, {-1.2f, -1.0f}, {0.9f, 0.2f}, {-0.4f, 1.5f}, {0.1f, 3.2f}};
  f.ink = kBrownDark;
  f.inkWidth = 0.13f;
  f.motion = Motion::None;
  f.add(rect({0, 0}, {5.8f, 7.8f}, kSkyPale, 0.3f).shown());
  addCloud(f, {-2.05f, 2.6f}, 0.75f, kWhite);
  addCloud(f, {2.2f, 1.7f}, 0.65f, kWhite, 0.5f);
  f.add(polygon({{-2.9f, -3.8f}, {2.9f, -3.8f}, {0.1f, 3.5f}}, "#C6B9E6").shown());
  f.add(polygon({{0.1f, 3.5f}, {2.9f, -3.8f}, {0.9f, -3.8f}}, "#B3A3DA").shown());
  f.add(polygon({{0.1f, 3.5f}, {0.52f, 2.4f}, {0.3f, 2.55f}, {0.1f, 2.35f}, {-0.12f, 2.6f}, {-0.35f, 2.4f}}, kWhite).shown());
  addPine(f, {2.3f, -3.8f}, 0.8f);
  addPine(f, {0.35f, -3.85f}, 0.55f);
  addPine(f, {-0.6f, -3.85f}, 0.5f);
  // Base camp.
  f.add(polygon({{-2.8f, -3.7f}, {-2.0f, -3.7f}, {-2.4f, -3.0f}}, kOrange).shown());
  f.add(polygon({{-2.5f, -3.7f}, {-2.3f, -3.7f}, {-2.4f, -3.35f}}, kBrownDark).shown());
  // The flag at the top.
  f.add(line({{0.1f, 3.2f}, {0.1f, 3.85f}}, 0.05f, kBrownDark).shown());
  f.add(polygon({{0.12f, 3.85f}, {0.62f, 3.72f}, {0.12f, 3.58f}}, kCoral).shown().moves(Motion::Wave).pivot({0.1f, 3.73f}));
  return f;
}

// A hedge maze: the mouse in one corner finds the corridor to the cheese.
Figure mazeCorridor() {
  Figure f;
  f.id = "maze_corridor";
  f.kind = Kind::Path;
  f.route = Route::Open;
  // Cells 1.9 wide in a 3 × 4 grid; the route runs through the cell centres.
  f.points = {{-1.5f, -2.85f}, {1.9f, -2.85f}, {1.9f, -0.95f}, {0.0f, -0.95f},
              {0.0f, 0.95f},   {-1.9f, 0.95f}, {-1.9f, 2.85f}, {1.9f, 2.85f}};
  f.ink = kCoral;
  f.inkWidth = 0.14f;
  f.motion = Motion::None;
  // The way through reads as a firm dark line down the corridors, unlike
  // the broad green hedges.
  f.guide = "#4A5878";
  f.boldGuide = true;
  f.add(rect({0, 0}, {5.7f, 7.6f}, "#F3E9D2", 0.2f).shown());
  const char* hedge = kLeafDark;
  const float w = 0.3f;
  auto wall = [&](Vec2 a, Vec2 b) { f.add(line({a, b}, w, hedge).shown()); };
  // Outer hedge.
  wall({-2.75f, -3.7f}, {2.75f, -3.7f});
  wall({2.75f, -3.7f}, {2.75f, 3.7f});
  wall({2.75f, 3.7f}, {-2.75f, 3.7f});
  wall({-2.75f, 3.7f}, {-2.75f, -3.7f});
  // Inner hedges: one way through, two dead ends.
  wall({-0.95f, -1.9f}, {-0.95f, 0.0f});
  wall({-0.95f, -1.9f}, {0.95f, -1.9f});
  wall({-2.75f, 0.0f}, {-0.95f, 0.0f});
  wall({0.95f, 0.0f}, {2.75f, 0.0f});
  wall({-0.95f, 1.9f}, {2.75f, 1.9f});
  // The mouse at the start.
  f.add(line({{-2.45f, -2.9f}, {-2.6f, -2.7f}, {-2.52f, -2.5f}}, 0.05f, kPink).above().shown().moves(Motion::Wave).pivot({-2.45f, -2.9f}));
  f.add(ellipse({-2.2f, -2.9f}, {0.3f, 0.2f}, kGrey).above().shown().moves(Motion::Bob));
  f.add(circle({-1.92f, -2.8f}, 0.15f, kGrey).above().shown().moves(Motion::Bob));
  f.add(circle({-1.99f, -2.6f}, 0.1f, kPink).above().shown().moves(Motion::Bob));
  f.add(circle({-1.86f, -2.77f}, 0.035f, kInk).above().shown().moves(Motion::Bob));
  // The cheese at the end.
  f.add(polygon({{1.5f, 2.6f}, {2.35f, 2.6f}, {2.35f, 3.15f}}, kSun).above().shown().moves(Motion::Pulse));
  f.add(circle({2.15f, 2.78f}, 0.08f, kOrange).above().shown().moves(Motion::Pulse));
  f.add(circle({1.9f, 2.7f}, 0.05f, kOrange).above().shown().moves(Motion::Pulse));
  return f;
}

// A rollercoaster: up the lift, over the crest, down the drop, round the
// loop (its way out crosses its way in) and into the far station.
Figure rollercoasterTrack() {
  Figure f;
  f.id = "rollercoaster_track";
  f.kind = Kind::Path;
  f.route = Route::Open;
  // Wooden posts and a firm slate guide: the track to trace is never
  // mistaken for a post.
  f.guide = "#4A5878";
  f.boldGuide = true;
  // The loop: its right, top and left on one circle round (1.1, -0.5).
  f.points = {{-2.05f, -1.45f}, {-2.1f, 1.45f}, {-0.4f, 1.6f}, {0.2f, -2.6f},
              {2.35f, -0.5f},   {1.1f, 0.75f},   {-0.15f, -0.5f}, {2.4f, -3.1f}};
  f.bend(1, 0.45f).bend(2, -0.15f).bend(3, -0.3f).bend(4, -0.21f).bend(5, -0.21f).bend(6, -0.27f);
  f.ink = kTomato;
  f.inkWidth = 0.14f;
  f.motion = Motion::None;
  addCloud(f, {1.6f, 3.0f}, 0.8f);
  addCloud(f, {-0.9f, 3.2f}, 0.55f, kCloud, 0.4f);
  f.add(rect({0, -3.7f}, {5.8f, 0.4f}, kLeafLight, 0.1f).shown());
  // Support posts under the lift, the crest and the drop, and under the run
  // into the far station.
  Figure front = f;
  front.points.resize(4);
  front.bends.resize(3);
  std::vector<Mark> posts = marksAlong(front, 0.3f, 0.15f, 0.3f);
  Figure run = f;
  run.points = {f.points[6], f.points[7]};
  run.bends = {f.bends[6]};
  for (const Mark& m : marksAlong(run, 0.3f))
    if (m.p.x > 1.6f) posts.push_back(m);
  std::vector<float> placed;
  for (const Mark& m : posts) {
    bool near = false;
    for (float x : placed) near = near || std::abs(x - m.p.x) < 0.32f;
    if (near) continue;
    placed.push_back(m.p.x);
    f.add(line({{m.p.x, -3.55f}, m.p}, 0.05f, kPostWood).shown());
  }
  // Stations at both ends.
  f.add(rect({-2.35f, -1.65f}, {0.95f, 0.18f}, kBrown, 0.04f).shown());
  f.add(line({{-2.35f, -1.65f}, {-2.35f, -3.55f}}, 0.12f, kBrown).shown());
  f.add(rect({2.35f, -3.3f}, {0.95f, 0.18f}, kBrown, 0.04f).shown());
  f.add(line({{2.7f, -3.25f}, {2.7f, -2.2f}}, 0.05f, kInk).shown());
  f.add(rect({2.52f, -2.35f}, {0.36f, 0.26f}, kSun, 0.02f).shown().moves(Motion::Wave).pivot({2.7f, -2.3f}));
  // The cart waiting at the first station.
  f.add(rect({-2.52f, -1.37f}, {0.56f, 0.34f}, kBlue, 0.08f).above().shown().moves(Motion::Bob));
  f.add(circle({-2.52f, -1.07f}, 0.14f, kSkin).above().shown().moves(Motion::Bob));
  f.add(circle({-2.68f, -1.54f}, 0.07f, kInk).above().shown());
  f.add(circle({-2.36f, -1.54f}, 0.07f, kInk).above().shown());
  return f;
}

// A skier weaves down the slope round the slalom flags to the lodge: the
// hint points sit where the track swings across the fall line, each flag
// stands on the inside of a turn.
Figure skiSlope() {
  Figure f;
  f.id = "ski_slope";
  f.kind = Kind::Path;
  f.route = Route::Open;
  const Vec2 top{-1.95f, 3.0f}, bottom{1.7f, -3.3f};
  for (int i = 0; i <= 4; ++i) f.points.push_back(top + (bottom - top) * (0.25f * static_cast<float>(i)));
  f.bend(0, 0.4f).bend(1, -0.4f).bend(2, 0.4f).bend(3, -0.4f);
  f.ink = kBlue;
  f.inkWidth = 0.1f;
  f.motion = Motion::None;
  f.add(polygon({{-2.9f, 2.8f}, {-1.8f, 3.55f}, {0.4f, 2.8f}, {2.9f, 0.6f}, {2.9f, -3.9f}, {-2.9f, -3.9f}}, kSkyPale).shown());
  addSun(f, {2.2f, 3.2f}, 0.4f);
  addPine(f, {-2.45f, -0.6f}, 0.8f);
  addPine(f, {2.4f, -0.4f}, 0.75f);
  addPine(f, {-2.35f, -3.4f}, 0.7f);
  addPine(f, {1.2f, 2.2f}, 0.55f);
  addPine(f, {-0.2f, -3.6f}, 0.5f);
  // Slalom flags on the inside of each turn.
  for (size_t i = 0; i + 1 < f.points.size(); ++i) {
    const Vec2 a = f.points[i], b = f.points[i + 1];
    const Vec2 d = b - a;
    const Vec2 n = Vec2{-d.y, d.x}.normalized();
    const float bend = f.bends[i];
    const float side = bend > 0 ? 1.0f : -1.0f;
    const Vec2 foot = (a + b) * 0.5f + n * (bend * d.magnitude() - side * 0.4f) + Vec2{0, -0.25f};
    const char* color = i % 2 ? kBlue : kCoral;
    f.add(line({foot, at(foot, 0, 0.55f)}, 0.04f, kInk).shown());
    const float flap = side > 0 ? 0.32f : -0.32f;
    f.add(polygon({at(foot, 0, 0.55f), at(foot, flap, 0.45f), at(foot, 0, 0.33f)}, color)
              .shown().moves(Motion::Wave, 0.25f * static_cast<float>(i)).pivot(at(foot, 0, 0.45f)));
  }
  // Start banner at the top.
  f.add(line({{-2.55f, 2.75f}, {-2.55f, 3.6f}}, 0.06f, kBrownDark).shown());
  f.add(line({{-1.65f, 2.75f}, {-1.65f, 3.6f}}, 0.06f, kBrownDark).shown());
  f.add(rect({-2.1f, 3.6f}, {1.0f, 0.24f}, kCoral, 0.04f).shown());
  // The lodge at the bottom.
  f.add(rect({2.4f, -3.45f}, {0.9f, 0.7f}, kBrown, 0.04f).shown());
  f.add(polygon({{1.85f, -3.1f}, {2.9f, -3.1f}, {2.38f, -2.65f}}, kWhite).shown());
  f.add(rect({2.2f, -3.55f}, {0.28f, 0.5f}, kBrownDark, 0.04f).shown());
  f.add(rect({2.6f, -3.35f}, {0.24f, 0.22f}, kSun, 0.03f).shown());
  // The skier at the start.
  f.add(line({{-2.72f, 2.82f}, {-2.22f, 2.72f}}, 0.05f, kInk).above().shown().moves(Motion::Bob));
  f.add(ellipse({-2.45f, 3.0f}, {0.14f, 0.2f}, kTomato).above().shown().moves(Motion::Bob));
  f.add(circle({-2.42f, 3.27f}, 0.11f, kSkin).above().shown().moves(Motion::Bob));
  f.add(ellipse({-2.42f, 3.34f}, {0.12f, 0.06f}, kBlue).above().shown().moves(Motion::Bob));
  return f;
}

// A bee leaves the hive, visits four flowers and flies home: the way back
// cuts across the way out.
Figure beeFlight() {
  Figure f;
  f.id = "bee_flight";
  f.kind = Kind::Path;
  f.route = Route::Closed;
  f.points = {{-1.8f, 2.75f}, {1.2f, 0.8f}, {-1.7f, -1.2f}, {0.2f, -2.9f}, {2.1f, -2.0f}};
  f.bend(0, 0.25f).bend(2, -0.2f).bend(3, 0.3f);
  f.ink = kOrange;
  f.inkWidth = 0.09f;
  f.motion = Motion::None;
  f.add(rect({0, -3.7f}, {5.8f, 0.4f}, kLeafLight, 0.1f).shown());
  // The branch with the hive.
  f.add(line({{-2.8f, 3.6f}, {-1.0f, 3.45f}}, 0.14f, kBrown).shown());
  f.add(ellipse({-0.95f, 3.55f}, {0.2f, 0.1f}, kLeaf, 30).shown());
  f.add(ellipse({-1.8f, 3.2f}, {0.3f, 0.17f}, kOrange).shown().moves(Motion::Sway).pivot({-1.8f, 3.45f}));
  f.add(ellipse({-1.8f, 2.88f}, {0.44f, 0.22f}, kSun).shown().moves(Motion::Sway).pivot({-1.8f, 3.45f}));
  f.add(ellipse({-1.8f, 2.52f}, {0.34f, 0.18f}, kOrange).shown().moves(Motion::Sway).pivot({-1.8f, 3.45f}));
  f.add(circle({-1.8f, 2.72f}, 0.09f, kBrownDark).shown().moves(Motion::Sway).pivot({-1.8f, 3.45f}));
  // The flowers.
  addFlower(f, {1.2f, 0.8f}, -3.55f, 1.5f, kSun, 0.0f);
  addFlower(f, {-1.7f, -1.2f}, -3.55f, 1.3f, kPink, 0.3f);
  addFlower(f, {0.2f, -2.9f}, -3.55f, 1.1f, kViolet, 0.6f);
  addFlower(f, {2.1f, -2.0f}, -3.55f, 1.2f, kCoral, 0.8f);
  // The bee setting out.
  Vec2 b{-1.05f, 2.5f};
  f.add(ellipse(at(b, -0.06f, 0.16f), {0.12f, 0.08f}, kWhite, 20).above().shown().moves(Motion::Flap));
  f.add(ellipse(b, {0.2f, 0.14f}, kSun).above().shown().moves(Motion::Bob));
  f.add(line({at(b, -0.04f, -0.13f), at(b, -0.04f, 0.13f)}, 0.05f, kInk).above().shown().moves(Motion::Bob));
  f.add(line({at(b, 0.07f, -0.12f), at(b, 0.07f, 0.12f)}, 0.05f, kInk).above().shown().moves(Motion::Bob));
  return f;
}

// A pirate map: from the boat on the beach past the landmarks to the X.
Figure treasureMapRoute() {
  Figure f;
  f.id = "treasure_map_route";
  f.kind = Kind::Path;
  f.route = Route::Open;
  // The trail in dark brown ink, plain on the parchment.
  f.guide = "#6B4226";
  f.boldGuide = true;
  f.points = {{-1.9f, -2.9f}, {0.1f, -2.4f}, {1.9f, -1.4f}, {0.3f, -0.3f},
              {-1.8f, 0.3f},  {-0.8f, 1.9f}, {1.2f, 1.4f},  {1.9f, 3.1f}};
  f.bend(0, -0.1f).bend(2, 0.1f).bend(4, -0.15f).bend(6, 0.1f);
  f.ink = kTomato;
  f.inkWidth = 0.1f;
  f.motion = Motion::None;
  f.sparkles = true;
  // The parchment and the sea along its bottom-left corner.
  f.add(rect({0, 0}, {5.7f, 7.7f}, "#F1DDB0", 0.3f).shown());
  f.add(polygon({{-2.85f, -3.85f}, {0.2f, -3.85f}, {-0.6f, -3.4f}, {-2.0f, -3.3f}, {-2.85f, -2.8f}}, "#A9D3EE").shown());
  f.add(line({{-2.6f, -3.6f}, {-2.4f, -3.5f}, {-2.2f, -3.6f}}, 0.04f, kWhite).shown().moves(Motion::Drift));
  f.add(line({{-1.0f, -3.7f}, {-0.8f, -3.6f}, {-0.6f, -3.7f}}, 0.04f, kWhite).shown().moves(Motion::Drift, 0.5f));
  // The boat drawn up on the beach.
  f.add(polygon({{-2.6f, -3.2f}, {-1.8f, -3.2f}, {-1.95f, -3.45f}, {-2.45f, -3.45f}}, kBrown).shown().moves(Motion::Bob));
  f.add(line({{-2.2f, -3.2f}, {-2.2f, -2.55f}}, 0.04f, kBrownDark).shown().moves(Motion::Bob));
  f.add(polygon({{-2.17f, -2.6f}, {-1.8f, -3.1f}, {-2.17f, -3.1f}}, kWhite).shown().moves(Motion::Bob));
  // Landmarks: palm, rock, pond, hills, crooked tree.
  f.add(line({{0.95f, -3.45f}, {1.0f, -3.0f}, {0.9f, -2.65f}}, 0.08f, kBrown).shown());
  f.add(ellipse({0.7f, -2.55f}, {0.28f, 0.08f}, kLeafDark, 20).shown().moves(Motion::Sway).pivot({0.9f, -2.65f}));
  f.add(ellipse({1.12f, -2.55f}, {0.28f, 0.08f}, kLeafDark, -20).shown().moves(Motion::Sway).pivot({0.9f, -2.65f}));
  f.add(rect({-0.35f, -1.05f}, {0.5f, 0.36f}, "#C9A36E", 0.03f).shown());
  f.add(polygon({{-0.66f, -0.87f}, {-0.04f, -0.87f}, {-0.35f, -0.6f}}, kBrownDark).shown());
  f.add(ellipse({2.3f, -0.95f}, {0.38f, 0.3f}, kGrey).shown());
  f.add(circle({2.2f, -0.9f}, 0.06f, kInk).shown());
  f.add(circle({2.4f, -0.9f}, 0.06f, kInk).shown());
  f.add(ellipse({-2.05f, 1.2f}, {0.55f, 0.32f}, kSky).shown());
  f.add(polygon({{-0.2f, 0.45f}, {0.4f, 1.0f}, {1.0f, 0.45f}}, "#C9A36E").shown());
  f.add(polygon({{0.6f, 0.45f}, {1.2f, 0.95f}, {1.8f, 0.45f}}, "#B89160").shown());
  addTree(f, {-1.4f, 2.3f}, 0.7f, 0.2f);
  addTree(f, {0.3f, 2.5f}, 0.6f, 0.6f);
  // Compass rose.
  f.add(polygon(starPoints({2.2f, -3.2f}, 0.35f, 0.3f), kBrownDark).shown().moves(Motion::Spin));
  // The X, and the chest that turns up under it.
  f.add(line({{1.65f, 2.85f}, {2.15f, 3.35f}}, 0.13f, kCoral).shown());
  f.add(line({{1.65f, 3.35f}, {2.15f, 2.85f}}, 0.13f, kCoral).shown());
  f.add(rect({1.9f, 3.05f}, {0.66f, 0.42f}, kBrown, 0.05f).above().later().moves(Motion::Bob));
  f.add(rect({1.9f, 3.32f}, {0.66f, 0.16f}, kBrownDark, 0.05f).above().later().moves(Motion::Bob));
  f.add(circle({1.9f, 3.07f}, 0.07f, kSun).above().later().moves(Motion::Twinkle));
  // Gaps in the finished line make it the dashed trail of a pirate map.
  for (const Mark& m : marksAlong(f, 0.3f, 0.2f, 0.45f))
    f.add(line({m.p - m.dir * 0.05f, m.p + m.dir * 0.05f}, 0.16f, "#F1DDB0").above().later());
  return f;
}

// A snail: the spiral on its shell, wound from the middle outwards.
Figure snailShellSpiral() {
  Figure f;
  f.id = "snail_shell_spiral";
  f.kind = Kind::Path;
  f.route = Route::Open;
  const Vec2 c{-0.25f, 0.7f};
  f.points = {at(c, 0.0f, 0.45f), at(c, 0.0f, -1.3f), at(c, -1.65f, 0.0f), at(c, 0.0f, 2.15f), at(c, 2.3f, 0.0f)};
  f.bend(0, 0.45f).bend(1, 0.25f).bend(2, 0.25f).bend(3, 0.25f);
  f.ink = kBrownDark;
  f.inkWidth = 0.16f;
  f.motion = Motion::None;
  f.add(rect({0, -3.7f}, {5.8f, 0.4f}, kLeafLight, 0.1f).shown());
  // The body under the shell, the head and its eye stalks.
  const char* body = "#F7C98B";
  f.add(ellipse({0.15f, -2.7f}, {2.55f, 0.55f}, body).shown());
  f.add(line({{2.05f, -1.65f}, {1.95f, -0.85f}}, 0.09f, body).shown().moves(Motion::Sway).pivot({2.05f, -1.7f}));
  f.add(line({{2.35f, -1.65f}, {2.55f, -0.9f}}, 0.09f, body).shown().moves(Motion::Sway, 0.4f).pivot({2.35f, -1.7f}));
  f.add(circle({1.95f, -0.83f}, 0.12f, kInk).shown().moves(Motion::Sway).pivot({2.05f, -1.7f}));
  f.add(circle({2.55f, -0.88f}, 0.12f, kInk).shown().moves(Motion::Sway, 0.4f).pivot({2.35f, -1.7f}));
  f.add(circle({1.98f, -0.79f}, 0.04f, kWhite).shown().moves(Motion::Sway).pivot({2.05f, -1.7f}));
  f.add(circle({2.58f, -0.84f}, 0.04f, kWhite).shown().moves(Motion::Sway, 0.4f).pivot({2.35f, -1.7f}));
  f.add(circle({2.2f, -2.0f}, 0.5f, body).shown());
  f.add(line({{2.1f, -2.2f}, {2.28f, -2.28f}, {2.46f, -2.16f}}, 0.04f, kInk).shown());
  f.add(circle({2.45f, -1.95f}, 0.08f, kPink).shown());
  // The shell.
  f.add(circle(at(c, 0.1f, 0.05f), 2.45f, kPink).shown());
  f.add(ring(at(c, 0.1f, 0.05f), 2.45f, 2.3f, "#E27FAD").shown());
  f.add(circle(at(c, -1.1f, 1.5f), 0.3f, "#F8BCD7").shown());
  return f;
}

// A steam engine leaves the tunnel and follows the long curve of the track
// round to the station.
Figure trainTrack() {
  Figure f;
  f.id = "train_track";
  f.kind = Kind::Path;
  f.route = Route::Open;
  // Points on one wide circle, a gentle arc on every leg.
  const Vec2 c{-0.7f, -0.1f};
  for (float deg : {-110.0f, -60.0f, -10.0f, 40.0f, 90.0f}) {
    const float a = deg * 3.14159265f / 180.0f;
    f.points.push_back(at(c, 2.55f * std::cos(a), 2.55f * std::sin(a)));
  }
  f.bend(0, -0.11f).bend(1, -0.11f).bend(2, -0.11f).bend(3, -0.11f);
  f.ink = "#6B6F76";
  f.inkWidth = 0.12f;
  f.motion = Motion::None;
  f.add(rect({0, -0.5f}, {5.8f, 6.8f}, kGrass, 0.3f).shown());
  addCloud(f, {1.4f, 3.3f}, 0.8f);
  f.add(ellipse({-0.5f, -0.6f}, {0.8f, 0.4f}, kSky).shown());
  f.add(ellipse({-0.75f, -0.5f}, {0.25f, 0.06f}, kSkyPale).shown().moves(Motion::Drift));
  addTree(f, {-1.2f, 0.3f}, 0.9f, 0.1f);
  addTree(f, {0.3f, 0.3f}, 0.7f, 0.5f);
  addPine(f, {2.4f, -3.0f}, 0.8f);
  addPine(f, {2.4f, 1.6f}, 0.7f);
  addPine(f, {-2.4f, 0.2f}, 0.8f);
  addPine(f, {0.9f, -1.3f}, 0.6f);
  // Sleepers under the track, grey until the line is laid.
  for (const Mark& m : marksAlong(f, 0.32f, 0.5f, 0.2f)) {
    Vec2 n{-m.dir.y, m.dir.x};
    f.add(line({m.p - n * 0.2f, m.p + n * 0.2f}, 0.08f, kBrown));
  }
  // The tunnel in the hill at the start.
  f.add(circle({-2.3f, -2.3f}, 0.6f, kLeafDark).shown());
  f.add(rect({-2.3f, -3.1f}, {1.2f, 1.6f}, kLeafDark, 0.05f).shown());
  f.add(ellipse({-2.3f, -2.4f}, {0.36f, 0.42f}, "#3A3A3A").shown());
  f.add(rect({-2.3f, -2.75f}, {0.72f, 0.7f}, "#3A3A3A", 0.0f).shown());
  // The station at the end.
  f.add(rect({-1.95f, 2.95f}, {1.3f, 0.8f}, kSun, 0.04f).shown());
  f.add(polygon({{-2.75f, 3.25f}, {-1.15f, 3.25f}, {-1.95f, 3.85f}}, kTomato).shown());
  f.add(circle({-1.95f, 3.47f}, 0.12f, kWhite).shown());
  f.add(rect({-1.6f, 2.85f}, {0.3f, 0.5f}, kBrownDark, 0.04f).shown());
  f.add(rect({-2.3f, 2.95f}, {0.3f, 0.3f}, kSkyPale, 0.03f).shown());
  f.add(rect({-1.75f, 2.48f}, {1.9f, 0.14f}, kGrey, 0.03f).shown());
  // The engine coming out of the tunnel.
  Vec2 e{-2.05f, -2.3f};
  f.add(rect(at(e, -0.05f, 0.0f), {0.7f, 0.36f}, kTomato, 0.08f).above().shown().moves(Motion::Bob));
  f.add(rect(at(e, -0.25f, 0.3f), {0.3f, 0.3f}, kBlue, 0.04f).above().shown().moves(Motion::Bob));
  f.add(rect(at(e, 0.2f, 0.3f), {0.12f, 0.26f}, kInk, 0.02f).above().shown().moves(Motion::Bob));
  f.add(circle(at(e, -0.25f, -0.22f), 0.11f, kInk).above().shown());
  f.add(circle(at(e, 0.15f, -0.22f), 0.11f, kInk).above().shown());
  f.add(circle(at(e, 0.3f, 0.62f), 0.12f, kGreyLight).above().later().moves(Motion::Drift));
  f.add(circle(at(e, 0.5f, 0.8f), 0.1f, kGreyLight).above().later().moves(Motion::Drift, 0.4f));
  return f;
}

// A race circuit with a chicane: one lap from the start line back to it.
Figure raceTrackLoop() {
  Figure f;
  f.id = "race_track_loop";
  f.kind = Kind::Path;
  f.route = Route::Closed;
  f.points = {{-0.95f, -2.9f}, {1.8f, -2.5f}, {2.2f, 0.3f}, {1.1f, 2.8f},
              {-1.1f, 2.6f},  {-0.4f, 0.7f}, {-2.2f, -0.7f}};
  f.bend(0, -0.08f).bend(1, -0.2f).bend(2, -0.12f).bend(3, -0.2f).bend(4, 0.1f).bend(5, -0.1f).bend(6, -0.25f);
  f.ink = "#5B5F66";
  f.inkWidth = 0.3f;
  f.fill = kLeafLight;
  f.motion = Motion::None;
  addTree(f, {0.5f, -0.8f}, 0.7f, 0.2f);
  addTree(f, {1.1f, 0.9f}, 0.6f, 0.6f);
  // Grandstand below the main straight.
  f.add(rect({0.6f, -3.6f}, {2.2f, 0.4f}, kBlue, 0.05f).shown());
  for (int i = 0; i < 6; ++i)
    f.add(circle({-0.25f + 0.34f * static_cast<float>(i), -3.5f}, 0.09f, i % 2 ? kSun : kCoral).shown().moves(Motion::Bob, 0.15f * static_cast<float>(i)));
  // Tyre stacks on the outside of the corners.
  f.add(ring({2.65f, -2.9f}, 0.2f, 0.08f, kInk).shown());
  f.add(ring({-2.6f, -1.5f}, 0.2f, 0.08f, kInk).shown());
  f.add(ring({1.7f, 3.45f}, 0.2f, 0.08f, kInk).shown());
  // Chequered start line across the straight.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j)
      f.add(rect({-0.62f + 0.13f * static_cast<float>(j), -3.1f + 0.13f * static_cast<float>(i)}, {0.13f, 0.13f},
                 (i + j) % 2 ? kInk : kWhite, 0.0f).above().shown());
  // The race car on the grid.
  f.add(rect({0.05f, -2.86f}, {0.62f, 0.24f}, kCoral, 0.1f).above().shown().moves(Motion::Bob));
  f.add(circle({0.1f, -2.78f}, 0.08f, kSun).above().shown().moves(Motion::Bob));
  f.add(circle({-0.15f, -2.98f}, 0.07f, kInk).above().shown());
  f.add(circle({0.25f, -2.98f}, 0.07f, kInk).above().shown());
  return f;
}

// Through the garden gate, round the pond and up to the bench.
Figure gardenPath() {
  Figure f;
  f.id = "garden_path";
  f.kind = Kind::Path;
  f.route = Route::Open;
  f.points = {{0.0f, -3.1f}, {0.45f, -1.35f}, {1.75f, 0.1f}, {0.45f, 1.6f}, {-1.6f, 2.6f}};
  f.bend(0, 0.1f).bend(1, -0.18f).bend(2, -0.18f).bend(3, 0.1f);
  f.ink = "#D9B98A";
  f.inkWidth = 0.32f;
  f.motion = Motion::None;
  f.add(rect({0, 0}, {5.8f, 7.8f}, kGrass, 0.3f).shown());
  // The pond.
  f.add(circle({0.0f, 0.1f}, 1.0f, kSky).shown());
  f.add(ellipse({-0.35f, 0.45f}, {0.3f, 0.08f}, kSkyPale).shown().moves(Motion::Drift));
  f.add(circle({0.4f, -0.35f}, 0.18f, kLeafDark).shown().moves(Motion::Bob));
  f.add(circle({-0.3f, -0.4f}, 0.13f, kLeafDark).shown().moves(Motion::Bob, 0.5f));
  f.add(circle({0.4f, -0.3f}, 0.07f, kPink).later().moves(Motion::Pulse));
  // Flower beds along the way.
  addFlower(f, {-1.7f, -1.4f}, -2.0f, 0.9f, kCoral, 0.1f);
  addFlower(f, {-1.1f, -2.3f}, -2.9f, 0.9f, kViolet, 0.4f);
  addFlower(f, {1.9f, -1.9f}, -2.5f, 0.9f, kPink, 0.7f);
  addFlower(f, {2.2f, 1.9f}, 1.3f, 0.9f, kSun, 0.2f);
  addFlower(f, {-2.1f, 0.5f}, -0.1f, 0.9f, kOrange, 0.6f);
  addTree(f, {1.7f, 2.6f}, 0.9f, 0.3f);
  addTree(f, {-2.3f, -3.0f}, 0.8f, 0.8f);
  // Fence and gate at the bottom.
  f.add(line({{-2.85f, -3.4f}, {-0.45f, -3.4f}}, 0.08f, kWhite).shown());
  f.add(line({{0.45f, -3.4f}, {2.85f, -3.4f}}, 0.08f, kWhite).shown());
  for (float x : {-2.6f, -1.9f, -1.2f, 1.2f, 1.9f, 2.6f})
    f.add(rect({x, -3.4f}, {0.1f, 0.5f}, kWhite, 0.03f).shown());
  f.add(rect({-0.45f, -3.3f}, {0.14f, 0.8f}, kBrown, 0.03f).shown());
  f.add(rect({0.45f, -3.3f}, {0.14f, 0.8f}, kBrown, 0.03f).shown());
  f.add(line({{-0.45f, -2.9f}, {0.0f, -2.75f}, {0.45f, -2.9f}}, 0.08f, kBrown).shown());
  // The bench at the end.
  f.add(rect({-1.65f, 3.05f}, {1.1f, 0.12f}, kBrown, 0.03f).shown());
  f.add(rect({-1.65f, 2.75f}, {1.1f, 0.12f}, kBrown, 0.03f).shown());
  f.add(line({{-2.1f, 2.7f}, {-2.1f, 2.4f}}, 0.06f, kBrownDark).shown());
  f.add(line({{-1.2f, 2.7f}, {-1.2f, 2.4f}}, 0.06f, kBrownDark).shown());
  // Stepping stones appear on the finished path.
  for (const Mark& m : marksAlong(f, 0.5f, 0.2f, 0.2f))
    f.add(ellipse(m.p, {0.1f, 0.07f}, "#C4A57A").above().later());
  return f;
}

// The string from the child's hand up to the kite.
Figure kiteString() {
  Figure f;
  f.id = "kite_string";
  f.kind = Kind::Path;
  f.route = Route::Open;
  f.points = {{-1.7f, -2.05f}, {0.0f, 0.2f}, {1.75f, 2.05f}};
  f.bend(0, -0.1f).bend(1, 0.08f);
  f.ink = kInk;
  f.inkWidth = 0.06f;
  f.motion = Motion::None;
  addSun(f, {-2.0f, 3.1f}, 0.45f);
  addCloud(f, {-0.3f, 2.6f}, 0.9f);
  addCloud(f, {1.9f, -0.2f}, 0.7f, kCloud, 0.5f);
  f.add(ellipse({1.8f, -3.5f}, {1.1f, 0.4f}, kLeaf).shown());
  f.add(ellipse({-0.6f, -3.45f}, {2.3f, 0.45f}, kLeafLight).shown());
  addChild(f, {-2.2f, -3.5f}, kTeal, {-1.7f, -2.05f});
  // The kite, its sticks and its tail.
  Vec2 k = {1.75f, 2.05f};
  const Vec2 top{2.05f, 3.75f}, right{2.65f, 2.95f}, left{1.2f, 3.0f};
  f.add(line({k, {2.2f, 1.5f}, {2.0f, 0.95f}, {2.4f, 0.45f}}, 0.04f, kInk).shown().moves(Motion::Wave).pivot(k));
  f.add(polygon({{2.25f, 1.55f}, {2.05f, 1.4f}, {2.32f, 1.32f}}, kSun).shown().moves(Motion::Wave).pivot(k));
  f.add(polygon({{2.05f, 1.0f}, {1.85f, 0.85f}, {2.12f, 0.77f}}, kCoral).shown().moves(Motion::Wave).pivot(k));
  f.add(polygon({k, right, top}, kCoral).shown().moves(Motion::Sway).pivot(k));
  f.add(polygon({k, top, left}, kSun).shown().moves(Motion::Sway).pivot(k));
  f.add(line({k, top}, 0.04f, kBrownDark).shown().moves(Motion::Sway).pivot(k));
  f.add(line({left, right}, 0.04f, kBrownDark).shown().moves(Motion::Sway).pivot(k));
  return f;
}

// A gymnast's ribbon: from the stick it curls into two loops that cross
// over themselves and flutters off at the top.
Figure ribbonLoops() {
  Figure f;
  f.id = "ribbon_loops";
  f.kind = Kind::Path;
  f.route = Route::Open;
  f.points = {{-1.75f, -1.7f}, {-1.0f, 0.6f}, {0.0f, -1.75f}, {0.8f, 1.3f}, {1.6f, -0.4f}, {2.1f, 2.9f}};
  f.bend(0, -0.4f).bend(1, -0.45f).bend(2, -0.4f).bend(3, -0.45f).bend(4, -0.25f);
  f.ink = kPink;
  f.inkWidth = 0.2f;
  f.motion = Motion::None;
  f.add(ellipse({-0.3f, -3.55f}, {2.6f, 0.3f}, "#E9DDF5").shown());
  // Confetti that bursts out once the ribbon flies.
  const char* confetti[] = {kSun, kTeal, kCoral, kViolet, kSky};
  const Vec2 spots[] = {{-1.8f, 2.4f}, {-0.4f, 3.1f}, {0.9f, 2.7f}, {-2.3f, 1.0f}, {2.4f, -2.0f}, {0.9f, -2.9f}};
  for (int i = 0; i < 6; ++i)
    f.add(polygon(starPoints(spots[i], 0.16f), confetti[i % 5]).later().moves(Motion::Twinkle, 0.17f * static_cast<float>(i)));
  // The gymnast with her stick held high.
  addChild(f, {-2.2f, -3.55f}, kViolet, {-1.95f, -2.25f});
  f.add(line({{-1.98f, -2.35f}, {-1.75f, -1.7f}}, 0.06f, kBrownDark).above().shown());
  f.add(circle({-1.75f, -1.7f}, 0.07f, kSun).above().shown());
  return f;
}

// A lightning bolt zigzags from the storm cloud down to the cloud below.
Figure lightningPath() {
  Figure f;
  f.id = "lightning_path";
  f.guide = "#C9D3F0";  // light dots over the night sky
  f.kind = Kind::Path;
  f.route = Route::Open;
  f.points = {{-1.35f, 2.55f}, {0.6f, 1.5f}, {-0.9f, 0.2f}, {1.1f, -0.6f}, {-0.3f, -1.7f}, {1.4f, -2.55f}};
  f.ink = kSun;
  f.inkWidth = 0.17f;
  f.motion = Motion::None;
  f.add(rect({0, 0}, {5.8f, 7.8f}, "#1D2439", 0.3f).shown());
  for (Vec2 s : {Vec2{2.2f, 3.3f}, Vec2{-2.4f, 0.9f}, Vec2{2.3f, 0.8f}, Vec2{-2.1f, -2.6f}, Vec2{0.6f, 3.5f}})
    f.add(polygon(starPoints(s, 0.1f), "#FFF3C4").shown().moves(Motion::Twinkle, s.x * 0.1f + 0.5f));
  addCloud(f, {-1.2f, 2.8f}, 1.65f, "#8E97A8");
  addCloud(f, {-0.9f, 2.95f}, 0.9f, kGreyLight);
  addCloud(f, {1.4f, -2.9f}, 1.65f, "#8E97A8", 0.5f);
  addCloud(f, {1.7f, -2.8f}, 0.8f, kGreyLight, 0.5f);
  // Rain falls once the storm breaks.
  for (Vec2 d : {Vec2{0.4f, -3.45f}, Vec2{1.0f, -3.65f}, Vec2{1.6f, -3.45f}, Vec2{2.2f, -3.65f},
                 Vec2{-2.0f, 2.15f}, Vec2{-1.5f, 1.95f}, Vec2{-0.4f, 2.15f}, Vec2{-2.5f, 1.9f}})
    f.add(line({d, at(d, -0.06f, -0.2f)}, 0.06f, kSky).later().moves(Motion::Bob, d.x * 0.2f + 0.5f));
  return f;
}

// The Big Dipper over a camp: handle first, then round the bowl.
Figure bigDipper() {
  Figure f;
  f.id = "big_dipper";
  f.guide = "#C9D3F0";  // light dots over the night sky
  f.kind = Kind::Path;
  f.route = Route::Open;
  f.points = {{-2.2f, -1.2f}, {-2.1f, 0.6f}, {-1.1f, 2.0f}, {0.6f, 2.35f},
              {0.7f, 0.55f},  {2.5f, 0.8f},  {2.4f, 2.9f}};
  f.ink = "#FFF3C4";
  f.inkWidth = 0.06f;
  f.motion = Motion::None;
  f.add(rect({0, 0}, {5.8f, 7.8f}, kNight, 0.3f).shown());
  // Faint background stars and the moon.
  for (Vec2 s : {Vec2{-0.6f, 3.5f}, Vec2{1.4f, 3.4f}, Vec2{-0.3f, 0.9f}, Vec2{1.6f, -0.4f}, Vec2{-1.3f, -0.3f}, Vec2{2.6f, -1.2f}})
    f.add(circle(s, 0.04f, "#C8CDE0").shown().moves(Motion::Twinkle, s.y * 0.1f + 0.4f));
  f.add(circle({-2.15f, 3.2f}, 0.4f, "#FFF3C4").shown());
  f.add(circle({-1.97f, 3.3f}, 0.36f, kNight).shown());
  // The camp below: hills, pines, the tent and its fire.
  f.add(ellipse({1.4f, -3.1f}, {1.5f, 0.75f}, "#4A7C59").shown());
  f.add(ellipse({-1.4f, -3.2f}, {1.5f, 0.6f}, "#3E6B4E").shown());
  f.add(rect({0, -3.7f}, {5.8f, 0.4f}, "#3E6B4E", 0.1f).shown());
  addPine(f, {2.3f, -2.9f}, 0.9f, "#2E5540");
  addPine(f, {-2.4f, -3.1f}, 0.8f, "#2E5540");
  f.add(polygon({{-0.9f, -3.6f}, {0.3f, -3.6f}, {-0.3f, -2.7f}}, kOrange).shown());
  f.add(polygon({{-0.45f, -3.6f}, {-0.15f, -3.6f}, {-0.3f, -3.15f}}, "#7F4A2A").shown());
  f.add(polygon({{0.75f, -3.6f}, {1.05f, -3.6f}, {0.9f, -3.15f}}, kSun).shown().moves(Motion::Pulse));
  // The seven stars.
  float ph = 0;
  for (Vec2 p : f.points) {
    f.add(polygon(starPoints(p, 0.26f), kSun).above().shown().moves(Motion::Twinkle, ph));
    ph += 0.14f;
  }
  return f;
}

// A paper plane thrown from the child's hand loops the loop and lands in
// the basket; its way down crosses its way out.
Figure paperPlaneLoop() {
  Figure f;
  f.id = "paper_plane_loop";
  f.kind = Kind::Path;
  f.route = Route::Open;
  f.points = {{2.2f, -1.9f}, {-1.4f, -0.2f}, {-0.2f, 1.6f}, {1.2f, 0.1f}, {-2.1f, -2.85f}};
  f.bend(0, 0.1f).bend(1, 0.35f).bend(2, 0.35f).bend(3, 0.05f);
  f.ink = kBlue;
  f.inkWidth = 0.07f;
  f.motion = Motion::None;
  addSun(f, {-2.0f, 3.1f}, 0.4f);
  addCloud(f, {1.4f, 3.0f}, 0.9f);
  addCloud(f, {-1.7f, 1.7f}, 0.55f, kCloud, 0.5f);
  f.add(rect({0, -3.7f}, {5.8f, 0.4f}, kLeafLight, 0.1f).shown());
  addChild(f, {2.5f, -3.5f}, kOrange, {2.2f, -1.9f});
  // The basket on the left, and the plane that lands in it.
  f.add(polygon({{-2.6f, -3.05f}, {-1.6f, -3.05f}, {-1.75f, -3.55f}, {-2.45f, -3.55f}}, kBrown).shown());
  f.add(line({{-2.55f, -3.2f}, {-1.65f, -3.2f}}, 0.04f, kBrownDark).shown());
  f.add(line({{-2.5f, -3.38f}, {-1.7f, -3.38f}}, 0.04f, kBrownDark).shown());
  f.add(polygon({{-2.45f, -2.7f}, {-1.7f, -2.9f}, {-2.3f, -2.95f}}, kSkyPale).above().later().moves(Motion::Bob));
  f.add(polygon({{-2.45f, -2.7f}, {-2.3f, -2.95f}, {-2.5f, -3.02f}}, kGrey).above().later().moves(Motion::Bob));
  return f;
}

// A penguin skates a figure eight on the rink.
Figure skatingFigureEight() {
  Figure f;
  f.id = "skating_figure_eight";
  f.kind = Kind::Path;
  f.route = Route::Closed;
  // The loops leave the top and bottom points level and meet the crossing
  // strokes almost without a corner.
  f.points = {{0.0f, 3.1f}, {1.11f, 1.11f}, {-1.11f, -1.11f}, {0.0f, -3.1f}, {1.15f, -1.11f}, {-1.07f, 1.11f}};
  f.bend(0, 0.45f).bend(2, -0.45f).bend(3, -0.45f).bend(5, 0.45f);
  f.ink = kBlue;
  f.inkWidth = 0.1f;
  f.motion = Motion::None;
  f.add(ellipse({0, 0}, {2.8f, 3.85f}, kSkyPale).shown());
  f.add(ellipse({0, 0}, {2.6f, 3.65f}, "#E8F4FB").shown());
  f.add(ellipse({-1.1f, 2.3f}, {0.5f, 0.08f}, kWhite, 20).shown());
  f.add(ellipse({1.0f, -2.4f}, {0.6f, 0.08f}, kWhite, 20).shown());
  for (Vec2 s : {Vec2{-2.5f, 3.5f}, Vec2{2.5f, 3.4f}, Vec2{-2.6f, -3.4f}, Vec2{2.55f, -3.5f}, Vec2{0.0f, 0.0f}})
    f.add(polygon(starPoints(s, 0.15f, 0.35f), kWhite).later().moves(Motion::Twinkle, s.x * 0.1f + 0.5f));
  // The penguin at the top of the eight.
  Vec2 p{-0.72f, 3.15f};
  f.add(ellipse(p, {0.26f, 0.36f}, kInk).above().shown().moves(Motion::Sway).pivot(at(p, 0, -0.35f)));
  f.add(ellipse(at(p, 0.05f, -0.05f), {0.17f, 0.26f}, kWhite).above().shown().moves(Motion::Sway).pivot(at(p, 0, -0.35f)));
  f.add(circle(at(p, 0.08f, 0.2f), 0.04f, kInk).above().shown().moves(Motion::Sway).pivot(at(p, 0, -0.35f)));
  f.add(polygon({at(p, 0.14f, 0.14f), at(p, 0.32f, 0.1f), at(p, 0.14f, 0.06f)}, kOrange).above().shown().moves(Motion::Sway).pivot(at(p, 0, -0.35f)));
  f.add(ellipse(at(p, 0.1f, -0.36f), {0.14f, 0.05f}, kOrange).above().shown());
  f.add(line({at(p, -0.15f, -0.44f), at(p, 0.3f, -0.44f)}, 0.03f, kGrey).above().shown());
  f.add(ellipse(at(p, -0.05f, 0.42f), {0.2f, 0.07f}, kCoral).above().shown().moves(Motion::Sway).pivot(at(p, 0, -0.35f)));
  return f;
}

}  // namespace

void AddPaths(std::vector<Figure>& out) {
  out.push_back(roadToHouse());
  out.push_back(riverBetweenHills());
  out.push_back(mountainTrail());
  out.push_back(mazeCorridor());
  out.push_back(rollercoasterTrack());
  out.push_back(skiSlope());
  out.push_back(beeFlight());
  out.push_back(treasureMapRoute());
  out.push_back(snailShellSpiral());
  out.push_back(trainTrack());
  out.push_back(raceTrackLoop());
  out.push_back(gardenPath());
  out.push_back(kiteString());
  out.push_back(ribbonLoops());
  out.push_back(lightningPath());
  out.push_back(bigDipper());
  out.push_back(paperPlaneLoop());
  out.push_back(skatingFigureEight());
}

}  // namespace ink::levels
