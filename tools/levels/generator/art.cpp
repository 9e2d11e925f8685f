/*
 * Turns a Figure into two skeleton documents in JSON: the picture with its guide before the route
 * is drawn, and the finished picture with a short completing animation and a loop to follow. Both
 * builders fill a Skeleton with bones and slots while they collect timelines in separate objects
 * keyed by the same bone and slot names, and join them at the end. Slots are added from back to
 * front, so the order of the calls is the drawing order. Parts are named by their index in the
 * figure, so "part3" is the same part in both documents.
 */
#include "tools/levels/generator/art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace ink::levels {
namespace {

using engine::Color;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kBeforeDuration = 4.8f;  // two sweeps of the guide's shimmer
constexpr float kCompleteDuration = 0.5f;
constexpr float kAfterDuration = 4.8f;
constexpr const char* kGuideColor = "#6C7A96";
constexpr const char* kGhostColor = "#B8A78F";
constexpr Color kPaper{1.0f, 0xFC / 255.0f, 0xF4 / 255.0f, 1};

double r3(double v) { return tools::Round3(v); }

OrderedJson pt(Vec2 p) { return OrderedJson::array({r3(p.x), r3(p.y)}); }

std::string hex(Color c) { return tools::HexColor(c); }

// Text that does not parse gives an opaque mid grey, not an error.
Color colorOf(const std::string& text) {
  Color c;
  if (!engine::parseHexColor(text, c)) c = {0.5f, 0.5f, 0.5f, 1};
  return c;
}

// A pale grey ghost of a colour that still tells light from dark.
std::string muted(const std::string& text) {
  const Color c = colorOf(text);
  const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  // The grey keeps 35 % of the colour's own channels and is then taken halfway to the paper. Pure
  // red has lum 0.3, greys to about (0.55, 0.20, 0.20) and ends near (0.77, 0.59, 0.58). Black
  // ends near 0.5 and white near 1, so the order of light and dark survives.
  Color grey{0.65f * lum + 0.35f * c.r, 0.65f * lum + 0.35f * c.g, 0.65f * lum + 0.35f * c.b, c.a};
  Color m = Color::lerp(grey, kPaper, 0.5f);
  // The source's alpha is put back, whatever the blend with the opaque paper made of it.
  m.a = c.a;
  return hex(m);
}

// A part's bone stands here, so its motion turns and scales about this point. With the part at (1,
// 2) and the pivot at (1, 1.5), the bone is at (1, 1.5) and attachment() places the shape at (0,
// 0.5) from it.
Vec2 pivotOf(const Part& p) { return p.pivotSet ? p.pivotAt : p.at; }

// The part's attachment, placed relative to its bone at `origin`.
OrderedJson attachment(const Part& p, Vec2 origin) {
  OrderedJson a;
  const Vec2 c = p.at - origin;
  switch (p.kind) {
    case Part::Kind::Circle:
      a["type"] = "circle";
      a["x"] = r3(c.x);
      a["y"] = r3(c.y);
      a["radius"] = r3(p.radius);
      break;
    case Part::Kind::Ellipse:
      a["type"] = "circle";
      a["x"] = r3(c.x);
      a["y"] = r3(c.y);
      if (p.rotation != 0) a["rotation"] = r3(p.rotation);
      // An ellipse is a circle of radius 1 stretched by its two radii, so `size` holds radii here
      // but full side lengths for a rectangle.
      a["scaleX"] = r3(p.size.x);
      a["scaleY"] = r3(p.size.y);
      a["radius"] = 1;
      break;
    case Part::Kind::Ring:
      a["type"] = "ring";
      a["x"] = r3(c.x);
      a["y"] = r3(c.y);
      a["innerRadius"] = r3(p.inner);
      a["outerRadius"] = r3(p.radius);
      break;
    case Part::Kind::Rect:
      a["type"] = "rounded-rect";
      a["x"] = r3(c.x);
      a["y"] = r3(c.y);
      if (p.rotation != 0) a["rotation"] = r3(p.rotation);
      a["size"] = pt(p.size);
      // The corner radius is held to half the shorter side: a 1 x 0.4 rectangle asking for 0.3
      // gets 0.2.
      a["cornerRadius"] = r3(std::min(p.corner, std::min(p.size.x, p.size.y) / 2));
      break;
    case Part::Kind::Polygon:
    case Part::Kind::Line: {
      a["type"] = p.kind == Part::Kind::Polygon ? "polygon" : "polyline";
      OrderedJson pts = OrderedJson::array();
      // Points are stored absolute in the figure, so each is shifted to the bone. `rotation` is
      // not used for these kinds.
      for (Vec2 q : p.points) pts.push_back(pt(q - origin));
      a["points"] = pts;
      if (p.kind == Part::Kind::Line) a["width"] = r3(p.width);
      break;
    }
  }
  return a;
}

// Collects the two arrays of a document in the order of the calls. The builders add a parent bone
// before its children, and a later slot lies over an earlier one.
struct Skeleton {
  OrderedJson bones = OrderedJson::array();
  OrderedJson slots = OrderedJson::array();
  void bone(const std::string& name, const std::string& parent, Vec2 at) {
    OrderedJson b;
    b["name"] = name;
    if (!parent.empty()) b["parent"] = parent;
    // The rounded value is tested, so an offset that rounds to 0 is left out as well.
    if (r3(at.x) != 0) b["x"] = r3(at.x);
    if (r3(at.y) != 0) b["y"] = r3(at.y);
    bones.push_back(b);
  }
  // A slot showing its one attachment "a" at rest.
  void slot(const std::string& name, const std::string& bone, const std::string& color, OrderedJson att) {
    OrderedJson s;
    s["name"] = name;
    s["bone"] = bone;
    s["color"] = color;
    s["attachment"] = "a";
    s["attachments"] = OrderedJson{{"a", std::move(att)}};
    slots.push_back(s);
  }
};

// A periodic motion as keys over the loop: `value(u)` for u in [0, 1).
struct Keys {
  std::vector<float> u;
};
// Gives n + 1 keys with both ends included: n = 4 gives 0, 0.25, 0.5, 0.75 and 1.
Keys uniformKeys(int n) {
  Keys k;
  for (int j = 0; j <= n; ++j) k.u.push_back(static_cast<float>(j) / static_cast<float>(n));
  return k;
}

// Brings any number into one turn of the loop: -0.25 becomes 0.75, and 1 becomes 0.
float wrap01(float u) { return u - std::floor(u); }

// Adds the motion's timelines to `anim` (bones/slots objects) for `bone`
// (and `slot`, for fading), over `duration`; `strength` scales it.
void addMotion(OrderedJson& animBones, OrderedJson& animSlots, const std::string& bone, const std::string& slot,
               Motion m, float phase, float duration, float strength) {
  if (m == Motion::None) return;
  auto keysOf = [&](int n, const std::vector<float>& extra) {
    Keys k = uniformKeys(n);
    // `extra` holds places in the motion's own cycle, while keys are places in the loop, which
    // runs ahead by `phase`. With phase 0.2 the middle of a blink at 0.7 needs its key at 0.5.
    for (float e : extra) k.u.push_back(wrap01(e - phase));
    std::sort(k.u.begin(), k.u.end());
    k.u.erase(std::unique(k.u.begin(), k.u.end(), [](float a, float b) { return std::abs(a - b) < 1e-4f; }),
              k.u.end());
    // unique() keeps the first of two close keys, so an extra key just below 1 can push out the
    // closing one. The loop must still have a key at its very end.
    if (k.u.back() < 1.0f) k.u.push_back(1.0f);
    return k;
  };
  auto timeline = [&](const Keys& k, const std::function<OrderedJson(float)>& valueAt) {
    OrderedJson arr = OrderedJson::array();
    for (float u : k.u) {
      OrderedJson key;
      key["time"] = r3(u * duration);
      // The key at u = 1 wraps to the same place as the key at u = 0, so the loop ends on the
      // value it began with at any phase.
      const OrderedJson value = valueAt(wrap01(u + phase));
      for (auto it = value.begin(); it != value.end(); ++it) key[it.key()] = it.value();
      arr.push_back(key);
    }
    return arr;
  };
  // `cycles` must be a whole number, or the motion would jump where the phase wraps.
  auto sine = [](float u, float cycles) { return std::sin(kTwoPi * cycles * u); };
  switch (m) {
    case Motion::Bob:
      animBones[bone]["translate"] = timeline(keysOf(16, {}), [&](float u) {
        return OrderedJson{{"x", 0}, {"y", r3(0.07f * strength * sine(u, 2))}};
      });
      break;
    case Motion::Drift:
      animBones[bone]["translate"] = timeline(keysOf(16, {}), [&](float u) {
        return OrderedJson{{"x", r3(0.16f * strength * sine(u, 1))}, {"y", 0}};
      });
      break;
    case Motion::Sway:
    case Motion::Wave: {
      const float amp = (m == Motion::Sway ? 5.0f : 16.0f) * strength;
      animBones[bone]["rotate"] = timeline(keysOf(16, {}), [&](float u) {
        return OrderedJson{{"angle", r3(amp * sine(u, 2))}};
      });
      break;
    }
    case Motion::Spin: {
      // One turn clockwise per loop (keys blend as plain numbers).
      OrderedJson arr = OrderedJson::array();
      // Nine keys 45 degrees apart run down to -360, which looks the same as 0 when the loop
      // restarts. Phase and strength play no part in a spin.
      for (int j = 0; j <= 8; ++j)
        arr.push_back(OrderedJson{{"time", r3(duration * static_cast<float>(j) / 8.0f)}, {"angle", r3(-360.0 * j / 8.0)}});
      animBones[bone]["rotate"] = arr;
      break;
    }
    case Motion::Pulse:
      animBones[bone]["scale"] = timeline(keysOf(16, {}), [&](float u) {
        const float s = 1.0f + 0.06f * strength * (0.5f - 0.5f * std::cos(kTwoPi * 2 * u));
        return OrderedJson{{"x", r3(s)}, {"y", r3(s)}};
      });
      break;
    case Motion::Blink: {
      // Shut for a tenth of a second around 70 % of the loop.
      const float at = 0.7f, half = 0.022f;
      // Four even keys would step over so short a blink, so its start, middle and end get keys of
      // their own.
      animBones[bone]["scale"] = timeline(keysOf(4, {at - half, at, at + half}), [&](float u) {
        const float d = std::abs(u - at);
        // The height falls in a straight line to a tenth at the middle: d = 0 gives 0.1, d = 0.011
        // gives 0.55, and from 0.022 on the eye is fully open.
        const float s = d >= half ? 1.0f : 0.1f + 0.9f * d / half;
        return OrderedJson{{"x", 1}, {"y", r3(s)}};
      });
      break;
    }
    case Motion::Flap:
      // The absolute sine makes eight beats per loop, so 48 keys leave six for each beat. With
      // phase 0, keys fall exactly on both the open and the most folded positions.
      animBones[bone]["scale"] = timeline(keysOf(48, {}), [&](float u) {
        const float s = 1.0f - 0.45f * strength * std::abs(std::sin(kTwoPi * 4 * u));
        return OrderedJson{{"x", 1}, {"y", r3(s)}};
      });
      break;
    case Motion::Twinkle:
      animBones[bone]["scale"] = timeline(keysOf(16, {}), [&](float u) {
        const float s = 1.0f + 0.15f * strength * sine(u, 2);
        return OrderedJson{{"x", r3(s)}, {"y", r3(s)}};
      });
      // Fading needs a slot. The whole figure is moved with an empty slot name and so twinkles in
      // size only.
      if (!slot.empty()) {
        animSlots[slot]["alpha"] = timeline(keysOf(16, {}), [&](float u) {
          return OrderedJson{{"alpha", r3(0.7f + 0.3f * sine(u, 2))}};
        });
      }
      break;
    case Motion::None:
      break;
  }
}

// Points `spacing` apart along each leg, corners included; the closing
// point of a closed route is left out (it is the first).
std::vector<Vec2> guideDots(const Figure& f, float spacing) {
  std::vector<Vec2> dots;
  const auto legs = routeLegs(f, 0.02f);
  for (const auto& leg : legs) {
    float length = 0;
    for (size_t i = 1; i < leg.size(); ++i) length += Vec2::distance(leg[i - 1], leg[i]);
    // The spacing is adjusted so that a whole number of steps fits the leg. A leg of length 1 at
    // spacing 0.3 gets 3 steps of 0.333 and dots at 0, 0.333 and 0.667; its end is left to the
    // next leg's first dot.
    const int n = std::max(1, static_cast<int>(std::lround(length / spacing)));
    const float step = length / static_cast<float>(n);
    dots.push_back(leg.front());
    float walked = 0, next = step;
    for (size_t i = 1; i < leg.size() && dots.size() < 10000; ++i) {
      const float d = Vec2::distance(leg[i - 1], leg[i]);
      // The small tolerance keeps a dot that falls on a vertex from being missed through rounding.
      // The half-step limit stops before the leg's end, which would otherwise get two dots.
      while (walked + d >= next - 1e-5f && next < length - step * 0.5f) {
        const float t = d > 0 ? (next - walked) / d : 0;
        dots.push_back(leg[i - 1] + (leg[i] - leg[i - 1]) * t);
        next += step;
      }
      walked += d;
    }
  }
  // No further leg supplies the last point of an open route, so it is added here.
  if (f.route == Route::Open && !legs.empty()) dots.push_back(legs.back().back());
  return dots;
}

bool hasFill(const Figure& f) { return f.route == Route::Closed && !f.fill.empty(); }

std::vector<Vec2> fillPolygon(const Figure& f) {
  std::vector<Vec2> poly = routePolyline(f, 0.1f);
  // The repeated closing point is dropped, since a polygon closes by itself.
  if (poly.size() > 1 && Vec2::distance(poly.front(), poly.back()) < 1e-4f) poly.pop_back();
  return poly;
}

}  // namespace

const char* ClueName(Clue clue) {
  switch (clue) {
    case Clue::Dotted: return "dotted";
    case Clue::Sparse: return "sparse";
    case Clue::Faint: return "faint";
  }
  return "?";
}

// Grows the box to hold a circle of radius r around p; r = 0 adds the bare point.
void Bounds::add(Vec2 p, float r) {
  lo = {std::min(lo.x, p.x - r), std::min(lo.y, p.y - r)};
  hi = {std::max(hi.x, p.x + r), std::max(hi.y, p.y + r)};
}

// Covers the picture at rest, with half the ink width around the route. Hidden parts count too,
// and the swing of a motion does not.
Bounds ArtBounds(const Figure& f) {
  Bounds b;
  for (Vec2 p : routePolyline(f)) b.add(p, f.inkWidth / 2);
  for (const Part& p : f.parts) {
    switch (p.kind) {
      case Part::Kind::Circle:
      case Part::Kind::Ring: b.add(p.at, p.radius); break;
      case Part::Kind::Ellipse:
      case Part::Kind::Rect: {
        // The box of the turned ellipse (radii) or rectangle (half sizes).
        const float rad = p.rotation * std::numbers::pi_v<float> / 180.0f;
        const float c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
        const Vec2 half = p.kind == Part::Kind::Ellipse ? p.size : p.size * 0.5f;
        // A rectangle of 2 x 1 turned by 90 degrees has half sizes (1, 0.5), c = 0 and s = 1, so
        // its extent is (0.5, 1). Adding two opposite corners is enough, as the box keeps a
        // minimum and a maximum per axis.
        const Vec2 extent = p.kind == Part::Kind::Ellipse
                                ? Vec2{std::hypot(half.x * c, half.y * s), std::hypot(half.x * s, half.y * c)}
                                : Vec2{half.x * c + half.y * s, half.x * s + half.y * c};
        b.add(p.at + extent);
        b.add(p.at - extent);
        break;
      }
      case Part::Kind::Polygon:
      case Part::Kind::Line:
        for (Vec2 q : p.points) b.add(q, p.kind == Part::Kind::Line ? p.width / 2 : 0);
        break;
    }
  }
  return b;
}

// Layers from back to front are the parts under the ink, the pale fill, the other parts, the front
// parts and last the guide. Hidden parts get neither bone nor slot, so the part numbers may have
// gaps.
OrderedJson BeforeSkeleton(const Figure& f, Clue clue, const std::string& name) {
  Skeleton s;
  s.bone("root", "", {});
  s.bone("picture", "root", {});
  s.bone("guide", "picture", {});
  for (size_t i = 0; i < f.parts.size(); ++i) {
    if (f.parts[i].before == Before::Hidden) continue;
    s.bone("part" + std::to_string(i), "picture", pivotOf(f.parts[i]));
  }
  OrderedJson animBones = OrderedJson::object(), animSlots = OrderedJson::object();

  // The three calls sort by `under` first and by `front` only among the rest, so a part with both
  // flags set is still added once.
  auto addParts = [&](auto&& wanted) {
    for (size_t i = 0; i < f.parts.size(); ++i) {
      const Part& p = f.parts[i];
      if (p.before == Before::Hidden || !wanted(p)) continue;
      const std::string id = "part" + std::to_string(i);
      const bool full = p.before == Before::Full;
      s.slot(id, id, full ? p.color : muted(p.color), attachment(p, pivotOf(p)));
      // Only parts shown in full colour move before the drawing, a little weaker than afterwards;
      // muted ones stay still.
      if (full) addMotion(animBones, animSlots, id, id, p.motion, p.phase, kBeforeDuration, 0.8f);
    }
  };
  addParts([](const Part& p) { return p.under; });
  if (hasFill(f)) {
    OrderedJson ghost{{"type", "polygon"}, {"points", OrderedJson::array()}};
    for (Vec2 q : fillPolygon(f)) ghost["points"].push_back(pt(q));
    s.slot("ghost", "guide", hex(colorOf(kGhostColor).withAlpha(0.22f)), ghost);
  }
  addParts([](const Part& p) { return !p.under && !p.front; });

  // Parts in front of the ink still go below the guide: nothing hides the way.
  addParts([](const Part& p) { return !p.under && p.front; });

  const std::string guideColor = f.guide.empty() ? std::string(kGuideColor) : f.guide;
  if (clue == Clue::Faint) {
    // A bold guide never fades below what reads over a busy picture.
    const double width = f.boldGuide ? 0.075 : 0.05;
    const double low = f.boldGuide ? 0.6 : 0.3, high = f.boldGuide ? 0.9 : 0.55;
    OrderedJson trace{{"type", "polyline"}, {"points", OrderedJson::array()}, {"width", width}};
    for (Vec2 q : routePolyline(f, 0.1f)) trace["points"].push_back(pt(q));
    s.slot("trace", "guide", guideColor, trace);
    // Two slow pulses, with keys at 0, 1.2, 2.4, 3.6 and 4.8 seconds. The first and last alpha are
    // equal so that the loop has no jump.
    animSlots["trace"]["alpha"] = OrderedJson::array({
        OrderedJson{{"time", 0}, {"alpha", low}, {"curve", "in-out-sine"}},
        OrderedJson{{"time", r3(kBeforeDuration / 4)}, {"alpha", high}, {"curve", "in-out-sine"}},
        OrderedJson{{"time", r3(kBeforeDuration / 2)}, {"alpha", low}, {"curve", "in-out-sine"}},
        OrderedJson{{"time", r3(kBeforeDuration * 3 / 4)}, {"alpha", high}, {"curve", "in-out-sine"}},
        OrderedJson{{"time", r3(kBeforeDuration)}, {"alpha", low}},
    });
  } else {
    const float spacing = clue == Clue::Dotted ? 0.3f : 0.62f;
    const float radius = clue == Clue::Dotted ? 0.085f : 0.075f;
    const std::vector<Vec2> dots = guideDots(f, spacing);
    const float base = 0.38f;
    const float sweep = 1.5f;  // the shimmer runs from the start to the end in this time
    for (size_t k = 0; k < dots.size(); ++k) {
      const std::string id = "dot" + std::to_string(k);
      // The first dot is larger and marks where the route starts.
      const float r = k == 0 ? 0.14f : radius;
      s.slot(id, "guide", guideColor,
             OrderedJson{{"type", "circle"}, {"x", r3(dots[k].x)}, {"y", r3(dots[k].y)}, {"radius", r3(r)}});
      // The delay grows evenly along the route: of 11 dots, dot 5 lights up after 0.75 s. A single
      // dot gets 0, which avoids dividing by zero.
      const float t = dots.size() > 1 ? sweep * static_cast<float>(k) / static_cast<float>(dots.size() - 1) : 0;
      OrderedJson keys = OrderedJson::array();
      keys.push_back(OrderedJson{{"time", 0}, {"alpha", base}});
      // Each pass lasts 2.4 s and the last dot needs 1.5 + 0.7 = 2.2 s of it, so the key times
      // keep rising and the second pass ends at 4.6, before the closing key at 4.8. A sweep longer
      // than 1.7 s would break that order.
      for (const float pass : {0.0f, kBeforeDuration / 2}) {
        // The first dot's first pass begins at 0, where a key already stands.
        if (pass + t > 0) keys.push_back(OrderedJson{{"time", r3(pass + t)}, {"alpha", base}});
        keys.push_back(OrderedJson{{"time", r3(pass + t + 0.25f)}, {"alpha", 1}});
        keys.push_back(OrderedJson{{"time", r3(pass + t + 0.7f)}, {"alpha", base}});
      }
      keys.push_back(OrderedJson{{"time", r3(kBeforeDuration)}, {"alpha", base}});
      animSlots[id]["alpha"] = keys;
    }
  }

  OrderedJson doc;
  doc["name"] = name;
  doc["bones"] = s.bones;
  doc["slots"] = s.slots;
  OrderedJson before{{"duration", kBeforeDuration}};
  if (!animBones.empty()) before["bones"] = animBones;
  if (!animSlots.empty()) before["slots"] = animSlots;
  doc["animations"] = OrderedJson{{"before", before}};
  return doc;
}

// Builds the finished picture with every part in it. "complete" leads over from the look of
// BeforeSkeleton, and "after" is the loop that follows.
OrderedJson AfterSkeleton(const Figure& f, const std::string& name) {
  Skeleton s;
  const Bounds bounds = ArtBounds(f);
  const Vec2 centre = (bounds.lo + bounds.hi) * 0.5f;
  s.bone("root", "", {});
  s.bone("figure", "root", centre);
  // This offset cancels the figure bone's, so the route and the fill keep the figure's own
  // coordinates while the pop still scales about the centre. With the centre at (1, 2) this bone
  // is at (-1, -2), and a point at (3, 2) stays there.
  s.bone("ink", "figure", -centre);
  for (size_t i = 0; i < f.parts.size(); ++i) s.bone("part" + std::to_string(i), "figure", pivotOf(f.parts[i]) - centre);

  OrderedJson completeBones = OrderedJson::object(), completeSlots = OrderedJson::object();
  OrderedJson afterBones = OrderedJson::object(), afterSlots = OrderedJson::object();
  constexpr float kInkTime = 0.3f;   // the route inks itself in this time
  constexpr float kColourAt = 0.22f; // then the picture takes its colours
  constexpr float kColourTime = 0.2f;

  int popIndex = 0;
  auto addParts = [&](auto&& wanted) {
    for (size_t i = 0; i < f.parts.size(); ++i) {
      const Part& p = f.parts[i];
      if (!wanted(p)) continue;
      const std::string id = "part" + std::to_string(i);
      s.slot(id, id, p.color, attachment(p, pivotOf(p)));
      // A muted part starts in the same ghost colour that BeforeSkeleton gave it and holds it
      // until the colours come in. A part shown in full before needs no change.
      if (p.before == Before::Muted) {
        completeSlots[id]["color"] = OrderedJson::array({
            OrderedJson{{"time", 0}, {"color", muted(p.color)}},
            OrderedJson{{"time", r3(kColourAt)}, {"color", muted(p.color)}},
            OrderedJson{{"time", r3(kColourAt + kColourTime)}, {"color", p.color}},
        });
      } else if (p.before == Before::Hidden) {
        // Hidden parts pop up 0.02 s apart, at 0.22, 0.24 and so on, but none later than 0.30. The
        // last is thus full size at 0.48, within the half second of the animation. The count runs
        // on through all three addParts calls.
        const float start = kColourAt + std::min(0.08f, 0.02f * static_cast<float>(popIndex++));
        completeBones[id]["scale"] = OrderedJson::array({
            OrderedJson{{"time", 0}, {"x", 0}, {"y", 0}},
            OrderedJson{{"time", r3(start)}, {"x", 0}, {"y", 0}, {"curve", "out-back"}},
            OrderedJson{{"time", r3(start + 0.18f)}, {"x", 1}, {"y", 1}},
        });
      }
      addMotion(afterBones, afterSlots, id, id, p.motion, p.phase, kAfterDuration, 1.0f);
    }
  };

  addParts([](const Part& p) { return p.under; });
  if (hasFill(f)) {
    OrderedJson fill{{"type", "polygon"}, {"points", OrderedJson::array()}};
    for (Vec2 q : fillPolygon(f)) fill["points"].push_back(pt(q));
    s.slot("fill", "ink", f.fill, fill);
    // The fade ends at the fill colour's own alpha and not at 1, so a see-through fill keeps its
    // alpha.
    const double alpha = r3(colorOf(f.fill).a);
    completeSlots["fill"]["alpha"] = OrderedJson::array({
        OrderedJson{{"time", 0}, {"alpha", 0}},
        OrderedJson{{"time", r3(kColourAt)}, {"alpha", 0}},
        OrderedJson{{"time", r3(kColourAt + kColourTime)}, {"alpha", alpha}},
    });
  }
  addParts([](const Part& p) { return !p.under && !p.front; });

  // The route, inked piece by piece with round joints.
  {
    const auto legs = routeLegs(f, 0.05f);
    // The length of all legs together sets the pace, so the ink advances evenly however the route
    // is divided.
    float total = 0;
    for (const auto& leg : legs)
      for (size_t i = 1; i < leg.size(); ++i) total += Vec2::distance(leg[i - 1], leg[i]);
    float walked = 0;
    int piece = 0;
    auto showAt = [&](const std::string& id, float t) {
      // The slot shows "a" at rest, so a key at 0 has to take it away first. `t` is at least 0.02
      // and cannot collide with that key.
      completeSlots[id]["attachment"] = OrderedJson::array({
          OrderedJson{{"time", 0}, {"name", nullptr}},
          OrderedJson{{"time", r3(t)}, {"name", "a"}},
      });
    };
    // A dot as wide as the ink, which rounds the place where two pieces meet. Its name uses the
    // current piece number, so there can be one joint per number.
    auto joint = [&](Vec2 at, float t) {
      const std::string id = "joint" + std::to_string(piece);
      s.slot(id, "ink", f.ink, OrderedJson{{"type", "circle"}, {"x", r3(at.x)}, {"y", r3(at.y)}, {"radius", r3(f.inkWidth / 2)}});
      showAt(id, t);
    };
    for (const auto& leg : legs) {
      float legLength = 0;
      for (size_t i = 1; i < leg.size(); ++i) legLength += Vec2::distance(leg[i - 1], leg[i]);
      const int pieces = std::max(1, static_cast<int>(std::ceil(legLength / 0.35f)));
      // Points per piece, rounded up. A leg of length 1 with 11 points wants 3 pieces, so each
      // takes 4 of the 10 segments and the last takes 2. Neighbouring pieces share their end
      // point, which leaves no gap.
      const size_t per = std::max<size_t>(1, (leg.size() - 1 + pieces - 1) / pieces);
      for (size_t from = 0; from + 1 < leg.size(); from += per) {
        const size_t to = std::min(leg.size() - 1, from + per);
        // A piece appears when the ink reaches its start: one that begins halfway along the route
        // shows at 0.02 + 0.15 = 0.17 s. `walked` must therefore grow only after the piece is
        // placed.
        const float t = total > 0 ? 0.02f + kInkTime * walked / total : 0.02f;
        joint(leg[from], t);
        OrderedJson line{{"type", "polyline"}, {"points", OrderedJson::array()}, {"width", r3(f.inkWidth)}};
        for (size_t i = from; i <= to; ++i) line["points"].push_back(pt(leg[i]));
        const std::string id = "ink" + std::to_string(piece);
        s.slot(id, "ink", f.ink, line);
        showAt(id, t);
        for (size_t i = from + 1; i <= to; ++i) walked += Vec2::distance(leg[i - 1], leg[i]);
        ++piece;
      }
    }
    // The open end needs its own round cap and appears last, at 0.32 s, just as the pop begins. A
    // closed route ends on its first joint. `piece` has already moved on, so the name is new.
    if (f.route == Route::Open && !legs.empty()) joint(legs.back().back(), 0.02f + kInkTime);
  }
  addParts([](const Part& p) { return !p.under && p.front; });

  // A little pop of the whole picture as it comes true, then its own motion.
  completeBones["figure"]["scale"] = OrderedJson::array({
      OrderedJson{{"time", 0}, {"x", 1}, {"y", 1}},
      OrderedJson{{"time", 0.32}, {"x", 1}, {"y", 1}, {"curve", "out-quad"}},
      OrderedJson{{"time", 0.4}, {"x", 1.05}, {"y", 1.05}, {"curve", "in-out-sine"}},
      OrderedJson{{"time", r3(kCompleteDuration)}, {"x", 1}, {"y", 1}},
  });
  // The figure bone carries the ink, the fill and the parts, so this motion adds to each part's
  // own. It is weaker for that whole group, and the sparkles stay out of it because they hang from
  // the root.
  addMotion(afterBones, afterSlots, "figure", "", f.motion, 0, kAfterDuration, 0.6f);

  if (f.sparkles) {
    const Vec2 corners[4] = {{bounds.lo.x - 0.25f, bounds.hi.y + 0.1f},
                             {bounds.hi.x + 0.25f, bounds.hi.y - 0.6f},
                             {bounds.hi.x + 0.15f, bounds.lo.y + 0.3f},
                             {bounds.lo.x - 0.2f, bounds.lo.y + 0.9f}};
    for (int k = 0; k < 4; ++k) {
      // The stars sit just outside the picture's box but are held within fixed limits around the
      // origin when the picture is large.
      const Vec2 at{std::clamp(corners[k].x, -2.75f, 2.75f), std::clamp(corners[k].y, -3.75f, 3.75f)};
      const std::string id = "sparkle" + std::to_string(k);
      s.bone(id, "root", at);
      OrderedJson star{{"type", "polygon"}, {"points", OrderedJson::array()}};
      for (int j = 0; j < 8; ++j) {
        // The quarter turn points the first tip straight up. Even points are long and odd ones
        // short, which makes a star with four tips.
        const float a = kTwoPi * static_cast<float>(j) / 8.0f + kTwoPi / 4;
        const float r = j % 2 == 0 ? 0.17f : 0.05f;
        star["points"].push_back(pt({r * std::cos(a), r * std::sin(a)}));
      }
      s.slot(id, id, "#FFCF5C", star);
      // One key at size 0 keeps the star out of sight for the whole completing animation.
      completeBones[id]["scale"] = OrderedJson::array({OrderedJson{{"time", 0}, {"x", 0}, {"y", 0}}});
      // Each star grows and shrinks in its own quarter of the loop.
      const float start = kAfterDuration * static_cast<float>(k) / 4.0f;
      const float life = 1.4f;
      OrderedJson keys = OrderedJson::array();
      auto key = [&](float t, float sc, const char* curve) {
        OrderedJson kj{{"time", r3(t)}, {"x", r3(sc)}, {"y", r3(sc)}};
        if (curve) kj["curve"] = curve;
        keys.push_back(kj);
      };
      key(0, 0, nullptr);
      // The curve belongs to the key where a stretch begins. The first star starts at 0, so it is
      // set on the key already there, and no second key is written for the same time.
      if (start > 0) key(start, 0, "out-quad");
      else keys.back()["curve"] = "out-quad";
      key(start + life / 2, 1, "in-quad");
      key(start + life, 0, nullptr);
      if (start + life < kAfterDuration) key(kAfterDuration, 0, nullptr);
      afterBones[id]["scale"] = keys;
      // Half a turn brings a star with four equal tips back onto itself, so the jump from -180 to
      // 0 is not seen.
      afterBones[id]["rotate"] = OrderedJson::array({OrderedJson{{"time", 0}, {"angle", 0}},
                                                     OrderedJson{{"time", r3(kAfterDuration)}, {"angle", -180}}});
    }
  }

  OrderedJson doc;
  doc["name"] = name;
  doc["bones"] = s.bones;
  doc["slots"] = s.slots;
  OrderedJson complete{{"duration", kCompleteDuration}};
  // Empty groups are left out of the document.
  if (!completeBones.empty()) complete["bones"] = completeBones;
  if (!completeSlots.empty()) complete["slots"] = completeSlots;
  OrderedJson after{{"duration", kAfterDuration}};
  if (!afterBones.empty()) after["bones"] = afterBones;
  if (!afterSlots.empty()) after["slots"] = afterSlots;
  doc["animations"] = OrderedJson{{"complete", complete}, {"after", after}};
  return doc;
}

}  // namespace ink::levels
