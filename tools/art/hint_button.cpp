// The hint button's face: a round blue badge with a smiling light bulb.
// "idle" lets the bulb's glow breathe; "focus" (after repeated failures)
// wiggles the bulb, pulses the badge, flashes a sunburst and two sparkles,
// and opens the bulb's mouth as if it called the player.
//
// 1.15 × 1.2 units (116 × 119 canvas pixels at pixelsPerUnit 100, shadow
// included; "focus" pulses to 128 × 131), the origin at the badge's centre.

#include "tools/art/catalogue.h"
#include "tools/art/geometry.h"
#include "tools/art/palette.h"

namespace ink::art {

namespace {

using namespace palette;

constexpr float kIdle = 2.4f;
constexpr float kFocus = 1.2f;
constexpr Vec2 kBulbBase{0, -0.33f};  // where the bulb rocks from
constexpr Vec2 kGlass{0, 0.43f};      // centre of the glass, in the bulb bone
constexpr float kGlassRadius = 0.27f;

// The glass: a circle that narrows into a neck above the screw.
std::vector<Vec2> glassOutline() {
  std::vector<Vec2> pts = Arc(kGlass, kGlassRadius, -52, 232, 36);
  Append(pts, Quadratic(pts.back(), {-0.1f, 0.2f}, {-0.1f, 0.15f}, 4));
  pts.push_back({0.1f, 0.15f});
  Append(pts, Quadratic({0.1f, 0.15f}, {0.1f, 0.2f}, pts.front(), 4));
  pts.pop_back();  // the first point closes it
  return pts;
}

}  // namespace

OrderedJson HintButton() {
  SkeletonBuilder s("hint_button");
  s.Bone("icon", "root");
  s.Bone("glow", "icon", kBulbBase + kGlass);
  s.Bone("burst", "icon", kBulbBase + kGlass);
  s.Bone("bulb", "icon", kBulbBase);
  s.Bone("face", "bulb", kGlass + Vec2{0, -0.03f});
  s.Bone("eyes", "face");
  s.Bone("sparkleA", "root", {0.4f, 0.36f});
  s.Bone("sparkleB", "root", {-0.42f, -0.2f});

  // The badge: a soft shadow, an ink rim, a darker lip and the face of it.
  s.Slot("shadow", "root", kShadow, Circle({0.02f, -0.05f}, 0.57f));
  s.Slot("rim", "icon", kInk, Circle({}, 0.565f));
  s.Slot("lip", "icon", kDeepBlue, Circle({}, 0.52f));
  s.Slot("disc", "icon", kBlue, Circle({0, 0.035f}, 0.485f));
  s.Slot("shine", "icon", "#FFFFFF59", Polyline(Arc({0, 0.035f}, 0.4f, 112, 158, 10), 0.05f));
  s.Slot("shineDot", "icon", "#FFFFFF59", Circle(Polar({0, 0.035f}, 0.4f, 100), 0.026f));

  // Behind the bulb: the sunburst (hidden at rest) and the glow.
  s.Slot("burst", "burst", "#FFF3C400", Polygon(Star({}, 0.47f, 0.3f, 10)));
  // The glow breathes by growing out from behind the glass: always bright,
  // never a dull wash of yellow over the blue.
  s.Slot("glowOuter", "glow", "#FFE9A8CC", Circle({}, 0.37f));
  s.Slot("glow", "glow", "#FFF6D6F2", Circle({}, 0.32f));

  // The bulb: screw, glass with its outline, shading and gloss.
  s.Slot("screwInk", "bulb", kInk, RoundRect({0, 0.045f}, {0.29f, 0.25f}, 0.07f));
  s.Slot("screwTop", "bulb", kSteel, RoundRect({0, 0.1f}, {0.22f, 0.075f}, 0.03f));
  s.Slot("screwLow", "bulb", "#7D8793", RoundRect({0, 0.015f}, {0.2f, 0.07f}, 0.03f));
  s.Slot("screwTip", "bulb", kInk, Circle({0, -0.07f}, 0.045f));
  const std::vector<Vec2> glass = glassOutline();
  s.Slot("glass", "bulb", kSunflower, Polygon(glass));
  {
    // A warm crescent along the lower right of the glass.
    std::vector<Vec2> shade = Arc(kGlass, kGlassRadius - 0.025f, -55, 30, 10);
    Append(shade, Arc(kGlass + Vec2{-0.05f, 0.03f}, kGlassRadius - 0.035f, 30, -55, 10));
    s.Slot("glassShade", "bulb", "#F5A14280", Polygon(shade));
  }
  s.Slot("glassInk", "bulb", kInk, Polyline(glass, 0.045f, true));
  s.Slot("gloss", "bulb", kGloss, Ellipse(kGlass + Vec2{-0.13f, 0.09f}, {0.045f, 0.085f}, -32));
  s.Slot("glossDot", "bulb", kGloss, Circle(kGlass + Vec2{-0.05f, 0.19f}, 0.022f));

  // Its face.
  for (float side : {-1.0f, 1.0f}) {
    const std::string id = side < 0 ? "L" : "R";
    s.Slot("cheek" + id, "face", "#F49AC1CC", Ellipse({side * 0.155f, -0.045f}, {0.045f, 0.028f}));
    s.Slot("eye" + id, "eyes", kInk, Ellipse({side * 0.085f, 0.02f}, {0.03f, 0.042f}));
    s.Slot("glint" + id, "eyes", kWhite, Circle({side * 0.085f + 0.011f, 0.036f}, 0.012f));
  }
  s.SlotOf("mouth", "face", kInk,
         {{"smile", Polyline(Arc({0, -0.005f}, 0.06f, 212, 328, 10), 0.024f)},
          {"open", Tinted(Polygon(Arc({0, -0.035f}, 0.055f, 180, 360, 12)), "#8C3B4A")}},
         "smile");

  // Sparkles of the focus loop (hidden at rest).
  s.Slot("sparkleA", "sparkleA", "#FFFFFF00", Polygon(Sparkle({}, 0.1f)));
  s.Slot("sparkleB", "sparkleB", "#FFF3C400", Polygon(Sparkle({}, 0.075f)));

  // ---- idle: the glow breathes, the bulb sways a little and blinks ----
  Anim& idle = s.Animation("idle", kIdle);
  idle.Scale("glow", {{0, 0.8f, 0.8f, "in-out-sine"}, {kIdle / 2, 1.08f, 1.08f, "in-out-sine"}, {kIdle, 0.8f, 0.8f}});
  idle.Alpha("glowOuter", {{0, 0.6f, "in-out-sine"}, {kIdle / 2, 0.8f, "in-out-sine"}, {kIdle, 0.6f}});
  idle.Rotate("bulb", {{0, 0, "in-out-sine"},
                       {kIdle / 4, 2.5f, "in-out-sine"},
                       {kIdle / 2, 0, "in-out-sine"},
                       {kIdle * 3 / 4, -2.5f, "in-out-sine"},
                       {kIdle, 0}});
  idle.Scale("eyes", {{0, 1, 1}, {1.7f, 1, 1}, {1.76f, 1, 0.1f}, {1.84f, 1, 1}, {kIdle, 1, 1}});

  // ---- focus: wiggle, pulse, sunburst and sparkles ----
  Anim& focus = s.Animation("focus", kFocus);
  focus.Scale("icon", {{0, 1, 1, "out-quad"},
                       {0.14f, 1.13f, 1.13f, "in-out-sine"},
                       {0.34f, 0.97f, 0.97f, "in-out-sine"},
                       {0.5f, 1.04f, 1.04f, "in-out-sine"},
                       {0.66f, 1, 1},
                       {kFocus, 1, 1}});
  focus.Rotate("bulb", {{0, 0, "in-out-sine"},
                        {0.1f, 15, "in-out-sine"},
                        {0.22f, -13, "in-out-sine"},
                        {0.34f, 10, "in-out-sine"},
                        {0.46f, -7, "in-out-sine"},
                        {0.58f, 3.5f, "in-out-sine"},
                        {0.7f, 0},
                        {kFocus, 0}});
  focus.Scale("glow", {{0, 0.9f, 0.9f, "out-quad"}, {0.16f, 1.18f, 1.18f, "in-out-sine"}, {kFocus, 0.9f, 0.9f}});
  focus.Alpha("glowOuter", {{0, 0.8f, "out-quad"}, {0.16f, 1, "in-out-sine"}, {kFocus, 0.8f}});
  focus.Scale("burst", {{0, 0.7f, 0.7f, "out-quad"}, {0.6f, 1.15f, 1.15f}, {0.95f, 1.25f, 1.25f}, {kFocus, 1.25f, 1.25f}});
  focus.Rotate("burst", {{0, 0}, {kFocus, 18}});
  focus.Alpha("burst", {{0, 0, "out-quad"}, {0.1f, 1}, {0.5f, 0.9f, "in-quad"}, {0.95f, 0}, {kFocus, 0}});
  focus.Show("mouth", {{0, "open"}});
  auto twinkle = [&](const std::string& id, float at) {
    focus.Scale(id, {{0, 0, 0}, {at, 0, 0, "out-back"}, {at + 0.22f, 1, 1, "in-quad"}, {at + 0.5f, 0, 0}, {kFocus, 0, 0}});
    focus.Rotate(id, {{0, 0}, {at, 0}, {at + 0.5f, 45}, {kFocus, 45}});
    focus.Alpha(id, {{0, 1}});
  };
  twinkle("sparkleA", 0.12f);
  twinkle("sparkleB", 0.5f);
  return s.Document();
}

}  // namespace ink::art
