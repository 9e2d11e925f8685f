// Animals of the level catalogue: simple creatures and faces whose outline
// (or spiral, or body line) is the stroke the player draws. Eyes blink,
// tails and fins wave, wings flap; the outline's own colours arrive with
// the fill when the drawing comes true.
//
// Bends follow figure.h: positive bends bulge to the left of a leg, so on
// a clockwise outline a positive bend bulges outwards.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/levels/generator/figure.h"

namespace ink::levels {
namespace {

// Builds two dozen animal figures and appends them to the caller's list through AddAnimals, the
// one function here with external linkage. A typical builder names a few joints, hands them to
// make() with one bend per leg, then adds coloured parts with f.add(). Add order matters, because
// later parts cover earlier ones: an eye is white, then pupil, then highlight. Where a fill or
// stripe has to meet the drawn line, arcs() resamples the same joints and bends and the clip
// helpers cut the result. The builders share no mutable state, only these colours and the geometry
// helpers.
const std::string kInk = "#2E2A26";
const std::string kCoral = "#E85D75";
const std::string kTomato = "#F26B4F";
const std::string kOrange = "#F5A142";
const std::string kSun = "#FFCF5C";
const std::string kLeaf = "#7CC36F";
const std::string kTeal = "#3FB8AF";
const std::string kSky = "#5DADE2";
const std::string kBlue = "#4F7CD9";
const std::string kViolet = "#9B7BD4";
const std::string kPink = "#F49AC1";
const std::string kBrown = "#A9744F";
const std::string kGrey = "#9AA3AD";
const std::string kWhite = "#FFFFFF";

constexpr float kPi = 3.14159265f;

// Reflects across the line x = 0, so a figure that uses it must be centred there. Reflection also
// turns a clockwise chain anticlockwise: a mirrored chain walked in the same joint order needs its
// bends negated, as butterfly() does.
Vec2 mirror(Vec2 p) { return {-p.x, p.y}; }

// Takes its list by value and edits that copy, so the caller's points stay as they were and both
// sides can be drawn from one list.
std::vector<Vec2> mirrored(std::vector<Vec2> pts) {
  for (Vec2& p : pts) p = mirror(p);
  return pts;
}

// Samples a chain of legs with the same bend rule as the route (the
// middle of a bent leg stands bend × leg length to the left of its
// chord), so a fill or a stripe can follow the outline exactly.
std::vector<Vec2> arcs(const std::vector<Vec2>& pts, const std::vector<float>& bends, bool closed) {
  // A leg is a quadratic curve from a to b. Neighbouring points must differ, since the leg length
  // is a divisor below, and an open chain needs at least one point. A missing bend counts as 0, a
  // straight leg.
  std::vector<Vec2> out;
  const size_t legs = closed ? pts.size() : pts.size() - 1;
  for (size_t i = 0; i < legs; ++i) {
    const Vec2 a = pts[i];
    const Vec2 b = pts[(i + 1) % pts.size()];
    const float bend = i < bends.size() ? bends[i] : 0.0f;
    const Vec2 d = b - a;
    const float len = d.magnitude();
    const Vec2 left{-d.y / len, d.x / len};
    // The control point stands twice as far out as the wanted bulge, because a quadratic curve
    // passes halfway between its chord and its control point. With bend 0.2 on a leg of length 2
    // the control point is 0.8 out and the curve's middle 0.4 out.
    const Vec2 ctrl = (a + b) * 0.5f + left * (2.0f * bend * len);
    // A straight leg needs only its start point. A bent one gets about one sample per 0.08 of
    // chord, and at least four: a leg of length 2.6 gives 32, one of 0.2 gives 4.
    const int steps = bend == 0.0f ? 1 : std::max(4, static_cast<int>(len / 0.08f));
    for (int s = 0; s < steps; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(steps);
      const float u = 1.0f - t;
      // s stops short of steps, so a leg never emits its own end point. The next leg emits it as
      // its start, which keeps joints from appearing twice.
      out.push_back(a * (u * u) + ctrl * (2.0f * u * t) + b * (t * t));
    }
  }
  // A closed chain ends without repeating its first point, while an open one has no next leg to
  // supply the last joint, so it is added here.
  if (!closed) out.push_back(pts.back());
  return out;
}

// Keeps the part of a polygon where dot(p, n) <= c.
std::vector<Vec2> clip(const std::vector<Vec2>& poly, Vec2 n, float c) {
  // Walks the edges once, keeping corners on the wanted side and adding a point where an edge
  // crosses the line. n need not have unit length as long as c is scaled with it. A polygon wholly
  // outside gives an empty list. A concave one cut into several pieces stays one list, its pieces
  // joined along the cut.
  std::vector<Vec2> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i];
    const Vec2 b = poly[(i + 1) % poly.size()];
    const float da = a.dot(n) - c;
    const float db = b.dot(n) - c;
    if (da <= 0) out.push_back(a);
    // Both tests are strict, so a corner lying exactly on the line is kept once by the test above
    // and not added again as a crossing. The signs differ here, so the divisor cannot be zero: da
    // = -1 and db = 3 put the crossing a quarter of the way from a to b.
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

// Keeps the part of a polygon to the right of the line through a and b
// (inside a clockwise outline whose leg a → b bulges outwards).
std::vector<Vec2> rightOf(const std::vector<Vec2>& poly, Vec2 a, Vec2 b) {
  // n is the leg turned a quarter turn to the left, so points on its left have the larger dot
  // product and are dropped. For a = (0, 0) and b = (1, 0), n is (0, 1) and the part with y <= 0
  // stays. The cut follows the straight chord, not the bent leg.
  const Vec2 n{a.y - b.y, b.x - a.x};
  return clip(poly, n, n.dot(a));
}

// Runs anticlockwise from the rightmost point and does not repeat it at the end, which is the
// closed form that clip() expects.
std::vector<Vec2> oval(Vec2 c, Vec2 radii, int steps = 32) {
  std::vector<Vec2> out;
  for (int i = 0; i < steps; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
    out.push_back(c + Vec2{radii.x * std::cos(a), radii.y * std::sin(a)});
  }
  return out;
}

// The lower limit is written as -x <= -x0 because clip() can only keep the smaller side. x0 must
// be below x1, or nothing with any width is left.
std::vector<Vec2> bandX(const std::vector<Vec2>& poly, float x0, float x1) {
  return clip(clip(poly, {-1, 0}, -x0), {1, 0}, x1);
}

// Both keep points lying on the cut itself, so cutting one outline with below() and aboveY() at
// the same y gives two pieces that share an edge without a gap.
std::vector<Vec2> below(const std::vector<Vec2>& poly, float y) { return clip(poly, {0, 1}, y); }
std::vector<Vec2> aboveY(const std::vector<Vec2>& poly, float y) { return clip(poly, {0, -1}, -y); }

// A wavy line from `from` to `to`, `waves` whole waves of amplitude `amp`.
std::vector<Vec2> wavy(Vec2 from, Vec2 to, float amp, float waves, float phase = 0) {
  std::vector<Vec2> out;
  const Vec2 d = to - from;
  // The offset runs along the left-hand normal, so from and to must differ. phase is counted in
  // whole waves, and the line begins and ends exactly on its end points only when the sine is zero
  // there, as with phase 0 and a whole number of waves.
  const Vec2 n = Vec2{-d.y, d.x}.normalized();
  // The 24 segments are shared by the whole line, whatever its length: 4 waves leave 6 segments
  // for each, and many more waves would look jagged.
  const int steps = 24;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    out.push_back(from + d * t + n * (amp * std::sin((t * waves + phase) * 2 * kPi)));
  }
  return out;
}

// A small five-pointed star.
std::vector<Vec2> star(Vec2 c, float r) {
  std::vector<Vec2> out;
  for (int i = 0; i < 10; ++i) {
    const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
    // Even points are tips and odd ones the notches between them, 36 degrees apart. The first tip
    // points straight up.
    const float rr = i % 2 == 0 ? r : r * 0.45f;
    out.push_back(c + Vec2{std::cos(a), std::sin(a)} * rr);
  }
  return out;
}

// Points on a circle, clockwise from `startDegrees`.
std::vector<Vec2> clockwise(int n, float radius, float startDegrees, Vec2 centre) {
  std::vector<Vec2> out;
  for (int i = 0; i < n; ++i) {
    // Subtracting the angle is what makes the order clockwise, so positive bends on these points
    // bulge outwards. With n = 5 and a start of 90 the points stand at 90, 18, -54, -126 and -198
    // degrees.
    const float a = (startDegrees - 360.0f * static_cast<float>(i) / static_cast<float>(n)) * kPi / 180;
    out.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
  }
  return out;
}

// A round eye: white, pupil and highlight, blinking together.
void eye(Figure& f, Vec2 c, float r, float phase, Vec2 look = {0.0f, 0.0f}) {
  // The three circles share one phase and the pivot c, not their own centres, so they close as one
  // eye. look is a fraction of the radius: the pupil's radius is 0.55r, so it stays inside the
  // white while look is no longer than 0.45.
  f.add(circle(c, r, kWhite).shown().moves(Motion::Blink, phase).pivot(c));
  f.add(circle(c + look * r, r * 0.55f, kInk).shown().moves(Motion::Blink, phase).pivot(c));
  f.add(circle(c + look * r + Vec2{r * 0.18f, r * 0.22f}, r * 0.18f, kWhite)
            .shown().moves(Motion::Blink, phase).pivot(c));
}

// A small dark eye with a glint.
void dotEye(Figure& f, Vec2 c, float r, float phase, bool front = false) {
  Part dark = circle(c, r, kInk).shown().moves(Motion::Blink, phase).pivot(c);
  Part glint = circle(c + Vec2{r * 0.3f, r * 0.35f}, r * 0.32f, kWhite).shown().moves(Motion::Blink, phase).pivot(c);
  // Both parts must get the same value, or the dark disc and its glint could be layered apart.
  // They are set up as local parts first because the flag is assigned directly rather than through
  // a chained call.
  dark.front = glint.front = front;
  f.add(dark);
  f.add(glint);
}

void smile(Figure& f, Vec2 c, float halfWidth, float depth, float width = 0.07f) {
  std::vector<Vec2> pts;
  for (int i = 0; i <= 8; ++i) {
    const float t = static_cast<float>(i) / 8 * 2 - 1;
    // A parabola that is 0 at both corners and -depth in the middle, so c is the point midway
    // between the corners and not the lowest point of the mouth. The frog's smile at y = -0.3 with
    // depth 0.6 reaches down to -0.9.
    pts.push_back(c + Vec2{t * halfWidth, -depth * (1 - t * t)});
  }
  f.add(line(pts, width, kInk));
}

void twinkles(Figure& f, std::vector<Vec2> at, float r, std::string color = "#FFE07A") {
  float phase = 0;
  for (Vec2 p : at) {
    f.add(polygon(star(p, r), color).later().moves(Motion::Twinkle, phase));
    // Successive stars get phases 0, 0.33, 0.66 and so on, which keeps them from twinkling in
    // step.
    phase += 0.33f;
  }
}

void bubbles(Figure& f, std::vector<Vec2> at) {
  float phase = 0;
  float r = 0.22f;
  for (Vec2 p : at) {
    // The wall stays 0.06 thick while the radius shrinks by a fifth per bubble: 0.22, 0.176,
    // 0.141. List the points from the lowest up, since the first gets the largest ring. Six is the
    // limit, as a seventh would have a radius of about 0.058, less than its wall.
    f.add(ring(p, r, r - 0.06f, kSky).later().moves(Motion::Bob, phase));
    phase += 0.3f;
    r *= 0.8f;
  }
}

// bends[i] belongs to the leg that leaves pts[i], so a closed route needs as many bends as points
// and an open one a bend fewer. The lists come in by value, which lets a builder pass its named
// pts and bends and still use them for arcs() afterwards.
Figure make(std::string id, Route route, std::vector<Vec2> pts, std::vector<float> bends) {
  Figure f;
  f.id = std::move(id);
  f.kind = Kind::Animal;
  f.route = route;
  f.points = std::move(pts);
  f.bends = std::move(bends);
  return f;
}

// ---------------------------------------------------------------------------

// The one-stroke fish: the body's back lines cross where the tail begins.
Figure fish() {
  const Vec2 a{-2.4f, 1.2f}, b{0.2f, -1.4f}, n{2.4f, 0.0f}, t{0.2f, 1.4f}, c{-2.4f, -1.2f};
  // The right-hand loop b, n, t runs anticlockwise, so its negative bends bulge outwards. The tail
  // is walked clockwise, so the -0.12 on its back edge c to a curves inwards and notches the tail.
  Figure f = make("fish", Route::Closed, {a, b, n, t, c}, {0, -0.22f, -0.22f, 0, -0.12f});
  // The crossing of the two straight legs a to b and t to c, worked out by hand: both pass through
  // y = 0 at x = -1.2. If any of those four joints moves, x must be recomputed or the two fills
  // will no longer meet on the line.
  const Vec2 x{-1.2f, 0.0f};
  f.add(polygon({{-0.5f, 1.2f}, {-0.1f, 2.0f}, {0.8f, 1.85f}, {1.1f, 1.2f}}, kTomato));
  // The outline crosses itself, so body and tail get a polygon each instead of one f.fill. Both
  // start at x and repeat the route's bends, with 0 on the legs that touch x because the route is
  // straight there.
  f.add(polygon(arcs({x, b, n, t}, {0, -0.22f, -0.22f, 0}, true), kOrange));
  f.add(polygon(arcs({x, c, a}, {0, -0.12f, 0}, true), kTomato));
  // The leg runs downwards, so its left is the fish's front: the gill line bulges towards the eye
  // by 0.2 × 1.6 = 0.32.
  f.add(line(arcs({{0.75f, 0.8f}, {0.75f, -0.8f}}, {0.2f}, false), 0.08f, "#D9822B"));
  f.add(polygon({{0.1f, -0.35f}, {-0.75f, -0.65f}, {-0.15f, -0.9f}}, kTomato)
            .moves(Motion::Wave).pivot({0.1f, -0.4f}));
  eye(f, {1.35f, 0.3f}, 0.27f, 0.1f, {0.15f, 0.0f});
  bubbles(f, {{2.3f, 1.5f}, {2.55f, 2.2f}, {2.3f, 2.8f}});
  f.motion = Motion::Sway;
  return f;
}

// A grey cat's face with pointed ears and whiskers.
Figure catFace() {
  const Vec2 le{-1.8f, 2.6f}, v{0.0f, 1.5f}, re{1.8f, 2.6f}, rc{2.3f, 0.3f}, ch{0.0f, -1.9f},
      lc{-2.3f, 0.3f};
  Figure f = make("cat_face", Route::Closed, {le, v, re, rc, ch, lc},
                  {-0.1f, 0.1f, 0.1f, 0.22f, 0.22f, 0.1f});
  f.fill = kGrey;
  // s is the side, -1 for left and 1 for right. Multiplying x by it draws both halves from one set
  // of numbers, a pattern repeated in the other symmetrical animals.
  for (float s : {-1.0f, 1.0f}) {
    f.add(polygon({{s * 1.72f, 2.2f}, {s * 1.95f, 1.35f}, {s * 0.95f, 1.45f}}, kPink));
    f.add(line({{s * 0.45f, 1.25f}, {s * 0.35f, 0.85f}}, 0.12f, "#7D8793"));
  }
  f.add(line({{0.0f, 1.3f}, {0.0f, 0.85f}}, 0.12f, "#7D8793"));
  for (float s : {-1.0f, 1.0f}) {
    const Vec2 c{s * 0.85f, 0.3f};
    const float ph = s < 0 ? 0.0f : 0.04f;
    f.add(ellipse(c, {0.32f, 0.42f}, kLeaf).shown().moves(Motion::Blink, ph).pivot(c));
    f.add(ellipse(c, {0.09f, 0.32f}, kInk).shown().moves(Motion::Blink, ph).pivot(c));
    // The glint's offset is not multiplied by s, so in both eyes the light comes from the upper
    // right.
    f.add(circle(c + Vec2{0.1f, 0.15f}, 0.06f, kWhite).shown().moves(Motion::Blink, ph).pivot(c));
  }
  f.add(polygon({{-0.24f, -0.4f}, {0.24f, -0.4f}, {0.0f, -0.68f}}, kPink));
  f.add(line({{0.0f, -0.68f}, {0.0f, -0.88f}}, 0.07f, kInk));
  f.add(line({{-0.48f, -0.95f}, {-0.24f, -1.1f}, {0.0f, -0.88f}, {0.24f, -1.1f}, {0.48f, -0.95f}}, 0.07f, kInk)
            );
  for (float s : {-1.0f, 1.0f}) {
    // The whiskers turn about points near their cheek ends, so the tips swing most. They reach x =
    // 2.75, beyond the widest joint at 2.3, and so cross the outline. The phases 0.2, 0.25 and 0.3
    // make the three follow one another.
    f.add(line({{s * 0.75f, -0.55f}, {s * 2.75f, -0.25f}}, 0.05f, kInk).above().moves(Motion::Sway, 0.2f)
              .pivot({s * 0.75f, -0.6f}));
    f.add(line({{s * 0.78f, -0.72f}, {s * 2.8f, -0.8f}}, 0.05f, kInk).above().moves(Motion::Sway, 0.25f)
              .pivot({s * 0.75f, -0.7f}));
    f.add(line({{s * 0.75f, -0.88f}, {s * 2.6f, -1.35f}}, 0.05f, kInk).above().moves(Motion::Sway, 0.3f)
              .pivot({s * 0.75f, -0.85f}));
    f.add(circle({s * 1.45f, -0.55f}, 0.28f, "#F7B7CF").later());
  }
  f.motion = Motion::Sway;
  return f;
}

// A bluebird sitting on a branch, facing right.
Figure bird() {
  const Vec2 h{0.6f, 2.2f}, k{2.2f, 1.2f}, c{1.6f, -0.5f}, b{-0.2f, -1.6f}, t{-2.5f, -0.8f},
      bk{-1.0f, 1.0f};
  const std::vector<Vec2> pts{h, k, c, b, t, bk};
  const std::vector<float> bends{0.22f, 0.12f, 0.25f, -0.04f, -0.04f, 0.2f};
  Figure f = make("bird", Route::Closed, pts, bends);
  f.fill = kSky;
  // The legs start at y = -1.5, inside the belly and underneath it, and end at -2.45, just below
  // the branch's top edge at -2.42, so neither end shows a gap.
  for (float x : {0.1f, 0.6f}) f.add(line({{x, -1.5f}, {x - 0.05f, -2.45f}}, 0.09f, kOrange).underneath());
  f.add(rect({0.0f, -2.55f}, {5.6f, 0.26f}, kBrown, 0.12f).shown().underneath());
  f.add(ellipse({-2.0f, -2.35f}, {0.35f, 0.15f}, kLeaf, 25).shown());
  f.add(ellipse({2.2f, -2.35f}, {0.35f, 0.15f}, kLeaf, -25).shown());
  // The breast is an oval cut along the chords k to c and c to b. Both legs bulge outwards from
  // their chords, so this trims the oval safely within the outline without following the curve.
  f.add(polygon(rightOf(rightOf(oval({1.15f, -0.5f}, {1.0f, 0.85f}), k, c), c, b), kOrange));
  f.add(polygon({{2.05f, 1.45f}, {2.85f, 1.15f}, {2.1f, 0.9f}}, kOrange).shown());
  f.add(ellipse({-0.5f, 0.1f}, {1.05f, 0.55f}, kBlue, -20).moves(Motion::Flap).pivot({0.4f, 0.3f}));
  dotEye(f, {1.05f, 1.45f}, 0.17f, 0.3f);
  f.add(polygon({{1.6f, 3.0f}, {1.9f, 3.2f}, {1.9f, 2.7f}}, kInk).later().moves(Motion::Bob));
  f.add(line({{1.9f, 3.2f}, {1.9f, 2.7f}}, 0.06f, kInk).later().moves(Motion::Bob));
  f.add(circle({1.72f, 2.68f}, 0.14f, kInk).later().moves(Motion::Bob));
  return f;
}

// A butterfly drawn in one loop: the wings' inner edges cross at its body.
Figure butterfly() {
  const Vec2 tl{-2.0f, 2.8f}, ul{-2.35f, 0.9f}, nl{-1.1f, -0.3f}, ll{-1.9f, -2.4f};
  const std::vector<Vec2> pts{tl, ul, nl, ll, mirror(tl), mirror(ul), mirror(nl), mirror(ll)};
  // The left wing is walked anticlockwise and the right one clockwise, so the same outward bulge
  // is negative on the left and positive on the right. The two zero bends are the straight inner
  // edges, from each lower wing tip to the opposite upper one.
  Figure f = make("butterfly", Route::Closed, pts, {-0.22f, -0.08f, -0.2f, 0, 0.22f, 0.08f, 0.2f, 0});
  // Where the two inner edges cross.
  const Vec2 o{0.0f, ll.y + (tl.y - ll.y) * (-ll.x / (-tl.x - ll.x))};
  const auto left = arcs({o, tl, ul, nl, ll}, {0, -0.22f, -0.08f, -0.2f, 0}, true);
  const auto right = arcs({o, mirror(tl), mirror(ul), mirror(nl), mirror(ll)}, {0, 0.22f, 0.08f, 0.2f, 0}, true);
  for (const auto* wing : {&left, &right}) {
    // Upper and lower wing are cut at the same height, -0.25, so the colours meet exactly. That is
    // close to the notch nl at y = -0.3, where the wing is narrowest.
    f.add(polygon(aboveY(*wing, -0.25f), kViolet));
    f.add(polygon(below(*wing, -0.25f), kPink));
  }
  for (float s : {-1.0f, 1.0f}) {
    f.add(circle({s * 1.45f, 1.45f}, 0.38f, kSun).moves(Motion::Pulse, s < 0 ? 0 : 0.5f));
    f.add(circle({s * 1.85f, 0.6f}, 0.16f, kWhite).moves(Motion::Pulse, 0.25f));
    f.add(circle({s * 1.5f, -1.2f}, 0.2f, kWhite).moves(Motion::Pulse, 0.75f));
  }
  f.add(ellipse({0.0f, -0.3f}, {0.2f, 1.2f}, "#5B4B73").above());
  f.add(circle({0.0f, 1.1f}, 0.3f, "#5B4B73").above());
  for (float s : {-1.0f, 1.0f}) {
    // A feeler and its knob are separate parts, so they must share motion, phase and pivot, or the
    // knob would come off the end while swaying.
    f.add(line({{s * 0.12f, 1.35f}, {s * 0.35f, 2.0f}, {s * 0.75f, 2.45f}}, 0.06f, "#5B4B73")
              .moves(Motion::Sway, s < 0 ? 0 : 0.5f).pivot({0.0f, 1.3f}));
    f.add(circle({s * 0.78f, 2.48f}, 0.11f, "#5B4B73").moves(Motion::Sway, s < 0 ? 0 : 0.5f)
              .pivot({0.0f, 1.3f}));
  }
  return f;
}

// A snail whose shell is the spiral the player draws, from the rim inwards.
Figure snail() {
  const Vec2 o{-0.3f, 0.3f};
  auto at = [o](float deg, float r) {
    const float a = deg * kPi / 180;
    return o + Vec2{std::cos(a), std::sin(a)} * r;
  };
  // The joints are 100 degrees apart, turning anticlockwise with a falling radius, so outward
  // bends are negative. A circular arc of 100 degrees rises 0.233 of its chord, hence the -0.23,
  // which makes the legs read as one smooth spiral.
  Figure f = make("snail", Route::Open, {at(-40, 2.2f), at(60, 1.9f), at(160, 1.55f), at(260, 1.2f)},
                  {-0.23f, -0.23f, -0.23f});
  f.add(polygon({{-2.75f, -2.35f}, {-1.4f, -1.7f}, {1.3f, -1.6f}, {1.85f, -0.75f}, {2.7f, -0.75f},
                 {2.75f, -2.0f}, {2.35f, -2.35f}},
                kLeaf).shown());
  f.add(circle({2.25f, -0.55f}, 0.55f, kLeaf).shown());
  for (Vec2 tip : {Vec2{1.85f, 0.75f}, Vec2{2.65f, 0.7f}}) {
    f.add(line({{2.25f, -0.3f}, tip}, 0.1f, kLeaf).shown().moves(Motion::Sway).pivot({2.25f, -0.3f}));
  }
  dotEye(f, {1.85f, 0.78f}, 0.15f, 0.0f);
  dotEye(f, {2.65f, 0.73f}, 0.15f, 0.05f);
  smile(f, {2.35f, -0.65f}, 0.22f, 0.12f);
  // The route is open and encloses nothing to fill, so the shell is a separate disc. Its centre
  // lies to the right of o because the spiral is wider there: 2.2 at -40 degrees against 1.55 at
  // 160.
  f.add(circle({0.0f, 0.35f}, 1.98f, kOrange).shown());
  std::vector<Vec2> curl;
  for (int i = 0; i <= 16; ++i) {
    // Carries the spiral on from exactly where the route ends, 260 degrees and radius 1.2, to 430
    // degrees and radius 0.45. Changing the last route joint means changing both starting values
    // here.
    const float deg = 260 + 170.0f * static_cast<float>(i) / 16;
    curl.push_back(at(deg, 1.2f - 0.75f * static_cast<float>(i) / 16));
  }
  f.add(line(curl, 0.13f, kInk).later());
  f.motion = Motion::Sway;
  return f;
}

// A whale with its tail raised and a spout.
Figure whale() {
  const Vec2 h{1.0f, 1.3f}, n{2.5f, -0.3f}, b{0.2f, -1.9f}, fl{-2.6f, 1.6f}, fu{-1.2f, 2.9f},
      nk{-0.5f, 0.4f};
  const std::vector<Vec2> pts{h, n, b, fl, fu, nk};
  // The outline runs clockwise, so the -0.2 between the two fluke tips curves inwards and gives
  // the tail its notch, while the positive bends round the head and belly.
  const std::vector<float> bends{0.25f, 0.25f, 0.12f, -0.2f, -0.04f, 0.15f};
  Figure f = make("whale", Route::Closed, pts, bends);
  f.fill = kBlue;
  f.add(line(wavy({-2.8f, -2.6f}, {2.8f, -2.6f}, 0.12f, 3), 0.14f, kSky).shown().moves(Motion::Drift));
  f.add(line(wavy({-2.4f, -3.2f}, {2.4f, -3.2f}, 0.1f, 2.5f, 0.3f), 0.12f, kSky).shown()
            .moves(Motion::Drift, 0.5f));
  // The pale belly is cut from the same samples as the route, so its lower edge lies on the drawn
  // line and only its top is a straight cut.
  f.add(polygon(below(arcs(pts, bends, true), -0.75f), "#8EC5EC"));
  f.add(line({{2.35f, -0.5f}, {1.9f, -0.72f}, {1.4f, -0.68f}}, 0.07f, kInk));
  f.add(polygon({{0.6f, -0.9f}, {-0.3f, -1.55f}, {0.15f, -0.95f}}, "#3A62B8")
            .moves(Motion::Wave).pivot({0.55f, -0.9f}));
  dotEye(f, {1.55f, 0.05f}, 0.15f, 0.0f);
  // The jet, its two branches and the drops all turn on this one point, so the spout grows from
  // the blowhole as a whole rather than each piece about its own middle.
  const Vec2 spout{1.0f, 1.45f};
  f.add(line({spout, {1.0f, 2.4f}}, 0.1f, kSky).later().moves(Motion::Pulse).pivot(spout));
  f.add(line({{1.0f, 2.4f}, {0.6f, 2.8f}, {0.2f, 2.6f}}, 0.1f, kSky).later().moves(Motion::Pulse).pivot(spout));
  f.add(line({{1.0f, 2.4f}, {1.4f, 2.8f}, {1.8f, 2.6f}}, 0.1f, kSky).later().moves(Motion::Pulse).pivot(spout));
  f.add(circle({0.15f, 2.3f}, 0.08f, kSky).later().moves(Motion::Pulse).pivot(spout));
  f.add(circle({1.85f, 2.3f}, 0.08f, kSky).later().moves(Motion::Pulse).pivot(spout));
  return f;
}

// A turtle: the player draws the dome of its shell.
Figure turtle() {
  const Vec2 l{-2.2f, -0.5f}, t{-0.1f, 1.8f}, r{2.0f, -0.5f};
  Figure f = make("turtle", Route::Closed, {l, t, r}, {0.2f, 0.2f, 0.04f});
  f.fill = kLeaf;
  const std::string skin = "#B5DB8E";
  f.add(polygon({{-2.1f, -0.55f}, {-2.75f, -0.85f}, {-2.05f, -0.85f}}, skin).shown().underneath());
  f.add(ellipse({-1.3f, -0.95f}, {0.4f, 0.45f}, skin).shown().underneath().moves(Motion::Bob, 0.0f));
  f.add(ellipse({1.1f, -0.95f}, {0.4f, 0.45f}, skin).shown().underneath().moves(Motion::Bob, 0.5f));
  f.add(rect({2.05f, -0.45f}, {0.6f, 0.4f}, skin, 0.15f).shown().underneath());
  // Head, eye and mouth are three parts swaying about this shared point at the edge of the shell.
  // A part with another pivot or phase would slide off the face.
  const Vec2 neck{1.95f, -0.45f};
  f.add(ellipse({2.4f, -0.2f}, {0.48f, 0.4f}, skin).shown().underneath().moves(Motion::Sway).pivot(neck));
  f.add(circle({2.55f, -0.08f}, 0.09f, kInk).shown().moves(Motion::Sway).pivot(neck));
  f.add(line({{2.5f, -0.35f}, {2.62f, -0.38f}, {2.75f, -0.32f}}, 0.05f, kInk).shown().moves(Motion::Sway).pivot(neck));
  const std::string plate = "#5EA653";
  // Starting at 0 degrees puts a corner of the hexagon at each side and leaves its top and bottom
  // flat.
  f.add(polygon(clockwise(6, 0.55f, 0, {-0.1f, 0.55f}), plate));
  f.add(polygon(clockwise(6, 0.4f, 0, {-1.25f, 0.1f}), plate));
  f.add(polygon(clockwise(6, 0.4f, 0, {1.05f, 0.1f}), plate));
  f.add(rect({-0.1f, -0.6f}, {4.3f, 0.22f}, plate, 0.1f));
  f.add(line({{-2.8f, -1.45f}, {2.8f, -1.45f}}, 0.08f, "#C9B28A").shown());
  f.add(circle({-1.9f, 3.0f}, 0.5f, kSun).later().moves(Motion::Pulse));
  f.motion = Motion::Bob;
  return f;
}

// An owl on a branch, with ear tufts, big eyes and flapping wings.
Figure owl() {
  const Vec2 lt{-1.7f, 2.7f}, tc{0.0f, 1.9f}, r{2.2f, 0.0f}, br{1.3f, -2.6f};
  Figure f = make("owl", Route::Closed, {lt, tc, mirror(lt), r, br, mirror(br), mirror(r)},
                  {-0.08f, -0.08f, 0.1f, 0.18f, 0.1f, 0.18f, 0.1f});
  f.fill = kBrown;
  f.add(rect({0.0f, -2.9f}, {5.7f, 0.32f}, "#7A5236", 0.14f).shown().underneath());
  f.add(ellipse({0.0f, -1.2f}, {1.2f, 1.15f}, "#D9B48A"));
  for (float y : {-0.7f, -1.3f, -1.9f}) {
    for (float x : {-0.45f, 0.45f}) {
      // Moves the middle row of feathers out from 0.45 to 0.7 so that the rows are staggered. The
      // comparison is exact and works because y comes from the very same literal in the loop's
      // list: change one and the other must follow.
      const float xx = y == -1.3f ? x * 1.0f + (x < 0 ? -0.25f : 0.25f) : x;
      f.add(line({{xx - 0.15f, y + 0.1f}, {xx, y - 0.05f}, {xx + 0.15f, y + 0.1f}}, 0.06f, kBrown));
    }
  }
  for (float s : {-1.0f, 1.0f}) {
    // The tilt is multiplied by s as well as the position, otherwise both wings would lean the
    // same way. The pivot is close to the wing's upper end, so the lower end does the flapping.
    f.add(ellipse({s * 1.6f, -0.6f}, {0.42f, 1.0f}, "#8A5A3A", s * 8)
              .moves(Motion::Flap, s < 0 ? 0 : 0.1f).pivot({s * 1.6f, 0.35f}));
    f.add(circle({s * 0.75f, 1.0f}, 0.7f, "#E8C9A0"));
    eye(f, {s * 0.75f, 1.0f}, 0.5f, 0.15f, {s * 0.1f, -0.05f});
    f.add(ellipse({s * 0.5f, -2.62f}, {0.25f, 0.14f}, kOrange).above());
  }
  f.add(polygon({{-0.22f, 0.5f}, {0.22f, 0.5f}, {0.0f, -0.05f}}, kOrange));
  twinkles(f, {{-2.5f, 3.4f}, {2.5f, 3.5f}, {0.0f, 3.4f}}, 0.2f);
  return f;
}

// A fox's face: sharp ears, white cheeks, a pointed snout.
Figure foxFace() {
  const Vec2 le{-2.0f, 2.8f}, tc{0.0f, 1.6f}, rc{2.5f, 0.2f}, ch{0.0f, -2.4f};
  // The two zeros keep the ears' inner edges straight. The outline is clockwise, so the -0.05 on
  // both legs to the chin hollows the cheeks and sharpens the snout.
  Figure f = make("fox_face", Route::Closed, {le, tc, mirror(le), rc, ch, mirror(rc)},
                  {0, 0, 0.04f, -0.05f, -0.05f, 0.04f});
  f.fill = kOrange;
  for (float s : {-1.0f, 1.0f}) {
    f.add(polygon({{s * 1.9f, 2.35f}, {s * 2.1f, 1.35f}, {s * 1.0f, 1.5f}}, "#6B4A3A"));
  }
  f.add(polygon({{-2.3f, 0.12f}, {-0.9f, -0.1f}, {0.0f, -0.65f}, {0.9f, -0.1f}, {2.3f, 0.12f}, {0.0f, -2.22f}},
                kWhite));
  for (float s : {-1.0f, 1.0f}) {
    const Vec2 c{s * 0.95f, 0.55f};
    const float ph = s < 0 ? 0.3f : 0.34f;
    f.add(ellipse(c, {0.2f, 0.3f}, kInk, s * -15).shown().moves(Motion::Blink, ph).pivot(c));
    f.add(circle(c + Vec2{0.06f, 0.1f}, 0.07f, kWhite).shown().moves(Motion::Blink, ph).pivot(c));
  }
  f.add(ellipse({0.0f, -1.98f}, {0.3f, 0.22f}, kInk));
  f.motion = Motion::Sway;
  return f;
}

// A white bunny's head with two tall ears.
Figure bunny() {
  const Vec2 c{0.0f, -1.2f};
  const float r = 1.75f;
  // The joint where the ear leaves the head, placed on the head's circle at 140 degrees: about
  // (-1.34, -0.07). bt below is the lowest point of the same circle, -1.2 - 1.75 = -2.95, so c, r
  // and bt must be changed together.
  const Vec2 a = c + Vec2{std::cos(140 * kPi / 180), std::sin(140 * kPi / 180)} * r;
  const Vec2 lt{-1.2f, 3.2f}, m{0.0f, 1.0f}, bt{0.0f, -2.95f};
  // The last two legs each cover 130 degrees of the head's circle. An arc of that size rises 0.319
  // of its chord, so 0.32 makes the lower head practically round.
  Figure f = make("bunny", Route::Closed, {a, lt, m, mirror(lt), mirror(a), bt},
                  {0.18f, -0.04f, -0.04f, 0.18f, 0.32f, 0.32f});
  f.fill = kWhite;
  // Tilts of 99 and 81 degrees are mirror images about the upright 90, so the inner ears lean
  // outwards by 9 degrees each.
  f.add(ellipse({-0.85f, 1.75f}, {1.1f, 0.28f}, kPink, 99));
  f.add(ellipse({0.85f, 1.75f}, {1.1f, 0.28f}, kPink, 81));
  dotEye(f, {-0.62f, -0.85f}, 0.2f, 0.2f);
  dotEye(f, {0.62f, -0.85f}, 0.2f, 0.22f);
  f.add(polygon({{-0.2f, -1.45f}, {0.2f, -1.45f}, {0.0f, -1.7f}}, kCoral));
  f.add(line({{-0.35f, -2.05f}, {-0.15f, -2.1f}, {0.0f, -1.7f}, {0.15f, -2.1f}, {0.35f, -2.05f}}, 0.06f, kInk)
            );
  for (float s : {-1.0f, 1.0f}) {
    f.add(line({{s * 0.5f, -1.65f}, {s * 1.5f, -1.45f}}, 0.04f, kGrey));
    f.add(line({{s * 0.5f, -1.8f}, {s * 1.5f, -1.95f}}, 0.04f, kGrey));
    f.add(circle({s * 1.05f, -1.5f}, 0.26f, "#F7B7CF").later());
  }
  f.add(polygon({{1.9f, -2.0f}, {2.35f, -2.3f}, {2.0f, -3.6f}}, kOrange).later().moves(Motion::Sway));
  f.add(line({{2.15f, -2.1f}, {2.3f, -1.6f}}, 0.1f, kLeaf).later().moves(Motion::Sway).pivot({2.1f, -2.2f}));
  f.add(line({{2.15f, -2.1f}, {2.6f, -1.8f}}, 0.1f, kLeaf).later().moves(Motion::Sway).pivot({2.1f, -2.2f}));
  return f;
}

// A grey mouse side-on, with a round ear and a waving tail.
Figure mouse() {
  const Vec2 n{2.5f, -0.9f}, top{-0.2f, 1.1f}, rump{-2.2f, -0.7f}, bot{0.0f, -1.9f};
  // This outline runs anticlockwise, from the nose over the back, so here it is the negative bends
  // that bulge outwards.
  Figure f = make("mouse", Route::Closed, {n, top, rump, bot}, {-0.12f, -0.25f, -0.25f, -0.1f});
  f.fill = kGrey;
  // The tail's root lies inside the body and is drawn underneath, and the tail waves about that
  // end, so the join stays hidden while it moves.
  f.add(line(wavy({-2.1f, -1.0f}, {-2.55f, 1.0f}, 0.28f, 1.0f), 0.09f, kPink)
            .underneath().moves(Motion::Wave).pivot({-2.05f, -1.0f}));
  f.add(circle({0.75f, 0.95f}, 0.62f, "#7D8793").underneath());
  f.add(circle({0.75f, 0.95f}, 0.38f, kPink).underneath());
  f.add(ellipse({1.0f, -1.85f}, {0.32f, 0.13f}, kPink));
  f.add(ellipse({-0.9f, -1.85f}, {0.32f, 0.13f}, kPink));
  dotEye(f, {1.5f, -0.1f}, 0.17f, 0.4f);
  f.add(circle({2.5f, -0.9f}, 0.16f, kCoral));
  for (Vec2 tip : {Vec2{2.8f, -0.4f}, Vec2{2.85f, -0.85f}, Vec2{2.75f, -1.3f}}) {
    f.add(line({{2.15f, -0.85f}, tip}, 0.04f, kInk).moves(Motion::Sway, 0.2f).pivot({2.15f, -0.85f}));
  }
  f.add(polygon({{0.5f, -3.35f}, {2.4f, -3.35f}, {2.4f, -2.55f}}, kSun).later().moves(Motion::Bob));
  f.add(circle({1.8f, -3.05f}, 0.12f, kOrange).later().moves(Motion::Bob));
  f.add(circle({2.15f, -2.85f}, 0.08f, kOrange).later().moves(Motion::Bob));
  return f;
}

// A frog's face with two round eye bumps, on a lily pad.
Figure frog() {
  const Vec2 l1{-2.4f, 0.5f}, le{-1.35f, 2.3f}, d{0.0f, 0.6f}, b{0.0f, -1.9f};
  Figure f = make("frog", Route::Closed, {l1, le, d, mirror(le), mirror(l1), b},
                  {0.36f, 0.16f, 0.16f, 0.36f, 0.25f, 0.25f});
  f.fill = kLeaf;
  std::vector<Vec2> pad{{0.0f, -2.55f}};
  for (int i = 0; i <= 30; ++i) {
    // The pad is an oval wedge starting from its centre. The rim runs from -78 degrees through 336
    // to 258, which leaves a 24 degree slit at the front, the notch of a lily leaf.
    const float a = (-78.0f + 336.0f * static_cast<float>(i) / 30) * kPi / 180;
    pad.push_back(Vec2{0.0f, -2.55f} + Vec2{2.75f * std::cos(a), 0.65f * std::sin(a)});
  }
  f.add(polygon(pad, kTeal).shown().underneath());
  eye(f, {-1.3f, 1.5f}, 0.5f, 0.5f, {0.12f, 0.0f});
  eye(f, {1.3f, 1.5f}, 0.5f, 0.52f, {-0.12f, 0.0f});
  f.add(circle({-0.22f, 0.2f}, 0.07f, kInk));
  f.add(circle({0.22f, 0.2f}, 0.07f, kInk));
  smile(f, {0.0f, -0.3f}, 1.4f, 0.6f, 0.08f);
  f.add(circle({-1.65f, -0.55f}, 0.26f, kPink).later());
  f.add(circle({1.65f, -0.55f}, 0.26f, kPink).later());
  f.add(circle({2.2f, 2.95f}, 0.14f, kInk).later().moves(Motion::Drift));
  f.add(ellipse({2.1f, 3.15f}, {0.14f, 0.09f}, "#D6ECFA", 30).later().moves(Motion::Drift));
  f.add(ellipse({2.32f, 3.15f}, {0.14f, 0.09f}, "#D6ECFA", -30).later().moves(Motion::Drift));
  return f;
}

// A striped bee with see-through wings, near a flower.
Figure bee() {
  const Vec2 s{-2.6f, -0.2f}, t{-0.2f, 1.4f}, h{2.3f, 0.1f}, bo{-0.2f, -1.4f};
  const std::vector<Vec2> pts{s, t, h, bo};
  const std::vector<float> bends{0.12f, 0.22f, 0.22f, 0.12f};
  Figure f = make("bee", Route::Closed, pts, bends);
  f.fill = kSun;
  // Sampled once from the route's own joints and bends, so the stripes cut from it end on the
  // curved outline instead of in square corners.
  const auto body = arcs(pts, bends, true);
  f.add(line({{0.0f, -2.2f}, {-0.1f, -3.6f}}, 0.1f, kLeaf).shown());
  for (int i = 0; i < 5; ++i) {
    const float a = static_cast<float>(i) * 2 * kPi / 5;
    f.add(circle(Vec2{0.0f, -2.2f} + Vec2{std::cos(a), std::sin(a)} * 0.32f, 0.24f, kPink).shown());
  }
  f.add(circle({0.0f, -2.2f}, 0.2f, kOrange).shown());
  f.add(ellipse({-0.75f, 2.0f}, {0.55f, 0.85f}, "#D6ECFA", 25).underneath().moves(Motion::Flap, 0.0f).pivot({-0.4f, 1.3f}));
  f.add(ellipse({0.3f, 2.05f}, {0.5f, 0.8f}, "#D6ECFA", -15).underneath().moves(Motion::Flap, 0.1f).pivot({0.0f, 1.3f}));
  f.add(polygon(bandX(body, -1.3f, -0.7f), kInk));
  f.add(polygon(bandX(body, 0.1f, 0.7f), kInk));
  f.add(polygon({{-2.55f, -0.2f}, {-2.05f, 0.08f}, {-2.05f, -0.5f}}, kInk));
  dotEye(f, {1.55f, 0.35f}, 0.18f, 0.6f);
  smile(f, {1.75f, -0.25f}, 0.25f, 0.12f);
  for (Vec2 tip : {Vec2{1.7f, 2.0f}, Vec2{2.35f, 1.7f}}) {
    f.add(line({{1.6f, 0.9f}, tip}, 0.06f, kInk).moves(Motion::Sway).pivot({1.6f, 0.9f}));
    f.add(circle(tip, 0.1f, kInk).moves(Motion::Sway).pivot({1.6f, 0.9f}));
  }
  return f;
}

// A rubber-duck-yellow duck floating on the water.
Figure duck() {
  const Vec2 t{-2.5f, 0.3f}, nb{-0.3f, 0.3f}, ht{0.9f, 2.6f}, fr{2.3f, 1.4f}, ch{2.1f, -0.5f}, bt{0.0f, -2.1f};
  // On this clockwise outline the two negative bends curve inwards: -0.05 dips the back and -0.1
  // draws in the throat below the beak.
  Figure f = make("duck", Route::Closed, {t, nb, ht, fr, ch, bt}, {-0.05f, 0.2f, 0.25f, -0.1f, 0.3f, 0.2f});
  f.fill = kSun;
  f.add(rect({0.0f, -3.1f}, {5.8f, 1.5f}, "#CDE8F6", 0.2f).shown().underneath());
  f.add(line(wavy({-2.8f, -2.4f}, {2.8f, -2.4f}, 0.1f, 4), 0.12f, kSky).shown().moves(Motion::Drift));
  f.add(polygon({{2.15f, 1.6f}, {2.88f, 1.3f}, {2.2f, 1.05f}}, kOrange).shown());
  dotEye(f, {1.45f, 1.8f}, 0.19f, 0.7f);
  f.add(ellipse({-0.55f, -0.6f}, {1.1f, 0.6f}, "#F5B942", 15).moves(Motion::Flap).pivot({0.45f, -0.4f}));
  f.add(circle({1.6f, 1.2f}, 0.2f, "#F7B7CF").later());
  return f;
}

// A penguin standing on the ice and waving its flippers.
Figure penguin() {
  const Vec2 t{0.0f, 3.0f}, r{1.9f, 0.0f}, br{1.0f, -2.7f};
  // The bends read the same forwards and backwards because the joints start at the top centre: leg
  // i and leg 4 - i are mirror images. Changing one without its partner makes the penguin
  // lopsided.
  Figure f = make("penguin", Route::Closed, {t, r, br, mirror(br), mirror(r)}, {0.24f, 0.16f, 0.08f, 0.16f, 0.24f});
  const std::string slate = "#46566A";
  f.fill = slate;
  f.add(rect({0.0f, -3.2f}, {5.2f, 0.6f}, "#D6ECFA", 0.15f).shown().underneath());
  for (float s : {-1.0f, 1.0f}) {
    f.add(ellipse({s * 2.05f, -0.35f}, {0.3f, 0.95f}, slate, s * 20)
              .underneath().moves(Motion::Wave, s < 0 ? 0 : 0.5f).pivot({s * 1.75f, 0.55f}));
    f.add(circle({s * 0.45f, 1.6f}, 0.55f, kWhite));
    f.add(ellipse({s * 0.55f, -2.78f}, {0.45f, 0.2f}, kOrange));
  }
  f.add(ellipse({0.0f, -0.7f}, {1.25f, 1.75f}, kWhite));
  dotEye(f, {-0.45f, 1.65f}, 0.15f, 0.8f);
  dotEye(f, {0.45f, 1.65f}, 0.15f, 0.82f);
  f.add(polygon({{-0.25f, 1.15f}, {0.25f, 1.15f}, {0.0f, 0.72f}}, kOrange));
  f.add(circle({-0.95f, 1.1f}, 0.2f, "#F7B7CF").later());
  f.add(circle({0.95f, 1.1f}, 0.2f, "#F7B7CF").later());
  twinkles(f, {{-2.4f, 2.8f}, {2.3f, 3.3f}, {2.5f, 1.4f}}, 0.18f, "#D6ECFA");
  f.motion = Motion::Sway;
  return f;
}

// A crab with its claws up: the player draws its wide shell.
Figure crab() {
  const Vec2 s1{-2.55f, 0.25f}, s2{-1.15f, 1.3f}, s3{-2.35f, -1.5f}, s4{-0.85f, -2.35f};
  Figure f = make("crab", Route::Closed, {s1, s2, mirror(s2), mirror(s1), mirror(s3), mirror(s4), s4, s3},
                  {0.12f, 0.08f, 0.12f, 0.1f, 0.12f, 0.06f, 0.12f, 0.1f});
  f.fill = kTomato;
  const std::string dark = "#D9553E";
  f.add(rect({0.0f, -3.5f}, {5.8f, 0.6f}, "#F3DFA8", 0.2f).shown().underneath());
  for (float s : {-1.0f, 1.0f}) {
    // Each leg adds 0.2, so the left legs get 0, 0.2 and 0.4 and the right ones 0.1, 0.3 and 0.5.
    // The two sides interleave and no two legs move in step.
    float ph = s < 0 ? 0.0f : 0.1f;
    for (float x : {0.8f, 1.4f, 2.0f}) {
      const Vec2 root{s * x, -1.7f};
      f.add(line({root, {s * (x + 0.3f), -2.55f}, {s * (x + 0.6f), -2.9f}}, 0.13f, dark)
                .shown().underneath().moves(Motion::Sway, ph).pivot(root));
      ph += 0.2f;
    }
    // An arm and an open pincer, waving.
    const Vec2 root{s * 1.6f, 0.9f};
    const Vec2 c{s * 2.1f, 2.6f};
    const float gape = s < 0 ? 75.0f : 105.0f;
    // The pincer is a disc with a wedge missing. Its first corner is just off the centre, and the
    // rim then runs from 28 degrees past gape through 304 to 28 degrees before it, leaving a mouth
    // 56 degrees wide. The gapes 75 and 105 mirror each other about 90, so both claws open up and
    // inwards.
    std::vector<Vec2> claw{c + Vec2{std::cos(gape * kPi / 180), std::sin(gape * kPi / 180)} * 0.1f};
    for (int i = 0; i <= 20; ++i) {
      const float a = (gape + 28 + 304.0f * static_cast<float>(i) / 20) * kPi / 180;
      claw.push_back(c + Vec2{std::cos(a), std::sin(a)} * 0.65f);
    }
    const float ph2 = s < 0 ? 0.0f : 0.5f;
    // Arm and pincer share root and ph2, so the claw stays on the end of the arm as it sways.
    f.add(line({root, {s * 2.0f, 2.0f}}, 0.32f, dark).shown().underneath().moves(Motion::Sway, ph2).pivot(root));
    f.add(polygon(claw, kTomato).shown().underneath().moves(Motion::Sway, ph2).pivot(root));
    f.add(line({{s * 0.45f, 1.0f}, {s * 0.55f, 2.0f}}, 0.12f, dark).shown().underneath());
    eye(f, {s * 0.55f, 2.2f}, 0.3f, 0.1f);
    f.add(circle({s * 1.3f, -0.9f}, 0.14f, "#F7907A"));
    f.add(circle({s * 1.75f, -0.3f}, 0.1f, "#F7907A"));
  }
  smile(f, {0.0f, -0.5f}, 0.5f, 0.25f, 0.08f);
  f.add(circle({-1.1f, -0.15f}, 0.25f, kPink).later());
  f.add(circle({1.1f, -0.15f}, 0.25f, kPink).later());
  f.add(ring({-2.3f, -3.5f}, 0.25f, 0.14f, kPink).later().moves(Motion::Pulse));
  f.add(ring({2.3f, -3.5f}, 0.22f, 0.12f, kWhite).later().moves(Motion::Pulse, 0.5f));
  f.motion = Motion::Bob;
  return f;
}

// A snake with a loop in its body: the drawn line is the snake itself.
Figure snake() {
  // One loop, round all the way: each joint's legs leave along the same tangent.
  const Vec2 head{1.7f, -2.2f};
  const std::vector<Vec2> pts{{-2.4f, -2.1f}, {0.4f, -1.1f}, {1.5f, 1.1f}, {0.0f, 2.4f}, {-1.3f, 0.9f}, head};
  const std::vector<float> bends{-0.03f, -0.19f, -0.19f, -0.32f, -0.16f};
  Figure f = make("snake", Route::Open, pts, bends);
  // The route is not an outline here but the body, so its ink takes the skin colour and a width of
  // 0.42 in place of a fill.
  f.ink = kLeaf;
  f.inkWidth = 0.42f;
  const auto body = arcs(pts, bends, false);
  // Spots sit on every ninth sample, roughly 0.7 apart. The bound keeps them off the last three
  // samples, where the head goes, and is written as i + 3 so that the unsigned size is never
  // subtracted from.
  for (size_t i = 6; i + 3 < body.size(); i += 9) {
    f.add(circle(body[i], 0.1f, kSun).above().later());
  }
  // The direction of travel at the neck, taken over the last two sampled steps, here about 14
  // degrees below the horizontal. Head, eyes and tongue are placed from dir and side, so they turn
  // along if the last leg is changed.
  const Vec2 dir = (body.back() - body[body.size() - 3]).normalized();
  const float deg = std::atan2(dir.y, dir.x) * 180 / kPi;
  const Vec2 side{-dir.y, dir.x};
  const Vec2 c = head + dir * 0.15f;
  // The tongue starts inside the head, 0.35 ahead of c where the head reaches 0.5, so its root is
  // covered. This line holds the stem and one tip; the next adds the other tip from the fork at
  // 0.75, with the same pivot so that they wave together.
  f.add(line({c + dir * 0.35f, c + dir * 0.75f, c + dir * 0.88f + side * 0.12f}, 0.05f, kCoral)
            .later().moves(Motion::Wave).pivot(c + dir * 0.35f));
  f.add(line({c + dir * 0.75f, c + dir * 0.88f - side * 0.12f}, 0.05f, kCoral)
            .later().moves(Motion::Wave).pivot(c + dir * 0.35f));
  f.add(ellipse(c, {0.5f, 0.36f}, kLeaf, deg).above());
  // The head is marked above(), so its eyes are the ones in this catalogue that ask dotEye() for
  // the front flag.
  dotEye(f, c + dir * 0.1f + side * 0.2f, 0.09f, 0.2f, true);
  dotEye(f, c + dir * 0.1f - side * 0.2f, 0.09f, 0.22f, true);
  f.motion = Motion::Sway;
  return f;
}

// A swan drawn like a "2": head, neck, chest, belly and tail in one line.
Figure swan() {
  const Vec2 k{-2.2f, 2.0f}, hd{-0.5f, 2.9f}, nk{0.1f, 1.1f}, ch{-1.6f, -1.0f}, bt{0.2f, -2.2f},
      t{2.5f, -0.3f};
  const std::vector<Vec2> pts{k, hd, nk, ch, bt, t};
  const std::vector<float> bends{0.2f, 0.25f, -0.1f, -0.25f, -0.2f};
  Figure f = make("swan", Route::Open, pts, bends);
  f.add(line(wavy({-2.8f, -2.5f}, {2.8f, -2.5f}, 0.1f, 4), 0.12f, kSky).shown().moves(Motion::Drift));
  // Repeats the route from nk onwards, so these three bends must equal the last three in bends, or
  // the white body will leave the drawn line.
  const auto front = arcs({nk, ch, bt, t}, {-0.1f, -0.25f, -0.2f}, false);
  std::vector<Vec2> back = arcs({t, {1.2f, -0.2f}, {-0.4f, 0.45f}}, {0.12f, -0.1f}, false);
  std::vector<Vec2> bodyPoly = front;
  // front ends at t and back begins there, so the first point of back is skipped to avoid a
  // doubled corner. The polygon then closes by itself from the end of the back to nk.
  bodyPoly.insert(bodyPoly.end(), back.begin() + 1, back.end());
  f.add(polygon(bodyPoly, kWhite));
  // The open route never passes along the swan's back, so that edge is inked separately.
  f.add(line(back, 0.1f, kInk));
  f.add(polygon({{-0.3f, -0.3f}, {1.6f, -0.55f}, {2.2f, -0.4f}, {1.4f, -1.3f}, {0.2f, -1.35f}}, "#E8EEF3")
            .moves(Motion::Flap).pivot({0.0f, -0.4f}));
  f.add(polygon({{-2.15f, 2.0f}, {-1.45f, 2.38f}, {-1.4f, 1.85f}}, kOrange));
  f.add(circle({-1.4f, 2.15f}, 0.14f, kInk));
  dotEye(f, {-0.95f, 2.45f}, 0.13f, 0.9f);
  f.add(circle({-2.2f, -2.3f}, 0.22f, kPink).later().moves(Motion::Bob));
  f.add(ellipse({-2.2f, -2.5f}, {0.45f, 0.14f}, kLeaf).later().moves(Motion::Bob));
  return f;
}

// A puppy's face with floppy ears and a patch over one eye.
Figure dogFace() {
  const Vec2 tl{-1.3f, 2.2f}, er{2.6f, -0.6f}, jr{1.0f, -1.4f}, c{0.0f, -2.8f};
  const std::vector<Vec2> pts{tl, mirror(tl), er, jr, c, mirror(jr), mirror(er)};
  const std::vector<float> bends{0.2f, 0.2f, 0.2f, 0.15f, 0.15f, 0.2f, 0.2f};
  Figure f = make("dog_face", Route::Closed, pts, bends);
  f.fill = "#E8C39E";
  // The outer edge repeats the route's two legs from the top of the head to the jaw, with the same
  // bends, so the ear fills right up to the outline. The two points added next are its inner edge
  // on the face.
  auto ear = arcs({mirror(tl), er, jr}, {0.2f, 0.2f}, false);
  ear.push_back({1.15f, -0.3f});
  ear.push_back({1.05f, 1.2f});
  f.add(polygon(ear, kBrown));
  f.add(polygon(mirrored(ear), kBrown));
  f.add(ellipse({0.62f, 0.45f}, {0.45f, 0.42f}, kBrown));
  f.add(ellipse({0.0f, -1.6f}, {0.9f, 0.75f}, kWhite));
  dotEye(f, {-0.62f, 0.4f}, 0.2f, 0.15f);
  dotEye(f, {0.62f, 0.4f}, 0.2f, 0.17f);
  // The tongue is added before the nose and mouth so that the mouth line lies over its top edge,
  // and its pivot near that edge makes it grow downwards from the lips.
  f.add(ellipse({0.0f, -2.1f}, {0.25f, 0.35f}, kCoral).later().moves(Motion::Pulse).pivot({0.0f, -1.8f}));
  f.add(ellipse({0.0f, -1.1f}, {0.38f, 0.26f}, kInk));
  f.add(line({{0.0f, -1.3f}, {0.0f, -1.65f}}, 0.06f, kInk));
  f.add(line({{-0.45f, -1.7f}, {-0.2f, -1.82f}, {0.0f, -1.65f}, {0.2f, -1.82f}, {0.45f, -1.7f}}, 0.06f, kInk)
            );
  f.motion = Motion::Sway;
  return f;
}

// A round pink pig's face with a snout.
Figure pig() {
  const auto pts = clockwise(5, 2.0f, 90, {0.0f, -0.4f});
  // Five joints on a circle make arcs of 72 degrees, which rise 0.162 of their chord, so 0.16
  // gives a nearly perfect round head. A different number of joints would need another bend.
  Figure f = make("pig", Route::Closed, pts, {0.16f, 0.16f, 0.16f, 0.16f, 0.16f});
  f.fill = kPink;
  const std::string dark = "#E07BA8";
  // Ears folded forward: a rounded flap with its tip tilted down.
  const auto ear = arcs({{-0.6f, 1.45f}, {-1.7f, 2.3f}, {-1.75f, 0.9f}}, {-0.15f, -0.2f, 0}, true);
  f.add(polygon(ear, dark).shown().underneath());
  f.add(polygon(mirrored(ear), dark).shown().underneath());
  f.add(ellipse({0.0f, -0.85f}, {0.8f, 0.55f}, dark));
  f.add(ellipse({-0.26f, -0.85f}, {0.1f, 0.19f}, "#A8477A"));
  f.add(ellipse({0.26f, -0.85f}, {0.1f, 0.19f}, "#A8477A"));
  dotEye(f, {-0.8f, 0.25f}, 0.18f, 0.45f);
  dotEye(f, {0.8f, 0.25f}, 0.18f, 0.47f);
  smile(f, {0.0f, -1.6f}, 0.45f, 0.2f);
  f.add(circle({-1.35f, -0.9f}, 0.28f, kCoral).later());
  f.add(circle({1.35f, -0.9f}, 0.28f, kCoral).later());
  return f;
}

// A bat with scalloped wings in front of the moon.
Figure bat() {
  const Vec2 wl{-2.6f, 1.5f}, el{-0.85f, 2.4f}, sl{-2.0f, -0.3f}, b{0.0f, -1.4f};
  // The outline is clockwise and its bends are all negative, so every edge sags inwards between
  // its joints. That is what scallops the wings and leaves the joints as points.
  Figure f = make("bat", Route::Closed, {wl, el, mirror(el), mirror(wl), mirror(sl), b, sl},
                  {-0.15f, -0.25f, -0.15f, -0.28f, -0.22f, -0.22f, -0.28f});
  f.fill = kViolet;
  f.add(circle({1.95f, 3.1f}, 0.6f, "#FFE49A").shown().underneath());
  const std::string dark = "#6E55A3";
  for (float s : {-1.0f, 1.0f}) {
    f.add(line({{s * 0.45f, 0.8f}, {s * 2.4f, 1.42f}}, 0.07f, dark));
    f.add(line({{s * 0.45f, 0.5f}, {s * 1.9f, -0.15f}}, 0.07f, dark));
  }
  f.add(ellipse({0.0f, 0.1f}, {0.55f, 0.95f}, dark));
  f.add(circle({0.0f, 1.4f}, 0.62f, dark));
  eye(f, {-0.25f, 1.5f}, 0.18f, 0.25f, {0.0f, -0.1f});
  eye(f, {0.25f, 1.5f}, 0.18f, 0.27f, {0.0f, -0.1f});
  f.add(polygon({{-0.2f, 1.05f}, {-0.06f, 1.05f}, {-0.13f, 0.85f}}, kWhite));
  f.add(polygon({{0.06f, 1.05f}, {0.2f, 1.05f}, {0.13f, 0.85f}}, kWhite));
  twinkles(f, {{-2.2f, 3.0f}, {-0.6f, 3.5f}, {2.5f, -1.8f}, {-2.4f, -2.2f}}, 0.2f);
  return f;
}

// A jellyfish: its bell is drawn, its tentacles trail and wave.
Figure jellyfish() {
  const Vec2 l{-2.2f, 0.0f}, t{0.0f, 2.4f}, m{0.0f, -0.5f};
  // The upper legs bulge outwards into the dome, while the negative lower pair arches up into it
  // and hollows the underside.
  Figure f = make("jellyfish", Route::Closed, {l, t, mirror(l), m}, {0.22f, 0.22f, -0.18f, -0.18f});
  f.fill = kPink;
  float ph = 0;
  for (float x : {-1.35f, -0.45f, 0.45f, 1.35f}) {
    const float top = -0.25f - 0.2f * (1.0f - std::abs(x) / 1.35f);
    // ph shifts both the drawn wave and its motion, by 0.25 per tentacle, so neighbours differ in
    // shape as well as in timing. The outer two end slightly higher than the inner two.
    f.add(line(wavy({x, top}, {x, -3.5f + std::abs(x) * 0.15f}, 0.15f, 1.5f, ph), 0.13f, kViolet)
              .underneath().moves(Motion::Wave, ph).pivot({x, top}));
    ph += 0.25f;
  }
  f.add(ellipse({-1.1f, 1.45f}, {0.38f, 0.16f}, kWhite, 35));
  dotEye(f, {-0.6f, 0.85f}, 0.17f, 0.35f);
  dotEye(f, {0.6f, 0.85f}, 0.17f, 0.37f);
  smile(f, {0.0f, 0.55f}, 0.3f, 0.15f);
  f.add(circle({-1.15f, 0.5f}, 0.22f, kCoral).later());
  f.add(circle({1.15f, 0.5f}, 0.22f, kCoral).later());
  bubbles(f, {{2.1f, 1.8f}, {2.4f, 2.6f}, {2.0f, 3.3f}});
  return f;
}

// An octopus with three curling tentacles along the bottom of the outline.
Figure octopus() {
  const Vec2 t{0.0f, 2.9f}, r{1.9f, 0.4f}, t1{2.3f, -2.6f}, a1{1.0f, -1.2f}, t2{0.0f, -3.2f};
  // The joints go clockwise from the top of the head down the right side and back up the left, so
  // the bend list is a palindrome: a change to one tentacle needs the same change at the mirrored
  // place.
  Figure f = make("octopus", Route::Closed, {t, r, t1, a1, t2, mirror(a1), mirror(t1), mirror(r)},
                  {0.25f, 0.15f, 0.1f, 0.1f, 0.1f, 0.1f, 0.15f, 0.25f});
  f.fill = kCoral;
  for (Vec2 p : {Vec2{1.75f, -1.6f}, Vec2{1.95f, -2.1f}, Vec2{0.0f, -2.2f}, Vec2{0.0f, -2.7f}}) {
    f.add(circle(p, 0.14f, kPink));
    f.add(circle(mirror(p), 0.14f, kPink));
  }
  f.add(circle({-0.9f, 2.1f}, 0.22f, "#F08BA0"));
  f.add(circle({0.6f, 2.35f}, 0.15f, "#F08BA0"));
  eye(f, {-0.7f, 1.0f}, 0.38f, 0.45f, {0.1f, 0.0f});
  eye(f, {0.7f, 1.0f}, 0.38f, 0.47f, {0.1f, 0.0f});
  smile(f, {0.0f, 0.2f}, 0.4f, 0.22f);
  f.add(circle({-1.2f, 0.35f}, 0.22f, kPink).later());
  f.add(circle({1.2f, 0.35f}, 0.22f, kPink).later());
  bubbles(f, {{2.1f, 2.0f}, {2.45f, 2.75f}, {2.15f, 3.4f}});
  f.motion = Motion::Sway;
  return f;
}

// A ladybug seen from above, with spots and a dark head.
Figure ladybug() {
  const Vec2 t{0.0f, 1.5f}, r{2.2f, -0.5f}, bot{0.0f, -2.6f};
  Figure f = make("ladybug", Route::Closed, {t, r, bot, mirror(r)}, {0.21f, 0.21f, 0.21f, 0.21f});
  f.fill = kTomato;
  for (float s : {-1.0f, 1.0f}) {
    float ph = s < 0 ? 0.0f : 0.5f;
    // Root and tip of the three right-hand legs, with s mirroring them to the left. The root is
    // also the pivot, so a leg swings from the body, and ph grows by 0.15 to spread the steps.
    for (auto [from, to] : {std::pair{Vec2{1.8f, 0.2f}, Vec2{2.7f, 0.55f}},
                            std::pair{Vec2{2.0f, -0.8f}, Vec2{2.85f, -0.95f}},
                            std::pair{Vec2{1.7f, -1.7f}, Vec2{2.5f, -2.25f}}}) {
      const Vec2 a{s * from.x, from.y}, b{s * to.x, to.y};
      f.add(line({a, b}, 0.1f, kInk).underneath().moves(Motion::Sway, ph).pivot(a));
      ph += 0.15f;
    }
    f.add(line({{s * 0.3f, 2.2f}, {s * 0.6f, 2.7f}, {s * 0.95f, 2.95f}}, 0.07f, kInk).shown()
              .moves(Motion::Sway, s < 0 ? 0 : 0.5f).pivot({s * 0.3f, 2.2f}));
    f.add(circle({s * 0.98f, 2.97f}, 0.12f, kInk).shown().moves(Motion::Sway, s < 0 ? 0 : 0.5f)
              .pivot({s * 0.3f, 2.2f}));
  }
  // The head's centre is almost on the outline's top joint and the disc is underneath, so the body
  // hides its lower part and only a dome shows.
  f.add(circle({0.0f, 1.55f}, 0.8f, kInk).shown().underneath());
  eye(f, {-0.32f, 1.85f}, 0.17f, 0.55f);
  eye(f, {0.32f, 1.85f}, 0.17f, 0.57f);
  // Runs between the outline's top and bottom joints, t and bot, so the line between the wing
  // cases must be moved with them.
  f.add(line({{0.0f, 1.5f}, {0.0f, -2.6f}}, 0.09f, kInk));
  for (auto [p, rad] : {std::pair{Vec2{0.95f, 0.25f}, 0.38f}, std::pair{Vec2{1.3f, -1.1f}, 0.32f},
                        std::pair{Vec2{0.6f, -1.95f}, 0.26f}}) {
    f.add(circle(p, rad, kInk));
    f.add(circle(mirror(p), rad, kInk));
  }
  f.add(circle({0.55f, -0.55f}, 0.16f, kInk));
  f.add(circle({-0.55f, -0.55f}, 0.16f, kInk));
  return f;
}

}  // namespace

// Appends in this order and leaves what is already in out. The builders have internal linkage, so
// a new animal appears only once it is pushed here. Do not call this from another source file's
// static initialiser: the colour strings above may not have been constructed yet.
void AddAnimals(std::vector<Figure>& out) {
  out.push_back(fish());
  out.push_back(catFace());
  out.push_back(bird());
  out.push_back(butterfly());
  out.push_back(snail());
  out.push_back(whale());
  out.push_back(turtle());
  out.push_back(owl());
  out.push_back(foxFace());
  out.push_back(bunny());
  out.push_back(mouse());
  out.push_back(frog());
  out.push_back(bee());
  out.push_back(duck());
  out.push_back(penguin());
  out.push_back(crab());
  out.push_back(snake());
  out.push_back(swan());
  out.push_back(dogFace());
  out.push_back(pig());
  out.push_back(bat());
  out.push_back(jellyfish());
  out.push_back(octopus());
  out.push_back(ladybug());
}

}  // namespace ink::levels
