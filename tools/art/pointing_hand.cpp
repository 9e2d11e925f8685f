// The hand of the play demonstration: a cartoon hand pointing with its
// index finger, tilted so that it rests below and to the right of the point
// it touches. The fingertip is the skeleton's origin, so the hand object is
// placed at a world point and the finger touches exactly there.
//
// About 1.2 × 1.45 world units (120 × 145 pixels at the game's camera),
// all but the ripple below and to the right of the fingertip.
// "idle" presses gently without leaving the point (for moving between the
// points); "tap" lifts the finger and taps, with a ripple.

#include "tools/art/catalogue.h"
#include "tools/art/geometry.h"
#include "tools/art/palette.h"

namespace ink::art {

namespace {

using namespace palette;

constexpr float kTilt = 24;       // degrees: the hand leans to the lower right
constexpr float kSize = 1.2f;     // the parts below are drawn for a hand 1 unit tall
constexpr float kOutline = 0.045f;
constexpr float kIdle = 1.6f;
constexpr float kTap = 1.0f;

struct Blob {
  Vec2 at;
  Vec2 size;
  float corner;
  float rotation = 0;
};

// The parts of the hand, pointing up, fingertip at the origin.
const Blob kFinger{{0, -0.27f}, {0.19f, 0.54f}, 0.095f};
const Blob kPalm{{0.13f, -0.72f}, {0.5f, 0.46f}, 0.17f};
const Blob kThumb{{-0.1f, -0.7f}, {0.17f, 0.34f}, 0.085f, -28};
const Blob kKnuckles[3] = {{{0.25f, -0.55f}, {0.27f, 0.16f}, 0.08f},
                           {{0.29f, -0.69f}, {0.26f, 0.155f}, 0.0775f},
                           {{0.27f, -0.83f}, {0.24f, 0.15f}, 0.075f}};
const Blob kCuff{{0.15f, -1.0f}, {0.5f, 0.17f}, 0.06f};

OrderedJson blob(const Blob& b, float grow = 0) {
  return RoundRect(b.at, b.size + Vec2{2 * grow, 2 * grow}, b.corner + grow, b.rotation);
}

}  // namespace

OrderedJson PointingHand() {
  SkeletonBuilder s("pointing_hand");
  s.Bone("ripple", "root");
  s.Bone("hand", "root", {}, kTilt, {kSize, kSize});
  s.Bone("press", "hand");

  // The touch under the fingertip.
  s.Slot("ripple", "ripple", "#4F7CD980", Ring({}, 0.11f, 0.15f));
  s.Slot("shadow", "press", "#5A462826", RoundRect(kPalm.at + Vec2{0.05f, -0.05f}, kPalm.size, kPalm.corner));

  // One ink silhouette under every part, then the parts: the outline follows
  // the whole hand without lines where the parts meet.
  const std::vector<const Blob*> skin = {&kThumb, &kFinger, &kPalm, &kKnuckles[0], &kKnuckles[1], &kKnuckles[2]};
  s.Slot("cuffInk", "press", kInk, blob(kCuff, kOutline));
  for (size_t i = 0; i < skin.size(); ++i) s.Slot("ink" + std::to_string(i), "press", kInk, blob(*skin[i], kOutline));
  s.Slot("cuff", "press", kBlue, blob(kCuff));
  s.Slot("cuffBand", "press", "#FFFFFF66", RoundRect(kCuff.at + Vec2{0, 0.035f}, {0.42f, 0.035f}, 0.017f));
  for (size_t i = 0; i < skin.size(); ++i) s.Slot("skin" + std::to_string(i), "press", kSkin, blob(*skin[i]));

  // Creases between the curled fingers, the thumb's edge, a nail, a shine.
  for (int k = 0; k < 2; ++k) {
    const float y = (kKnuckles[k].at.y + kKnuckles[k + 1].at.y) / 2;
    const float x0 = 0.17f + 0.02f * static_cast<float>(k);
    s.Slot("crease" + std::to_string(k), "press", "#2E2A26D9",
           Polyline(Quadratic({x0, y + 0.01f}, {x0 + 0.08f, y - 0.02f}, {x0 + 0.15f, y + 0.005f}, 6), 0.026f));
  }
  s.Slot("knuckleShade", "press", kSkinShade,
         Polyline(Arc(kPalm.at + Vec2{0.02f, 0.02f}, 0.19f, 200, 250, 6), 0.035f));
  s.Slot("thumbEdge", "press", kSkinShade, Polyline({{-0.06f, -0.56f}, {-0.02f, -0.78f}}, 0.03f));
  s.Slot("nail", "press", "#FFF1E6", RoundRect({0, -0.1f}, {0.1f, 0.11f}, 0.045f));
  s.Slot("shine", "press", kGloss, RoundRect({-0.045f, -0.3f}, {0.035f, 0.2f}, 0.017f));

  // ---- idle: a gentle press on the spot; the ripple breathes ----
  Anim& idle = s.Animation("idle", kIdle);
  idle.Scale("press", {{0, 1, 1, "in-out-sine"}, {kIdle / 2, 0.965f, 0.965f, "in-out-sine"}, {kIdle, 1, 1}});
  idle.Scale("ripple", {{0, 0.9f, 0.9f, "in-out-sine"}, {kIdle / 2, 1.2f, 1.2f, "in-out-sine"}, {kIdle, 0.9f, 0.9f}});
  idle.Alpha("ripple", {{0, 0.55f, "in-out-sine"}, {kIdle / 2, 0.25f, "in-out-sine"}, {kIdle, 0.55f}});

  // ---- tap: lift along the hand, come down, a ripple spreads ----
  const Vec2 lift = Polar({}, 0.16f, -90 + kTilt);  // away from the point, along the hand
  Anim& tap = s.Animation("tap", kTap);
  tap.Translate("hand", {{0, 0, 0, "out-quad"}, {0.3f, lift.x, lift.y, "in-quad"}, {0.5f, 0, 0}, {kTap, 0, 0}});
  tap.Scale("press", {{0, 1, 1, "out-quad"},
                      {0.3f, 1.06f, 1.06f, "in-quad"},
                      {0.5f, 0.94f, 0.94f, "out-quad"},
                      {0.62f, 1, 1},
                      {kTap, 1, 1}});
  tap.Scale("ripple", {{0, 1, 1}, {0.5f, 0.4f, 0.4f, "out-quad"}, {0.95f, 2.2f, 2.2f}, {kTap, 2.2f, 2.2f}});
  tap.Alpha("ripple", {{0, 0}, {0.49f, 0}, {0.5f, 0.9f, "in-quad"}, {0.95f, 0}, {kTap, 0}});
  return s.Document();
}

}  // namespace ink::art
