// Everyday things. Two kinds of level live here:
// - outlines: the route is the object's own silhouette, filled when the
//   drawing comes true, with its details (windows, spots, labels) as pale
//   ghosts before;
// - missing pieces: the object stands in full colour before, with one piece
//   gone (a cup's handle, a candle's flame, a boat's sail); the route is
//   that piece.
// Points are kept at least 1.7 apart; bends follow the sign rule of
// figure.h (positive bulges to the left of the leg), so on a clockwise
// outline a positive bend bulges outwards.

#include <cmath>
#include <numbers>

#include "tools/levels/generator/figure.h"

namespace ink::levels {
namespace {

// Shared palette. The figures below reuse these strings for fills, inks and parts, so changing one
// value recolours every figure that names it; shades written out as literals inside a figure do
// not follow.
const char* const kInk = "#2E2A26";
const char* const kCoral = "#E85D75";
const char* const kTomato = "#F26B4F";
const char* const kOrange = "#F5A142";
const char* const kSun = "#FFCF5C";
const char* const kLeaf = "#7CC36F";
const char* const kTeal = "#3FB8AF";
const char* const kSky = "#5DADE2";
const char* const kBlue = "#4F7CD9";
const char* const kViolet = "#9B7BD4";
const char* const kPink = "#F49AC1";
const char* const kBrown = "#A9744F";
const char* const kGrey = "#9AA3AD";
const char* const kWhite = "#FFFFFF";

// Common start for the figures below: it sets id, kind, route, points and bends and leaves the
// rest of Figure at its defaults, which callers then override (fill, ink, inkWidth, motion) before
// adding parts. Bend i belongs to the leg from point i to point i + 1, and on a closed route the
// last leg runs back to the first point. The bend list may be shorter than the number of legs:
// crown passes one bend for seven points.
Figure object(std::string id, Route route, std::vector<Vec2> points, std::vector<float> bends = {}) {
  Figure f;
  f.id = std::move(id);
  f.kind = Kind::Object;
  f.route = route;
  f.points = std::move(points);
  f.bends = std::move(bends);
  return f;
}

// A closed run of points with bends, sampled as a polygon for a part (the
// same arcs the route uses, so a part can follow a bent outline exactly).
std::vector<Vec2> outline(std::vector<Vec2> points, std::vector<float> bends = {}) {
  // A throwaway Figure carries the points into routePolyline, so parts get their curves from the
  // same code as a route. The Closed route makes the sampled path return to its start, and that
  // repeated point is what pop_back removes; the points must therefore not be empty.
  Figure f;
  f.route = Route::Closed;
  f.points = std::move(points);
  f.bends = std::move(bends);
  std::vector<Vec2> poly = routePolyline(f, 0.1f);
  poly.pop_back();  // back at the first point
  return poly;
}

// One bent leg from a to b, both ends included.
std::vector<Vec2> arc(Vec2 a, Vec2 b, float bend) {
  // Unlike outline, nothing is trimmed here: callers use the result directly as a line, or put one
  // more point in front of it to make a fan-shaped polygon, as giftBow and umbrella do.
  Figure f;
  f.route = Route::Open;
  f.points = {a, b};
  f.bends = {bend};
  return routePolyline(f, 0.1f);
}

// Where a path first meets the height y (its x there); the path's last x
// when it never does.
float xAt(const std::vector<Vec2>& path, float y) {
  for (size_t i = 1; i < path.size(); ++i) {
    const Vec2 a = path[i - 1], b = path[i];
    // The product is zero or negative when the two ends lie on opposite sides of y or touch it.
    // Level segments are skipped because the interpolation would divide by zero. Example: from (0,
    // 2) to (4, 0) with y = 1 the product is 1 * -1, and x = 0 + 4 * (1 - 2) / (0 - 2) = 2.
    if ((a.y - y) * (b.y - y) <= 0 && a.y != b.y) return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
  }
  // An empty path gives 0. A height outside the path gives its last x without any signal, so
  // callers should ask only for heights the path really spans.
  return path.empty() ? 0 : path.back().x;
}

// Walks once round c, counter-clockwise from the top, alternating outer and inner radius. With 5
// tips the step is 36 degrees: an outer point at 90, an inner one at 126, the next outer at 162.
// The count of tips * 2 is even, so the alternation also holds where the polygon closes. The tips
// fall on the outer radius as long as outer is larger than inner.
std::vector<Vec2> star(Vec2 c, float outer, float inner, int tips = 5) {
  std::vector<Vec2> out;
  for (int i = 0; i < tips * 2; ++i) {
    const double a = std::numbers::pi / 2 + std::numbers::pi * i / tips;
    const float r = i % 2 == 0 ? outer : inner;
    out.push_back({c.x + r * static_cast<float>(std::cos(a)), c.y + r * static_cast<float>(std::sin(a))});
  }
  return out;
}

// A heart about `size` wide, centred on c.
std::vector<Vec2> heart(Vec2 c, float size) {
  std::vector<Vec2> out;
  // The curve below runs from -16 to 16 in x, 32 units wide, so this scale makes the heart exactly
  // `size` wide. For size 0.8, s is 0.025 and the half width 16 * 0.025 = 0.4.
  const float s = size / 32.0f;
  for (int i = 0; i < 36; ++i) {
    const double t = 2 * std::numbers::pi * i / 36;
    const double x = 16 * std::pow(std::sin(t), 3);
    // At t = 0 this gives 13 - 5 - 2 - 1 = 5, the notch between the lobes; at t = pi it gives -17,
    // the bottom point. The lobes reach about 12, so the curve sits low around its own origin, and
    // the + 2 in the next line lifts it until c is close to the middle of its height.
    const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    out.push_back({c.x + s * static_cast<float>(x), c.y + s * static_cast<float>(y + 2)});
  }
  return out;
}

// A wavy line from a to b, swinging `amplitude` to each side `waves` times.
std::vector<Vec2> wavy(Vec2 a, Vec2 b, float amplitude, float waves) {
  std::vector<Vec2> out;
  const Vec2 d = b - a;
  // The direction of travel turned a quarter to the left, so the first swing goes left of the line
  // for a positive amplitude. The ends a and b must differ, or there is no direction to turn.
  const Vec2 side = Vec2{-d.y, d.x}.normalized();
  for (int i = 0; i <= 24; ++i) {
    const float t = static_cast<float>(i) / 24.0f;
    // The sine is zero at t = 0, and at t = 1 as well when `waves` is a whole or half number: with
    // 1.5 it ends at sin(3 pi). Such a line starts on a and finishes on b; another fraction would
    // leave the end off to one side.
    const float swing = amplitude * std::sin(t * waves * 2 * std::numbers::pi_v<float>);
    out.push_back(a + d * t + side * swing);
  }
  return out;
}

// Missing piece: a teacup on its saucer, the handle to draw.
Figure cupHandle() {
  // Both ends lie on the cup's right wall, which runs from (0.6, -1.45) to (0.95, 1.2): at y = 0.8
  // the wall is at x = 0.90, at y = -1.1 at about 0.65. Move the wall and these points have to
  // follow. The handle goes out and back clockwise, so the positive bends bulge away from the cup.
  Figure f = object("cup_handle", Route::Open, {{0.9f, 0.8f}, {2.3f, -0.2f}, {0.66f, -1.1f}}, {0.25f, 0.25f});
  f.ink = "#2C8C85";
  f.inkWidth = 0.26f;
  f.motion = Motion::None;
  f.add(ellipse({-0.35f, -1.72f}, {2.35f, 0.45f}, "#E4DACB").shown());
  f.add(ellipse({-0.35f, -1.6f}, {2.25f, 0.38f}, kWhite).shown());
  // These points run counter-clockwise (down the left wall, along the base, up the right wall), so
  // the base needs a negative bend to bulge downwards.
  f.add(polygon(outline({{-1.75f, 1.2f}, {-1.4f, -1.45f}, {0.6f, -1.45f}, {0.95f, 1.2f}}, {0, -0.12f, 0, 0}), kTeal)
            .shown());
  f.add(line({{-1.38f, 0.75f}, {-1.16f, -0.95f}}, 0.16f, "#FFFFFF88").shown());
  f.add(polygon(heart({-0.4f, -0.15f}, 0.8f), kWhite).shown());
  f.add(ellipse({-0.4f, 1.2f}, {1.35f, 0.28f}, "#2C8C85").shown());
  f.add(ellipse({-0.4f, 1.2f}, {1.18f, 0.19f}, kBrown).shown());
  for (int i = 0; i < 3; ++i) {
    // The three wisps of steam stand at x = -1.2, -0.4 and 0.4, centred on the cup's middle at
    // -0.4, and get different second arguments to moves: 0, 0.3 and 0.6.
    const float x = -1.2f + 0.8f * static_cast<float>(i);
    f.add(line(wavy({x, 1.75f}, {x, 3.3f}, 0.12f, 1.5f), 0.12f, "#B8BEC6")
              .later()
              .moves(Motion::Drift, 0.3f * static_cast<float>(i)));
  }
  return f;
}

// Missing piece: a candle in its dish, waiting for its flame.
Figure candleFlame() {
  // The points run clockwise, so the three positive bends all push outwards. The large 0.42 is on
  // the leg from right to left at the bottom and gives the flame its round belly, which hangs down
  // over the wick.
  Figure f = object("candle_flame", Route::Closed, {{0, 3.2f}, {0.95f, 1.35f}, {-0.95f, 1.35f}}, {0.12f, 0.42f, 0.12f});
  f.fill = kSun;
  f.ink = kTomato;
  f.motion = Motion::Pulse;
  f.add(ring({0, 1.75f}, 2.1f, 1.9f, "#FFCF5C66").later().moves(Motion::Pulse));
  f.add(ellipse({0, -3.3f}, {1.75f, 0.4f}, kBrown).shown());
  // Rect takes a centre and a full size, so the wax reaches from y = -3.3, the middle of the dish,
  // up to 0.3. The dripping wax and the wick both start from that 0.3; if the candle's height
  // changes, they must move too.
  f.add(rect({0, -1.5f}, {1.5f, 3.6f}, kPink, 0.14f).shown());
  f.add(rect({-0.45f, -1.5f}, {0.22f, 3.2f}, "#FFFFFF66", 0.1f).shown());
  f.add(polygon({{-0.75f, 0.3f}, {0.75f, 0.3f}, {0.75f, -0.35f}, {0.55f, -0.7f}, {0.35f, -0.3f}, {-0.2f, -0.35f},
                 {-0.45f, -0.95f}, {-0.75f, -0.4f}},
                "#F8BDD8")
            .shown());
  f.add(line({{0, 0.3f}, {0, 0.9f}}, 0.1f, kInk).shown());
  f.add(ellipse({0, 1.3f}, {0.42f, 0.62f}, kOrange).later());
  f.add(ellipse({0, 1.1f}, {0.2f, 0.32f}, kWhite).later());
  return f;
}

// Missing piece: an alarm clock without hands; draw them at ten past ten,
// from the hour hand's tip through the centre to the minute hand's tip.
Figure alarmClock() {
  // The whole clock is placed relative to c, so moving it means changing this one value.
  const Vec2 c{0, -0.45f};
  // The hour hand's tip is 150 degrees round from the right, the direction of the ten, and about
  // 1.76 long; the minute hand's is at 30 degrees, the direction of the two, and 2.0 long. Both
  // stay inside the white face of radius 2.18.
  Figure f = object("alarm_clock", Route::Open, {c + Vec2{-1.52f, 0.88f}, c, c + Vec2{1.73f, 1.0f}});
  f.inkWidth = 0.2f;
  f.motion = Motion::None;
  // Feet, handle and bells are added before the body so that it covers their inner ends. A foot
  // starts about 2.3 from c, inside the body's radius of 2.5, and the bells reach in to about
  // 2.28, so no gap opens at the edge. The bells' pivots also lie within the body, about 2.24 from
  // c.
  f.add(line({c + Vec2{-1.3f, -1.9f}, c + Vec2{-1.8f, -2.75f}}, 0.2f, kInk).shown());
  f.add(line({c + Vec2{1.3f, -1.9f}, c + Vec2{1.8f, -2.75f}}, 0.2f, kInk).shown());
  f.add(line({c + Vec2{-1.55f, 2.65f}, c + Vec2{1.55f, 2.65f}}, 0.12f, kInk).shown());
  f.add(circle(c + Vec2{-1.55f, 2.55f}, 0.7f, kTomato)
            .shown()
            .moves(Motion::Wave)
            .pivot(c + Vec2{-1.0f, 2.0f}));
  f.add(circle(c + Vec2{1.55f, 2.55f}, 0.7f, kTomato)
            .shown()
            .moves(Motion::Wave, 0.5f)
            .pivot(c + Vec2{1.0f, 2.0f}));
  f.add(circle(c + Vec2{0, 3.15f}, 0.22f, kInk).shown());
  f.add(circle(c, 2.5f, kTomato).shown());
  f.add(circle(c, 2.18f, kWhite).shown());
  for (int h = 0; h < 12; ++h) {
    // Hours count clockwise from the top: h = 0 is 90 degrees, h = 3 is 0 degrees (to the right),
    // h = 6 is -90. Since pi comes first in the product, the division by 12 is done in double and
    // loses nothing.
    const double a = std::numbers::pi / 2 - 2 * std::numbers::pi * h / 12;
    const Vec2 dir{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    // Hours 12, 3, 6 and 9 get a bar, the other eight a dot.
    if (h % 3 == 0)
      f.add(line({c + dir * 1.72f, c + dir * 2.0f}, 0.14f, "#5B5550").shown());
    else
      f.add(circle(c + dir * 1.88f, 0.08f, kGrey).shown());
  }
  // The pivot has to be c, the end of this line, so that it turns about the clock's centre.
  f.add(line({c, c + Vec2{0, 1.95f}}, 0.06f, kCoral).later().moves(Motion::Spin).pivot(c));
  // Marked above so that the hub covers the corner where the two drawn hands meet at c.
  f.add(circle(c, 0.2f, kInk).shown().above());
  return f;
}

// Missing piece: a sailing boat with its jib up and the mainsail to draw.
Figure sailboat() {
  // The sail's straight edge stands at x = 0.18, just clear of the mast at x = 0. Its points run
  // clockwise, and the one positive bend makes the long sloping edge belly outwards.
  Figure f = object("sailboat", Route::Closed, {{0.18f, 3.15f}, {2.35f, -0.6f}, {0.18f, -0.6f}}, {0.12f, 0, 0});
  f.fill = kWhite;
  f.motion = Motion::None;
  f.add(line({{0, -1.3f}, {0, 3.35f}}, 0.14f, kBrown).shown());
  f.add(polygon({{0, 3.35f}, {-0.75f, 3.1f}, {0, 2.85f}}, kCoral).later().moves(Motion::Wave).pivot({0, 3.1f}));
  f.add(polygon(outline({{-0.18f, 2.6f}, {-0.18f, -0.6f}, {-2.0f, -0.6f}}, {0, 0, 0.1f}), kCoral).shown());
  f.add(polygon({{-2.55f, -1.2f}, {2.55f, -1.2f}, {1.75f, -2.4f}, {-1.75f, -2.4f}}, kBrown).shown());
  f.add(line({{-2.25f, -1.5f}, {2.25f, -1.5f}}, 0.12f, kWhite).shown());
  // The sea is one polygon: 25 points of wavy surface from left to right, then the bottom right
  // and bottom left corners. That order matters, since swapping the two corners would make the
  // outline cross itself.
  std::vector<Vec2> sea;
  for (int i = 0; i <= 24; ++i) {
    const float x = -2.9f + 5.8f * static_cast<float>(i) / 24.0f;
    sea.push_back({x, -2.15f + 0.12f * static_cast<float>(std::sin(x * 3.0f))});
  }
  sea.push_back({2.9f, -3.7f});
  sea.push_back({-2.9f, -3.7f});
  // Added after the hull so that the water hides its bottom. The surface stays between y = -2.27
  // and -2.03, while the hull goes down to -2.4.
  f.add(polygon(sea, kSky).shown().moves(Motion::Bob));
  f.add(line(wavy({-2.2f, -2.9f}, {-0.6f, -2.9f}, 0.07f, 1.5f), 0.07f, kWhite).shown().moves(Motion::Drift));
  f.add(line(wavy({0.6f, -3.3f}, {2.2f, -3.3f}, 0.07f, 1.5f), 0.07f, kWhite).shown().moves(Motion::Drift, 0.5f));
  return f;
}

// Missing piece: two scoops waiting for their cone; draw the cone's V.
Figure iceCreamCone() {
  const Vec2 a{-1.45f, -0.25f}, b{1.45f, -0.25f}, tip{0, -3.3f};
  Figure f = object("ice_cream_cone", Route::Open, {a, tip, b});
  f.ink = kBrown;
  f.inkWidth = 0.15f;
  // The route is an open V with no edge across the top, so the wafer is a polygon of its own on
  // the same three points.
  f.add(polygon({a, b, tip}, "#F7C98B").later());
  for (float s : {0.25f, 0.5f, 0.75f}) {
    // The waffle lines run parallel to the cone's sides and end exactly on them. For s = 0.25, top
    // is (-0.725, -0.25); the first line goes to (0.3625, -2.5375), parallel to the left side, and
    // the second to (-1.0875, -1.0125), parallel to the right side.
    const Vec2 top = a + (b - a) * s;
    f.add(line({top, b + (tip - b) * (1 - s)}, 0.07f, "#D99A5B").later());
    f.add(line({top, a + (tip - a) * s}, 0.07f, "#D99A5B").later());
  }
  // The scoops are added from the back forwards: the green one first, so the pink one overlaps its
  // lower edge, then the pink rim and drips, which hang over the cone's top at y = -0.25.
  f.add(circle({0, 2.45f}, 1.05f, kLeaf).shown());
  f.add(line({{0.15f, 3.5f}, {0.45f, 3.85f}}, 0.06f, kBrown).shown());
  f.add(circle({0.15f, 3.52f}, 0.28f, kCoral).shown());
  f.add(circle({0, 1.15f}, 1.45f, kPink).shown());
  f.add(ellipse({0, 0.05f}, {1.5f, 0.35f}, kPink).shown());
  f.add(circle({-0.85f, -0.3f}, 0.2f, kPink).shown());
  f.add(circle({0.45f, -0.35f}, 0.25f, kPink).shown());
  f.add(ellipse({-0.55f, 1.75f}, {0.28f, 0.16f}, "#FFFFFF99", 30).shown());
  const Vec2 sprinkles[] = {{-0.6f, 0.9f}, {0.3f, 1.5f}, {0.8f, 0.6f}, {-0.1f, 0.3f}, {0.9f, 1.7f}, {-0.9f, 0.2f}};
  const char* const colours[] = {kSun, kSky, kWhite, kViolet, kSun, kSky};
  // The count of 6 must match both arrays above, which are read in step. Sprinkles with an even
  // index tilt up to the right, those with an odd index tilt down.
  for (int i = 0; i < 6; ++i) {
    const Vec2 p = sprinkles[i];
    f.add(line({p, p + Vec2{0.16f, 0.1f * static_cast<float>(i % 2 == 0 ? 1 : -1)}}, 0.07f, colours[i]).shown());
  }
  return f;
}

// Outline: a diamond kite with its tail of bows.
Figure flyingKite() {
  const Vec2 t{0, 3.2f}, r{1.8f, 1.2f}, b{0, -1.7f}, l{-1.8f, 1.2f}, x{0, 1.2f};
  Figure f = object("flying_kite", Route::Closed, {t, r, b, l});
  f.fill = kCoral;
  f.motion = Motion::Sway;
  // The string starts inside the kite and is put underneath, so its upper end is hidden by the
  // filled shape.
  f.add(line({{0.3f, -0.2f}, {-1.2f, -2.3f}, {-2.8f, -3.8f}}, 0.04f, kGrey).underneath());
  // Two opposite quarters, upper left and lower right, are covered in yellow; the other two show
  // the route's coral fill. Both meet at x, where the spars added below cross.
  f.add(polygon({t, x, l}, kSun));
  f.add(polygon({b, x, r}, kSun));
  f.add(line({t, b}, 0.08f, kBrown));
  f.add(line({l, r}, 0.08f, kBrown));
  const std::vector<Vec2> tail = wavy(b, {0.55f, -3.75f}, 0.22f, 1.5f);
  f.add(line(tail, 0.06f, kInk).moves(Motion::Sway).pivot(b));
  const char* const bows[] = {kSky, kSun, kTeal};
  for (int i = 0; i < 3; ++i) {
    // The wavy tail has 25 points, and the bows sit on numbers 6, 13 and 20. Fewer samples in
    // wavy, or a fourth bow (index 27), would read past its end.
    const Vec2 p = tail[static_cast<size_t>(6 + 7 * i)];
    for (float side : {-1.0f, 1.0f})
      f.add(polygon({p, p + Vec2{0.3f * side, 0.17f}, p + Vec2{0.3f * side, -0.17f}}, bows[i])
                .moves(Motion::Sway)
                .pivot(b));
  }
  return f;
}

// Missing piece: a present without its bow. The bow's two loops cross at
// the knot.
Figure giftBow() {
  const Vec2 lt{-1.95f, 2.6f}, lb{-1.95f, 0.6f}, rt{1.95f, 2.6f}, rb{1.95f, 0.6f}, knot{0, 1.6f};
  // The legs from lb to rt and from rb to lt are straight and have their midpoints at (0, 1.6),
  // which is the knot. Both outer legs run downwards, so the left one needs a negative bend and
  // the right one a positive bend to bulge away from the knot.
  Figure f = object("gift_bow", Route::Closed, {lt, lb, rt, rb}, {-0.35f, 0, 0.35f, 0});
  f.ink = kCoral;
  f.inkWidth = 0.2f;
  // The arcs repeat the route's end points and bends, and the knot in front closes each into a
  // loop of its own. If a bend changes in the route it must change here as well, or the pink no
  // longer meets the drawn line.
  std::vector<Vec2> left = arc(lt, lb, -0.35f);
  left.insert(left.begin(), knot);
  std::vector<Vec2> right = arc(rt, rb, 0.35f);
  right.insert(right.begin(), knot);
  f.add(polygon(left, kPink).later());
  f.add(polygon(right, kPink).later());
  f.add(polygon({{-0.3f, 1.5f}, {0.05f, 1.4f}, {-0.75f, -0.15f}, {-1.2f, 0.05f}}, kCoral).shown());
  f.add(polygon({{0.3f, 1.5f}, {-0.05f, 1.4f}, {0.75f, -0.15f}, {1.2f, 0.05f}}, kCoral).shown());
  f.add(rect({0, -1.85f}, {4.0f, 2.7f}, kSky, 0.1f).shown());
  f.add(rect({0, -1.85f}, {0.7f, 2.7f}, kCoral, 0).shown());
  f.add(rect({0, -0.35f}, {4.4f, 0.75f}, kBlue, 0.1f).shown());
  f.add(rect({0, -0.35f}, {0.7f, 0.75f}, kCoral, 0).shown());
  // Marked above because the route crosses itself at this point and the knot should cover the
  // crossing.
  f.add(circle(knot, 0.34f, kCoral).shown().above());
  f.add(polygon(star({-2.3f, -0.1f}, 0.28f, 0.11f, 4), kSun).later().moves(Motion::Twinkle));
  f.add(polygon(star({2.4f, 3.3f}, 0.3f, 0.12f, 4), kSun).later().moves(Motion::Twinkle, 0.5f));
  return f;
}

// Missing piece: a sand timer's frame with its sand; the glass is the
// route, two triangles crossing at the waist.
Figure sandTimer() {
  const Vec2 tl{-1.45f, 2.95f}, tr{1.45f, 2.95f}, bl{-1.45f, -2.95f}, br{1.45f, -2.95f};
  // Going from top right to bottom left and from bottom right to top left makes the two sides
  // cross at (0, 0). The tinted halves below use that crossing as their shared corner.
  Figure f = object("sand_timer", Route::Closed, {tl, tr, bl, br});
  f.motion = Motion::None;
  f.add(polygon({tl, tr, {0, 0}}, "#5DADE240").later());
  f.add(polygon({bl, br, {0, 0}}, "#5DADE240").later());
  f.add(line({{-1.9f, 3.1f}, {-1.9f, -3.1f}}, 0.14f, kBrown).shown());
  f.add(line({{1.9f, 3.1f}, {1.9f, -3.1f}}, 0.14f, kBrown).shown());
  // The sand has to fit the glass: at y = 1.65 the glass is 1.45 * 1.65 / 2.95 = 0.81 wide to each
  // side, and the sand takes 0.8.
  f.add(polygon({{-0.8f, 1.65f}, {0.8f, 1.65f}, {0.05f, 0.08f}, {-0.05f, 0.08f}}, kSun).shown());
  f.add(polygon({{-1.3f, -2.8f}, {1.3f, -2.8f}, {0.2f, -1.95f}, {-0.2f, -1.95f}}, kSun).shown());
  // The falling stream joins the narrow end of the upper sand at y = 0.08 to the top of the lower
  // heap at -1.95, running slightly into it.
  f.add(line({{0, 0.08f}, {0, -2.0f}}, 0.07f, kSun).later().moves(Motion::Pulse));
  // The end plates come last and cover the ends of the posts: the posts stop at 3.1 and the plates
  // begin at 3.075.
  f.add(rect({0, 3.3f}, {4.3f, 0.45f}, kBrown, 0.12f).shown());
  f.add(rect({0, -3.3f}, {4.3f, 0.45f}, kBrown, 0.12f).shown());
  return f;
}

// Outline: an open umbrella, the scalloped rim between the rib tips.
Figure umbrella() {
  const Vec2 l{-2.55f, 0.4f}, t{0, 2.9f}, r{2.55f, 0.4f}, ri{0.85f, 0.4f}, li{-0.85f, 0.4f};
  // The canopy runs clockwise, so 0.2 bulges it outwards. The rim is drawn from right to left,
  // where the negative bends arch the three scallops upwards.
  Figure f = object("umbrella", Route::Closed, {l, t, r, ri, li}, {0.2f, 0.2f, -0.2f, -0.2f, -0.2f});
  f.fill = kCoral;
  f.motion = Motion::Sway;
  f.add(line({{0, 2.8f},
              {0, -2.55f},
              {-0.05f, -2.85f},
              {-0.25f, -3.05f},
              {-0.5f, -3.1f},
              {-0.75f, -3.0f},
              {-0.88f, -2.8f},
              {-0.9f, -2.6f}},
             0.14f, kBrown)
            .underneath());
  // Repeats the middle rim leg with its bend and adds the top point, which gives a yellow centre
  // panel whose lower edge follows the scallop.
  std::vector<Vec2> panel = arc(ri, li, -0.2f);
  panel.insert(panel.begin(), t);
  f.add(polygon(panel, kSun));
  f.add(circle({0, 3.05f}, 0.13f, kInk));
  const Vec2 drops[] = {{-2.3f, 3.3f}, {1.6f, 3.55f}, {2.5f, 2.4f}, {-1.5f, 3.7f}};
  for (int i = 0; i < 4; ++i)
    f.add(ellipse(drops[i], {0.09f, 0.15f}, kSky).later().moves(Motion::Bob, 0.25f * static_cast<float>(i)));
  return f;
}

// Outline: an envelope seen from the back, the route running down into the
// flap's point and up again.
Figure envelope() {
  const Vec2 tl{-2.3f, 1.6f}, v{0, -0.3f}, tr{2.3f, 1.6f}, br{2.3f, -1.9f}, bl{-2.3f, -1.9f};
  Figure f = object("envelope", Route::Closed, {tl, v, tr, br, bl});
  f.fill = kWhite;
  // The route dips to v, which leaves the flap's triangle outside the filled shape. This polygon
  // fills it, and the line below supplies the top edge that the route does not draw.
  f.add(polygon({tl, tr, v}, kPink));
  f.add(line({tl, tr}, 0.1f, kInk).later());
  f.add(line({bl, {-0.55f, -0.35f}}, 0.07f, "#DDD5C8"));
  f.add(line({br, {0.55f, -0.35f}}, 0.07f, "#DDD5C8"));
  f.add(polygon(heart(v, 0.9f), kCoral).later().above().moves(Motion::Pulse));
  return f;
}

// Outline: a light bulb's glass; the screw base below is a ghost.
Figure lightBulb() {
  const Vec2 bl{-0.85f, -1.0f}, br{0.85f, -1.0f}, r{1.95f, 1.2f}, t{0, 3.2f}, l{-1.95f, 1.2f};
  // This outline runs counter-clockwise, so here the negative bends are the ones that bulge
  // outwards. The first leg, where the glass meets the base, stays straight.
  Figure f = object("light_bulb", Route::Closed, {bl, br, r, t, l}, {0, -0.12f, -0.21f, -0.21f, -0.12f});
  f.fill = kSun;
  // The base is stacked without gaps: the bands meet at about y = -1.6 and -2.1, and the dark
  // contact begins at -2.6, where the last band ends. Changing one height means shifting the parts
  // below it.
  f.add(rect({0, -1.32f}, {1.75f, 0.55f}, kGrey, 0.1f));
  f.add(rect({0, -1.85f}, {1.6f, 0.5f}, "#7D868F", 0.1f));
  f.add(rect({0, -2.35f}, {1.45f, 0.5f}, kGrey, 0.1f));
  f.add(polygon({{-0.5f, -2.6f}, {0.5f, -2.6f}, {0.25f, -2.95f}, {-0.25f, -2.95f}}, kInk));
  f.add(line(arc({-1.45f, 0.9f}, {-0.5f, 2.55f}, -0.15f), 0.15f, "#FFFFFFAA"));
  f.add(line({{-0.45f, -0.95f}, {-0.45f, 0.6f}, {-0.22f, 0.95f}, {0, 0.6f}, {0.22f, 0.95f}, {0.45f, 0.6f}, {0.45f, -0.95f}},
             0.08f, kOrange)
            .later());
  for (int i = 0; i < 7; ++i) {
    // Seven rays at 0, 30, ... 180 degrees fan over the upper half of the glass, both ends
    // included, hence the division by 6 and not 7. They start 2.3 from (0, 1.2), clear of the
    // glass, whose top is 2.0 away.
    const double a = std::numbers::pi * i / 6;
    const Vec2 dir{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    f.add(line({Vec2{0, 1.2f} + dir * 2.3f, Vec2{0, 1.2f} + dir * 2.58f}, 0.12f, kOrange)
              .later()
              .moves(Motion::Twinkle, static_cast<float>(i % 2) * 0.5f));
  }
  return f;
}

// Outline: a bell with its loop and clapper.
Figure bell() {
  const Vec2 t{0, 3.0f}, rs{1.35f, 1.5f}, rl{2.4f, -1.4f}, ll{-2.4f, -1.4f}, ls{-1.35f, 1.5f};
  Figure f = object("bell", Route::Closed, {t, rs, rl, ll, ls}, {0.28f, -0.12f, 0.06f, -0.12f, 0.28f});
  f.fill = kSun;
  f.motion = Motion::Sway;
  f.add(ring({0, 3.3f}, 0.42f, 0.25f, kOrange).underneath());
  f.add(circle({0, -1.85f}, 0.45f, kOrange).underneath());
  // The same leg and bend as the route's right side. The band's corners are looked up on this
  // curve, so the band meets the bent wall, and the left corners are the right ones negated
  // because the bell is symmetrical about x = 0. Both heights must lie between the leg's ends, 1.5
  // and -1.4, for xAt to find them.
  const std::vector<Vec2> side = arc(rs, rl, -0.12f);
  const float top = xAt(side, -0.75f), bottom = xAt(side, -1.15f);
  f.add(polygon({{-bottom, -1.15f}, {bottom, -1.15f}, {top, -0.75f}, {-top, -0.75f}}, kOrange));
  f.add(line({{-0.8f, 2.1f}, {-1.15f, 0.9f}, {-1.5f, -0.5f}}, 0.16f, "#FFFFFF99"));
  f.add(line(arc({-2.6f, 1.0f}, {-2.6f, -0.2f}, 0.2f), 0.1f, kOrange).later().moves(Motion::Twinkle));
  f.add(line(arc({2.6f, -0.2f}, {2.6f, 1.0f}, 0.2f), 0.1f, kOrange).later().moves(Motion::Twinkle, 0.5f));
  return f;
}

// Outline: a cut gem, table on top, point at the bottom.
Figure gem() {
  const Vec2 tl{-1.1f, 1.8f}, tr{1.1f, 1.8f}, r{2.4f, 0.5f}, b{0, -2.9f}, l{-2.4f, 0.5f};
  Figure f = object("gem", Route::Closed, {tl, tr, r, b, l});
  f.fill = kSky;
  // The paler upper part and the darker lower right part go in before the facet lines, which would
  // otherwise be covered. The facets share the height 0.5 of the corners l and r; those below it
  // run to the point b.
  f.add(polygon({tl, tr, r, l}, "#8FC8EE"));
  f.add(polygon({{0, 0.5f}, r, b}, "#4A97CC"));
  const char* const facet = "#FFFFFFAA";
  f.add(line({l, r}, 0.07f, facet));
  f.add(line({tl, {-1.25f, 0.5f}}, 0.07f, facet));
  f.add(line({tl, {0, 0.5f}, tr}, 0.07f, facet));
  f.add(line({tr, {1.25f, 0.5f}}, 0.07f, facet));
  f.add(line({{-1.25f, 0.5f}, b}, 0.07f, facet));
  f.add(line({{0, 0.5f}, b}, 0.07f, facet));
  f.add(line({{1.25f, 0.5f}, b}, 0.07f, facet));
  f.add(polygon(star({2.0f, 2.7f}, 0.35f, 0.12f, 4), kSun).later().moves(Motion::Twinkle));
  f.add(polygon(star({-1.9f, -1.4f}, 0.28f, 0.1f, 4), kSun).later().moves(Motion::Twinkle, 0.5f));
  return f;
}

// Outline: a party balloon on its string.
Figure balloon() {
  const Vec2 t{0, 3.25f}, r{1.8f, 1.9f}, br{1.05f, -0.3f}, bl{-1.05f, -0.3f}, l{-1.8f, 1.9f};
  Figure f = object("balloon", Route::Closed, {t, r, br, bl, l}, {0.19f, 0.17f, 0.19f, 0.17f, 0.19f});
  f.fill = kCoral;
  // The string begins at y = -1.0, inside the knot, which is added after it and hides its end. The
  // knot's own tip is tucked under the balloon in turn.
  f.add(line(wavy({0, -1.0f}, {0.1f, -3.8f}, 0.15f, 1.5f), 0.05f, kInk).underneath());
  f.add(polygon({{0, -0.62f}, {-0.28f, -1.05f}, {0.28f, -1.05f}}, "#C94A61").underneath());
  f.add(ellipse({-0.9f, 2.1f}, {0.24f, 0.55f}, "#FFFFFF99", -25));
  return f;
}

// Outline: an awareness ribbon, the loop on top and the two tails crossing.
Figure ribbon() {
  // The stroke goes from the lower left tail up to the right of the loop, over the top and down to
  // the lower right tail, so the tails cross at x = 0, near y = -0.77. The loop is drawn
  // counter-clockwise, hence the negative bends that round it outwards.
  Figure f = object("ribbon", Route::Open,
                    {{-1.6f, -3.1f}, {1.15f, 0.9f}, {0, 3.0f}, {-1.15f, 0.9f}, {1.6f, -3.1f}},
                    {0, -0.3f, -0.3f, 0});
  f.ink = kCoral;
  f.inkWidth = 0.34f;
  f.motion = Motion::Sway;
  f.add(line(arc({0.72f, 1.0f}, {0, 2.45f}, -0.3f), 0.08f, "#FFFFFF88").later());
  f.add(polygon(heart({-2.0f, 2.5f}, 0.6f), kPink).later().moves(Motion::Bob));
  f.add(polygon(heart({2.05f, 1.7f}, 0.5f), kPink).later().moves(Motion::Bob, 0.5f));
  return f;
}

// Outline: a tent with its door open; the route dips up and down round the
// doorway.
Figure tent() {
  const Vec2 lb{-2.55f, -2.0f}, apex{0, 2.4f}, rb{2.55f, -2.0f}, dr{0.85f, -2.0f}, dt{0, 0.0f}, dl{-0.85f, -2.0f};
  Figure f = object("tent", Route::Closed, {lb, apex, rb, dr, dt, dl});
  f.fill = kOrange;
  f.motion = Motion::None;
  f.add(line({{-2.78f, -2.08f}, {2.78f, -2.08f}}, 0.18f, kLeaf).underneath());
  f.add(line({apex, {0, 3.35f}}, 0.08f, kInk).underneath());
  // Shades the right half, following the route round the doorway. The doorway itself lies outside
  // the route, so the next polygon has to colour it.
  f.add(polygon({apex, rb, dr, dt}, "#E38B2F"));
  f.add(polygon({dl, dt, dr}, "#7A5238"));
  f.add(polygon({{0, 3.35f}, {0.85f, 3.1f}, {0, 2.85f}}, kCoral).later().moves(Motion::Wave).pivot({0, 3.1f}));
  const Vec2 stars[] = {{-2.1f, 3.1f}, {1.9f, 2.4f}, {-1.5f, 1.8f}, {2.4f, 0.8f}};
  for (int i = 0; i < 4; ++i)
    f.add(polygon(star(stars[i], 0.22f, 0.09f), kSun).later().moves(Motion::Twinkle, 0.25f * static_cast<float>(i)));
  return f;
}

// Missing piece: a flagpole; the waving flag is the route.
Figure flag() {
  // The lower edge is drawn from right to left, which flips the side a bend points to. The same
  // pair 0.12, -0.12 therefore bends both edges up in the left half and down in the right half,
  // and the cloth keeps an even height along the wave.
  Figure f = object("flag", Route::Closed,
                    {{-1.45f, 3.0f}, {0.5f, 2.55f}, {2.45f, 3.0f}, {2.45f, 0.55f}, {0.5f, 0.1f}, {-1.45f, 0.55f}},
                    {0.12f, -0.12f, 0, 0.12f, -0.12f, 0});
  f.fill = kCoral;
  f.motion = Motion::None;
  f.add(line({{-1.6f, 3.3f}, {-1.6f, -3.5f}}, 0.16f, kGrey).shown());
  f.add(circle({-1.6f, 3.45f}, 0.2f, kSun).shown());
  f.add(rect({-1.6f, -3.6f}, {1.1f, 0.3f}, kGrey, 0.08f).shown());
  f.add(polygon(star({0.5f, 1.55f}, 0.62f, 0.25f), kSun).later().moves(Motion::Twinkle));
  return f;
}

// Outline: an open book, pages curving into the spine.
Figure openBook() {
  const Vec2 lb{-2.5f, -1.6f}, lt{-2.5f, 1.7f}, st{0, 1.35f}, rt{2.5f, 1.7f}, rb{2.5f, -1.6f}, sb{0, -1.95f};
  Figure f = object("open_book", Route::Closed, {lb, lt, st, rt, rb, sb}, {0, 0.1f, 0.1f, 0, 0.08f, 0.08f});
  f.fill = kWhite;
  // The cover uses the bends of the pages on wider, lower points, so its curves run along with
  // theirs and it shows at the sides and below. The two bend lists should be changed together.
  f.add(polygon(outline({{-2.72f, -1.85f}, {-2.72f, 1.45f}, {0, 1.1f}, {2.72f, 1.45f}, {2.72f, -1.85f}, {0, -2.25f}},
                        {0, 0.1f, 0.1f, 0, 0.08f, 0.08f}),
                kTeal)
            .underneath());
  f.add(line({st, sb}, 0.07f, "#D9D2C5"));
  for (int i = 0; i < 5; ++i) {
    const float y = 0.9f - 0.45f * static_cast<float>(i);
    f.add(line({{-2.1f, y}, {-0.45f, y - 0.05f}}, 0.07f, "#CFC8BB"));
    f.add(line({{0.45f, y - 0.05f}, {2.1f, y}}, 0.07f, "#CFC8BB"));
  }
  // The bookmark starts at y = -1.9, just behind the pages' lower edge at the spine, and its pivot
  // is there too, so it swings from the hidden end.
  f.add(polygon({{0.35f, -1.9f}, {0.7f, -1.88f}, {0.7f, -3.0f}, {0.52f, -2.8f}, {0.35f, -3.0f}}, kCoral)
            .later()
            .underneath()
            .moves(Motion::Sway)
            .pivot({0.52f, -1.9f}));
  return f;
}

// Outline: a king's crown with three spikes.
Figure crown() {
  const Vec2 bl{-2.1f, -1.3f}, br{2.1f, -1.3f}, rt{2.4f, 1.7f}, rv{1.15f, 0.1f}, mt{0, 2.3f}, lv{-1.15f, 0.1f},
      lt{-2.4f, 1.7f};
  // The single bend belongs to the first leg, bl to br. It is drawn from left to right, so the
  // negative value makes the base sag slightly.
  Figure f = object("crown", Route::Closed, {bl, br, rt, rv, mt, lv, lt}, {-0.05f});
  f.fill = kSun;
  // The band's upper corners lie on the crown's slanting sides: at y = -0.45 the side is at 2.1 +
  // 0.3 * 0.85 / 3.0 = 2.185. Moving the base or the outer spikes means working them out again.
  f.add(polygon({bl, br, {2.19f, -0.45f}, {-2.19f, -0.45f}}, kOrange));
  f.add(circle({0, -0.88f}, 0.28f, kCoral));
  f.add(circle({-1.3f, -0.88f}, 0.22f, kTeal));
  f.add(circle({1.3f, -0.88f}, 0.22f, kTeal));
  f.add(polygon({{0, 1.3f}, {0.3f, 0.9f}, {0, 0.5f}, {-0.3f, 0.9f}}, kSky));
  for (Vec2 tip : {lt, mt, rt}) f.add(circle(tip, 0.22f, kCoral));
  return f;
}

// Outline: a two-tier fir tree on its trunk, decorated when done.
Figure christmasTree() {
  const Vec2 t{0, 3.3f}, r1o{2.0f, 1.2f}, r1i{0.85f, -0.1f}, r2o{2.5f, -2.2f}, l2o{-2.5f, -2.2f},
      l1i{-0.85f, -0.1f}, l1o{-2.0f, 1.2f};
  Figure f = object("christmas_tree", Route::Closed, {t, r1o, r1i, r2o, l2o, l1i, l1o},
                    {-0.05f, 0.03f, -0.05f, 0.02f, -0.05f, 0.03f, -0.05f});
  f.fill = kLeaf;
  f.motion = Motion::Sway;
  f.add(rect({0, -2.85f}, {1.0f, 1.3f}, kBrown, 0.06f).shown().underneath());
  // The darker right half repeats the route's first three legs with their bends. The list stops
  // there, and the remaining legs lead along the base to the middle and back up to the tip.
  f.add(polygon(outline({t, r1o, r1i, r2o, {0, -2.2f}}, {-0.05f, 0.03f, -0.05f}), "#5FAE55"));
  const Vec2 baubles[] = {{-0.9f, 1.4f}, {0.7f, 0.6f}, {-1.25f, -1.3f}, {0.95f, -1.5f}, {0, -0.55f}, {0.15f, 2.2f}};
  const char* const colours[] = {kCoral, kSun, kSky, kCoral, kViolet, kSky};
  for (int i = 0; i < 6; ++i)
    f.add(circle(baubles[i], 0.2f, colours[i]).later().moves(Motion::Twinkle, 0.17f * static_cast<float>(i)));
  // Marked above because the star sits on the treetop, where the route's own line passes.
  f.add(polygon(star(t + Vec2{0, 0.05f}, 0.46f, 0.19f), kSun).later().above().moves(Motion::Twinkle));
  return f;
}

// Outline: a toadstool, cap and stem in one stroke.
Figure mushroom() {
  const Vec2 cl{-2.55f, 0.3f}, ct{0, 3.0f}, cr{2.55f, 0.3f}, sr{0.85f, 0.3f}, sbr{1.0f, -2.9f}, sbl{-1.0f, -2.9f},
      sl{-0.85f, 0.3f};
  Figure f = object("mushroom", Route::Closed, {cl, ct, cr, sr, sbr, sbl, sl},
                    {0.26f, 0.26f, -0.1f, 0.06f, 0.1f, 0.06f, -0.1f});
  f.fill = "#FFF3DE";
  f.add(polygon({{-2.0f, -2.95f}, {-1.8f, -2.5f}, {-1.6f, -2.9f}, {-1.4f, -2.4f}, {-1.2f, -2.95f}}, kLeaf)
            .underneath());
  f.add(polygon({{1.2f, -2.95f}, {1.45f, -2.45f}, {1.65f, -2.9f}, {1.85f, -2.55f}, {2.05f, -2.95f}}, kLeaf)
            .underneath());
  // The route's fill is the stem's colour, so the cap is laid over it as a separate polygon. Its
  // first three legs and the last one copy the route's bends; the leg from sr to sl closes the cap
  // across the top of the stem.
  f.add(polygon(outline({cl, ct, cr, sr, sl}, {0.26f, 0.26f, -0.1f, -0.1f, -0.1f}), kTomato));
  f.add(circle({-1.2f, 1.55f}, 0.38f, kWhite));
  f.add(circle({0.45f, 2.25f}, 0.32f, kWhite));
  f.add(circle({1.55f, 1.15f}, 0.28f, kWhite));
  f.add(circle({-0.2f, 1.0f}, 0.2f, kWhite));
  f.add(ellipse({-0.35f, -1.0f}, {0.1f, 0.16f}, kInk).later().moves(Motion::Blink));
  f.add(ellipse({0.35f, -1.0f}, {0.1f, 0.16f}, kInk).later().moves(Motion::Blink));
  f.add(circle({-0.6f, -1.35f}, 0.14f, kPink).later());
  f.add(circle({0.6f, -1.35f}, 0.14f, kPink).later());
  // Drawn from left to right, so the negative bend curves downwards and makes a smile.
  f.add(line(arc({-0.2f, -1.4f}, {0.2f, -1.4f}, -0.3f), 0.06f, kInk).later());
  return f;
}

// Outline: a little hatchback, wheels peeking out below.
Figure car() {
  Figure f = object("car", Route::Closed,
                    {{-2.5f, -1.2f}, {2.55f, -1.2f}, {2.55f, 0.5f}, {0.85f, 0.95f}, {0.1f, 2.6f}, {-1.7f, 2.6f},
                     {-2.5f, 0.95f}},
                    {0, 0, -0.05f, -0.06f, -0.06f, -0.05f, 0});
  f.fill = kTomato;
  f.add(line({{-2.82f, -2.12f}, {2.82f, -2.12f}}, 0.08f, kGrey).underneath());
  // The wheels go underneath so that the body hides their tops: they reach up to y = -0.63, past
  // the car's lower edge at -1.2. At the bottom they end at -2.07, resting on the road line at
  // -2.12 with its width of 0.08.
  for (float x : {-1.4f, 1.45f}) {
    f.add(circle({x, -1.35f}, 0.72f, "#4A4540").underneath());
    f.add(circle({x, -1.35f}, 0.32f, kGrey).underneath());
    // A plain disc looks the same at every angle, so this bar across the hub is what makes the
    // turning visible.
    f.add(rect({x, -1.35f}, {0.5f, 0.1f}, "#4A4540", 0.03f).underneath().moves(Motion::Spin));
  }
  f.add(polygon({{-2.1f, 1.15f}, {-1.52f, 2.38f}, {-0.85f, 2.38f}, {-0.85f, 1.15f}}, kSky));
  f.add(polygon({{-0.6f, 1.15f}, {-0.6f, 2.38f}, {-0.02f, 2.38f}, {0.55f, 1.15f}}, kSky));
  f.add(line({{-0.72f, 1.0f}, {-0.72f, -0.95f}}, 0.06f, "#C9503A"));
  f.add(rect({-0.35f, 0.55f}, {0.35f, 0.1f}, "#C9503A", 0.04f));
  f.add(circle({2.3f, 0.05f}, 0.17f, kSun));
  f.add(rect({-2.3f, 0.35f}, {0.16f, 0.35f}, kCoral, 0.04f));
  f.add(circle({-2.75f, -0.95f}, 0.14f, "#D5D9DD").later().moves(Motion::Drift));
  f.add(circle({-2.7f, -0.45f}, 0.1f, "#D5D9DD").later().moves(Motion::Drift, 0.5f));
  return f;
}

// Missing piece: a full string of bunting below, and the pennants of the
// string above to draw in one zigzag.
Figure bunting() {
  const Vec2 t1{-2.55f, 3.05f}, b1{-1.7f, 1.05f}, t2{-0.85f, 2.85f}, b2{0, 0.85f}, t3{0.85f, 2.85f}, b3{1.7f, 1.05f},
      t4{2.55f, 3.05f};
  Figure f = object("bunting", Route::Open, {t1, b1, t2, b2, t3, b3, t4});
  f.inkWidth = 0.1f;
  f.motion = Motion::Sway;
  f.add(line({{-2.85f, 3.15f}, t1, t2, t3, t4, {2.85f, 3.15f}}, 0.06f, kBrown).shown());
  f.add(polygon({t1, t2, b1}, kCoral).later());
  f.add(polygon({t2, t3, b2}, kSun).later());
  f.add(polygon({t3, t4, b3}, kTeal).later());
  // The lower string is the upper one moved down by 3.65 (3.05 becomes -0.6, 0.85 becomes -2.8)
  // and serves as the model for the drawing. Apply changes of shape to both. Its zigzag has the
  // width 0.1, like the route's ink.
  const Vec2 u1{-2.55f, -0.6f}, v1{-1.7f, -2.6f}, u2{-0.85f, -0.8f}, v2{0, -2.8f}, u3{0.85f, -0.8f}, v3{1.7f, -2.6f},
      u4{2.55f, -0.6f};
  f.add(line({{-2.85f, -0.5f}, u1, u2, u3, u4, {2.85f, -0.5f}}, 0.06f, kBrown).shown());
  f.add(polygon({u1, u2, v1}, kSky).shown());
  f.add(polygon({u2, u3, v2}, kPink).shown());
  f.add(polygon({u3, u4, v3}, kLeaf).shown());
  f.add(line({u1, v1, u2, v2, u3, v3, u4}, 0.1f, kInk).shown());
  return f;
}

// Outline: a rocket with two fins; the flame lights when it is drawn.
Figure rocket() {
  const Vec2 n{0, 3.3f}, rs{1.0f, 1.6f}, rf{1.0f, -0.2f}, rft{2.5f, -2.9f}, rb{0.85f, -2.0f}, lb{-0.85f, -2.0f},
      lft{-2.5f, -2.9f}, lf{-1.0f, -0.2f}, ls{-1.0f, 1.6f};
  Figure f = object("rocket", Route::Closed, {n, rs, rf, rft, rb, lb, lft, lf, ls},
                    {0.15f, 0, -0.06f, 0, 0, 0, -0.06f, 0, 0.15f});
  f.fill = kWhite;
  f.add(polygon({{-0.85f, -2.0f}, {0.85f, -2.0f}, {0.65f, -2.45f}, {-0.65f, -2.45f}}, kGrey).underneath());
  // Both flames are pivoted on the nozzle's lower edge at y = -2.45, so they pulse from there and
  // stay attached to it. The yellow one follows the orange one because it lies inside it.
  f.add(polygon({{-0.6f, -2.45f}, {0.6f, -2.45f}, {0, -3.85f}}, kOrange)
            .later()
            .underneath()
            .moves(Motion::Pulse)
            .pivot({0, -2.45f}));
  f.add(polygon({{-0.3f, -2.45f}, {0.3f, -2.45f}, {0, -3.25f}}, kSun)
            .later()
            .underneath()
            .moves(Motion::Pulse, 0.5f)
            .pivot({0, -2.45f}));
  // Nose and fins are cut out of the route's own corners, with the bends of the legs they share
  // with it; the legs that cross the white body are straight. A changed bend in the route has to
  // be repeated here.
  f.add(polygon(outline({n, rs, ls}, {0.15f, 0, 0.15f}), kCoral));
  f.add(polygon(outline({rf, rft, rb}, {-0.06f, 0, 0}), kCoral));
  f.add(polygon(outline({lb, lft, lf}, {0, -0.06f, 0}), kCoral));
  f.add(circle({0, 0.55f}, 0.62f, kGrey));
  f.add(circle({0, 0.55f}, 0.48f, kSky));
  f.add(ellipse({-0.15f, 0.72f}, {0.14f, 0.09f}, "#FFFFFFAA", 30));
  const Vec2 stars[] = {{-2.1f, 2.6f}, {2.0f, 2.9f}, {-2.0f, 0.5f}, {2.2f, 0.9f}};
  for (int i = 0; i < 4; ++i)
    f.add(polygon(star(stars[i], 0.22f, 0.09f), kSun).later().moves(Motion::Twinkle, 0.25f * static_cast<float>(i)));
  return f;
}

// Outline: a soda bottle, shoulders curving into the neck.
Figure bottle() {
  Figure f = object("bottle", Route::Closed,
                    {{-1.6f, -3.3f}, {1.6f, -3.3f}, {1.6f, 0.0f}, {0.85f, 1.6f}, {0.85f, 3.35f}, {-0.85f, 3.35f},
                     {-0.85f, 1.6f}, {-1.6f, 0.0f}},
                    {0, 0, -0.15f, 0, 0, 0, -0.15f, 0});
  f.fill = kLeaf;
  // The cap starts at y = 3.325, slightly below the bottle's top edge at 3.35, and lies
  // underneath, so no gap shows between them.
  f.add(rect({0, 3.55f}, {1.95f, 0.45f}, kCoral, 0.1f).underneath());
  // The label is exactly as wide as the bottle, 3.2 against walls at -1.6 and 1.6, and covers y
  // from -2.35 to -0.65. The highlights on the left stop at -0.5 and resume at -2.5 so as to leave
  // it free.
  f.add(rect({0, -1.5f}, {3.2f, 1.7f}, kWhite, 0.04f));
  f.add(rect({0, -1.5f}, {3.2f, 0.35f}, kCoral, 0));
  f.add(line({{-1.2f, -0.1f}, {-1.2f, -0.5f}}, 0.16f, "#FFFFFF99"));
  f.add(line({{-1.2f, -2.5f}, {-1.2f, -3.0f}}, 0.16f, "#FFFFFF99"));
  f.add(line({{-0.5f, 1.8f}, {-0.5f, 2.9f}}, 0.14f, "#FFFFFF99"));
  const Vec2 bubbles[] = {{0.5f, 0.55f}, {-0.3f, 1.2f}, {0.25f, 2.3f}, {0.9f, -0.3f}};
  for (int i = 0; i < 4; ++i)
    f.add(circle(bubbles[i], 0.1f + 0.03f * static_cast<float>(i % 2), "#FFFFFFAA")
              .later()
              .moves(Motion::Bob, 0.25f * static_cast<float>(i)));
  return f;
}

// Outline: a T-shirt, neck dip, sleeves and hem: ten corners in one loop.
Figure tShirt() {
  const Vec2 nl{-0.85f, 2.95f}, nr{0.85f, 2.95f}, ctr{2.55f, 2.05f}, cbr{2.55f, 0.25f}, ar{1.1f, 1.15f}, hr{1.4f, -2.3f},
      hl{-1.4f, -2.3f}, al{-1.1f, 1.15f}, cbl{-2.55f, 0.25f}, ctl{-2.55f, 2.05f};
  // Only the first leg, the neckline, is bent. It runs from left to right on a clockwise outline,
  // so the negative value dips it into the shirt.
  Figure f = object("t_shirt", Route::Closed, {nl, nr, ctr, cbr, ar, hr, hl, al, cbl, ctl}, {-0.3f});
  f.fill = kTeal;
  f.motion = Motion::Sway;
  // The cuffs' inner corners are points on the sleeve edges at x = 2.2: the upper edge gives 2.95
  // - 0.9 * 1.35 / 1.7 = 2.235, the lower one 0.25 + 0.9 * 0.35 / 1.45 = 0.467. They need
  // recomputing when the shoulder, cuff or armpit points move.
  f.add(polygon({{2.2f, 2.235f}, ctr, cbr, {2.2f, 0.467f}}, "#2C8C85"));
  f.add(polygon({{-2.2f, 2.235f}, {-2.2f, 0.467f}, cbl, ctl}, "#2C8C85"));
  f.add(line(arc({-0.95f, 2.87f}, {0.95f, 2.87f}, -0.3f), 0.18f, "#2C8C85"));
  f.add(polygon(star({0, 0.2f}, 0.8f, 0.34f), kSun).later().moves(Motion::Pulse));
  return f;
}

}  // namespace

// Appends to `out` and leaves what is already there in place. The builders are local to this
// source file, so a new object reaches the catalogue by getting its own line here, and the order
// of the lines is the order in the vector.
void AddObjects(std::vector<Figure>& out) {
  out.push_back(cupHandle());
  out.push_back(candleFlame());
  out.push_back(alarmClock());
  out.push_back(sailboat());
  out.push_back(iceCreamCone());
  out.push_back(flyingKite());
  out.push_back(giftBow());
  out.push_back(sandTimer());
  out.push_back(umbrella());
  out.push_back(envelope());
  out.push_back(lightBulb());
  out.push_back(bell());
  out.push_back(gem());
  out.push_back(balloon());
  out.push_back(ribbon());
  out.push_back(tent());
  out.push_back(flag());
  out.push_back(openBook());
  out.push_back(crown());
  out.push_back(christmasTree());
  out.push_back(mushroom());
  out.push_back(car());
  out.push_back(bunting());
  out.push_back(rocket());
  out.push_back(bottle());
  out.push_back(tShirt());
}

}  // namespace ink::levels
