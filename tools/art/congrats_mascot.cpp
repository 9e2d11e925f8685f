// The level-complete mascot: Inky, a cheerful drop of blue ink with white
// mittens. "go_in" drops it in from above with a squashy bounce (0.6 s),
// "clap" claps twice a second with happy eyes and a little hop (a seamless
// loop), "go_out" crouches and leaps away, shrinking and fading (0.4 s).
//
// About 2.3 × 2.5 units (231 × 252 canvas pixels at pixelsPerUnit 100;
// "go_in" starts 3 units above); the origin is on the ground between its
// feet.
//
// The arms are drawn behind the body and the hands in front of it, so the
// hands can meet before the tummy. Each arm runs from its shoulder to its
// hand; the generator derives its turn and length, frame by frame, from
// where the hand and the squashing body are.

#include <cmath>

#include "tools/art/catalogue.h"
#include "tools/art/geometry.h"
#include "tools/art/palette.h"

namespace ink::art {

namespace {

using namespace palette;

constexpr float kGoIn = 0.6f;
constexpr float kClap = 1.0f;  // two claps
constexpr float kGoOut = 0.4f;
constexpr float kArmStep = 1.0f / 30.0f;
constexpr int kMarks = 6;

constexpr Vec2 kBodyAt{0, 0.16f};  // the bottom of the drop, in the character
constexpr Vec2 kDropCentre{0, 0.8f};
constexpr float kDropRadius = 0.8f;
constexpr Vec2 kDropTip{0, 2.25f};
constexpr Vec2 kShoulder{0.6f, 0.92f};  // right shoulder, in the body
constexpr Vec2 kHandOpen{0.97f, 0.74f};
constexpr Vec2 kHandClosed{0.165f, 0.62f};
constexpr float kHandRadius = 0.145f;
constexpr float kHandInk = 0.04f;
constexpr const char* kBody = "#4F7CD9";
constexpr const char* kFeet = "#2F4A9A";
constexpr const char* kMouth = "#8C3B4A";

// The drop's outline, counter-clockwise from the tip.
std::vector<Vec2> dropOutline() {
  const float side = 25;  // where the sides leave the round bottom
  const Vec2 right = Polar(kDropCentre, kDropRadius, side);
  const Vec2 left{-right.x, right.y};
  const Vec2 tangent = Polar({}, 1, side + 90);
  const Vec2 controlR = right + tangent * 0.6f;
  const Vec2 controlL{-controlR.x, controlR.y};
  std::vector<Vec2> pts = Quadratic(kDropTip, controlL, left, 12);
  Append(pts, Arc(kDropCentre, kDropRadius, 180 - side, 360 + side, 36));
  Append(pts, Quadratic(right, controlR, kDropTip, 12));
  pts.pop_back();  // back at the tip
  return pts;
}

struct Side {
  std::string id;   // "L" or "R"
  float sign;       // -1 left, +1 right
};
const Side kSides[2] = {{"L", -1}, {"R", 1}};

// The rest of an arm: from the shoulder (in the character) to the open hand.
Vec2 shoulderAt(float sign, Vec2 bodyScale) {
  return kBodyAt + Vec2{sign * kShoulder.x * bodyScale.x, kShoulder.y * bodyScale.y};
}
Vec2 handRest(float sign) { return {sign * kHandOpen.x, kHandOpen.y}; }
float angleOf(Vec2 v) { return std::atan2(v.y, v.x) * 180.0f / kPi; }

// One animation's motion, keyed by hand; the arms follow from it.
struct Motion {
  std::vector<VecKey> charMove, charScale, bodyScale;
  std::vector<VecKey> hand[2];  // positions in the character, left then right
};

std::vector<VecKey> relative(const std::vector<VecKey>& keys, Vec2 rest) {
  std::vector<VecKey> out = keys;
  for (VecKey& k : out) k.x -= rest.x, k.y -= rest.y;
  return out;
}

// Hand keys for both sides from the right hand's keys.
void bothHands(Motion& m, const std::vector<VecKey>& right) {
  m.hand[1] = right;
  m.hand[0] = right;
  for (VecKey& k : m.hand[0]) k.x = -k.x;
}

void write(Anim& a, const Motion& m, float duration) {
  if (!m.charMove.empty()) a.Translate("char", m.charMove);
  if (!m.charScale.empty()) a.Scale("char", m.charScale);
  if (!m.bodyScale.empty()) a.Scale("body", m.bodyScale);
  for (int i = 0; i < 2; ++i) {
    const Side& side = kSides[i];
    const Vec2 rest = handRest(side.sign);
    a.Translate("hand" + side.id, relative(m.hand[i], rest));
    // The arm: turned and stretched from its rest toward the hand.
    const Vec2 restArm = rest - shoulderAt(side.sign, {1, 1});
    const float restAngle = angleOf(restArm), restLength = restArm.magnitude();
    std::vector<NumKey> turn;
    std::vector<VecKey> stretch;
    float previous = 0;
    for (const VecKey& k : SampleVec(duration, kArmStep, [](float) { return Vec2{}; })) {
      const Vec2 bodyScale = m.bodyScale.empty() ? Vec2{1, 1} : ValueAt(m.bodyScale, k.time);
      const Vec2 arm = ValueAt(m.hand[i], k.time) - shoulderAt(side.sign, bodyScale);
      float delta = angleOf(arm) - restAngle;
      while (delta - previous > 180) delta -= 360;
      while (delta - previous < -180) delta += 360;
      previous = delta;
      turn.push_back({k.time, delta, nullptr});
      stretch.push_back({k.time, arm.magnitude() / restLength, 1, nullptr});
    }
    a.Rotate("arm" + side.id, turn);
    a.Scale("arm" + side.id, stretch);
  }
}

// Fades every slot that shows at rest from (or to) its rest alpha.
void fadeAll(Anim& a, const SkeletonBuilder& s, float from, float to, float t0, float t1, float duration) {
  for (const std::string& slot : s.SlotNames()) {
    const float rest = s.SlotAlpha(slot);
    if (rest <= 0) continue;
    std::vector<NumKey> keys = {{0, rest * from}, {t0, rest * from}, {t1, rest * to}};
    if (t1 < duration) keys.push_back({duration, rest * to});
    a.Alpha(slot, keys);
  }
}

}  // namespace

OrderedJson CongratsMascot() {
  SkeletonBuilder s("congrats_mascot");
  s.Bone("shadow", "root");
  s.Bone("char", "root");
  s.Bone("body", "char", kBodyAt);
  s.Bone("face", "body", {0, 0.88f});
  s.Bone("eyes", "face", {0, 0.14f});
  for (const Side& side : kSides) {
    const Vec2 shoulder = shoulderAt(side.sign, {1, 1});
    const Vec2 arm = handRest(side.sign) - shoulder;
    s.Bone("arm" + side.id, "char", shoulder, angleOf(arm), {arm.magnitude(), 1});
    s.Bone("hand" + side.id, "char", handRest(side.sign));
  }
  s.Bone("clap", "char", {0, kHandClosed.y});
  s.Bone("starA", "root", {-1.12f, 1.95f});
  s.Bone("starB", "root", {1.16f, 1.5f});
  s.Bone("starC", "root", {0.86f, 2.3f});

  s.Slot("shadow", "shadow", "#2E2A2626", Ellipse({0, 0.03f}, {0.72f, 0.1f}));
  for (const Side& side : kSides) {
    s.Slot("footInk" + side.id, "char", kInk, Ellipse({side.sign * 0.3f, 0.1f}, {0.235f, 0.135f}));
    s.Slot("foot" + side.id, "char", kFeet, Ellipse({side.sign * 0.3f, 0.1f}, {0.195f, 0.095f}));
  }
  // The arms, behind the body: ink, then colour, from the shoulder (0) to the hand (1).
  for (const Side& side : kSides) s.Slot("armInk" + side.id, "arm" + side.id, kInk, Polyline({{0, 0}, {1, 0}}, 0.2f));
  for (const Side& side : kSides) s.Slot("arm" + side.id, "arm" + side.id, kBody, Polyline({{0, 0}, {1, 0}}, 0.12f));

  const std::vector<Vec2> drop = dropOutline();
  s.Slot("body", "body", kBody, Polygon(drop));
  {
    // A deeper ink along the lower right, as if lit from the upper left.
    std::vector<Vec2> shade = Arc(kDropCentre, kDropRadius - 0.03f, -100, 20, 20);
    Append(shade, Arc(kDropCentre + Vec2{-0.12f, 0.1f}, kDropRadius - 0.05f, 20, -100, 20));
    s.Slot("bodyShade", "body", "#3A5FC099", Polygon(shade));
  }
  s.Slot("bodyInk", "body", kInk, Polyline(drop, 0.075f, true));
  s.Slot("gloss", "body", kGloss, Ellipse({-0.4f, 1.22f}, {0.115f, 0.25f}, -28));
  s.Slot("glossDot", "body", kGloss, Circle({-0.2f, 1.66f}, 0.055f));

  for (const Side& side : kSides) {
    const float x = side.sign * 0.27f;
    s.Slot("cheek" + side.id, "face", "#F49AC1D9", Ellipse({side.sign * 0.47f, -0.06f}, {0.11f, 0.065f}));
    s.SlotOf("eye" + side.id, "eyes", kInk,
             {{"open", Ellipse({x, 0}, {0.085f, 0.115f})},
            {"happy", Polyline(Arc({x, -0.035f}, 0.085f, 15, 165, 12), 0.05f)}},
           "happy");
    s.Slot("glint" + side.id, "eyes", kWhite, Circle({x + 0.03f, 0.045f}, 0.034f), false);
    s.Slot("glintSmall" + side.id, "eyes", kWhite, Circle({x - 0.028f, -0.045f}, 0.016f), false);
  }
  s.SlotOf("mouth", "face", kMouth,
         {{"grin", Polygon(Arc({0, -0.02f}, 0.15f, 180, 360, 18))}, {"oh", Ellipse({0, -0.08f}, {0.07f, 0.085f})}},
         "grin");
  s.Slot("tongue", "face", kCoral, Ellipse({0, -0.125f}, {0.075f, 0.042f}));
  s.SlotOf("mouthInk", "face", kInk,
         {{"grin", Polyline(Arc({0, -0.02f}, 0.15f, 180, 360, 18), 0.035f, true)},
          {"oh", Ring({0, -0.08f}, 0.07f, 0.1f)}},
         "grin");

  // The mittens, in front.
  for (const Side& side : kSides) {
    const std::string bone = "hand" + side.id;
    s.Slot("handInk" + side.id, bone, kInk, Circle({}, kHandRadius + kHandInk));
    s.Slot("hand" + side.id, bone, kWhite, Circle({}, kHandRadius));
    s.Slot("handShade" + side.id, bone, "#D6E2F5",
           Polygon([&] {
             std::vector<Vec2> p = Arc({}, kHandRadius - 0.01f, -150, -30, 10);
             Append(p, Arc({0, 0.05f}, kHandRadius - 0.02f, -40, -140, 10));
             return p;
           }()));
  }
  // Clap marks around the meeting hands, and stars (hidden at rest).
  // Three short strokes on each side of the meeting hands, fanned out.
  for (int k = 0; k < kMarks; ++k) {
    const float a = (k % 3 - 1) * 32.0f + (k < 3 ? 0.0f : 180.0f);
    s.Slot("mark" + std::to_string(k), "clap", "#2E2A2600",
           Polyline({Polar({}, 0.42f, a), Polar({}, 0.55f, a)}, 0.045f));
  }
  const char* starColors[3] = {kSunflower, kSunflower, kCoral};
  const char* starBones[3] = {"starA", "starB", "starC"};
  const float starSizes[3] = {0.15f, 0.12f, 0.09f};
  for (int k = 0; k < 3; ++k)
    s.Slot(starBones[k], starBones[k], std::string(starColors[k]) + "00",
           Polygon(Star({}, starSizes[k], starSizes[k] * 0.45f, 5)));

  // ---- go_in: falls in stretched, lands squashed, bounces once ----
  {
    Anim& a = s.Animation("go_in", kGoIn);
    Motion m;
    m.charMove = {{0, 0, 3.0f, "in-quad"}, {0.26f, 0, 0}, {0.31f, 0, 0, "out-quad"}, {0.42f, 0, 0.24f, "in-quad"},
                  {0.53f, 0, 0}, {kGoIn, 0, 0}};
    m.bodyScale = {{0, 0.88f, 1.14f}, {0.25f, 0.88f, 1.14f, "out-quad"}, {0.31f, 1.2f, 0.8f, "in-out-sine"},
                   {0.42f, 0.94f, 1.07f, "in-out-sine"}, {0.53f, 1.06f, 0.94f, "out-quad"}, {kGoIn, 1, 1}};
    bothHands(m, {{0, 0.82f, 1.75f, "in-quad"}, {0.26f, 0.86f, 1.6f, "out-quad"}, {0.34f, 1.02f, 0.9f, "in-out-sine"},
                  {0.48f, kHandOpen.x, kHandOpen.y}, {kGoIn, kHandOpen.x, kHandOpen.y}});
    write(a, m, kGoIn);
    a.Scale("shadow", {{0, 0.25f, 0.25f, "in-quad"}, {0.26f, 1.1f, 1.1f}, {0.42f, 0.8f, 0.8f}, {0.53f, 1, 1}, {kGoIn, 1, 1}});
    fadeAll(a, s, 0, 1, 0, 0.06f, kGoIn);
    a.Alpha("shadow", {{0, 0}, {0.26f, s.SlotAlpha("shadow")}, {kGoIn, s.SlotAlpha("shadow")}});
    for (const Side& side : kSides) {
      a.Show("eye" + side.id, {{0, "open"}, {0.31f, "happy"}});
      a.Show("glint" + side.id, {{0, "a"}, {0.31f, std::nullopt}});
      a.Show("glintSmall" + side.id, {{0, "a"}, {0.31f, std::nullopt}});
    }
    a.Show("mouth", {{0, "oh"}, {0.26f, "grin"}});
    a.Show("mouthInk", {{0, "oh"}, {0.26f, "grin"}});
    a.Show("tongue", {{0, std::nullopt}, {0.26f, "a"}});
  }

  // ---- clap: twice a second, a hop on each, marks and stars ----
  {
    Anim& a = s.Animation("clap", kClap);
    Motion m;
    std::vector<VecKey> hand, body, hop;
    for (int k = 0; k < 2; ++k) {
      const float t = 0.5f * static_cast<float>(k);
      hand.push_back({t, kHandOpen.x, kHandOpen.y, "in-quad"});
      hand.push_back({t + 0.16f, kHandClosed.x, kHandClosed.y});
      hand.push_back({t + 0.21f, kHandClosed.x, kHandClosed.y, "out-quad"});
      body.push_back({t, 1, 1});
      body.push_back({t + 0.16f, 1, 1, "out-quad"});
      body.push_back({t + 0.21f, 1.05f, 0.95f, "in-out-sine"});
      body.push_back({t + 0.36f, 0.98f, 1.02f, "in-out-sine"});
      hop.push_back({t, 0, 0});
      hop.push_back({t + 0.16f, 0, 0, "out-quad"});
      hop.push_back({t + 0.33f, 0, 0.07f, "in-quad"});
    }
    hand.push_back({kClap, kHandOpen.x, kHandOpen.y});
    body.push_back({kClap, 1, 1});
    hop.push_back({kClap, 0, 0});
    m.bodyScale = body;
    m.charMove = hop;
    bothHands(m, hand);
    write(a, m, kClap);
    a.Scale("shadow", {{0, 1, 1}, {0.16f, 1, 1, "out-quad"}, {0.33f, 0.9f, 0.9f, "in-quad"}, {0.5f, 1, 1},
                       {0.66f, 1, 1, "out-quad"}, {0.83f, 0.9f, 0.9f, "in-quad"}, {kClap, 1, 1}});
    std::vector<VecKey> marksScale;
    std::vector<NumKey> marksAlpha;
    for (int k = 0; k < 2; ++k) {
      const float t = 0.5f * static_cast<float>(k);
      marksScale.push_back({t + 0.15f, 0.8f, 0.8f, "out-quad"});
      marksScale.push_back({t + 0.36f, 1.2f, 1.2f});
      marksAlpha.push_back({t + 0.15f, 0});
      marksAlpha.push_back({t + 0.17f, 1});
      marksAlpha.push_back({t + 0.36f, 0});
    }
    marksAlpha.insert(marksAlpha.begin(), NumKey{0, 0});
    marksAlpha.push_back({kClap, 0});
    a.Scale("clap", marksScale);
    for (int k = 0; k < kMarks; ++k) a.Alpha("mark" + std::to_string(k), marksAlpha);
    const float starAt[3] = {0.05f, 0.45f, 0.7f};
    for (int k = 0; k < 3; ++k) {
      const float t0 = starAt[k], t1 = t0 + 0.2f, t2 = std::min(kClap, t0 + 0.5f);
      a.Scale(starBones[k], {{0, 0, 0}, {t0, 0, 0, "out-back"}, {t1, 1, 1, "in-quad"}, {t2, 0, 0}, {kClap, 0, 0}});
      a.Rotate(starBones[k], {{0, 0}, {t0, 0}, {t2, -60}, {kClap, -60}});
      a.Alpha(starBones[k], {{0, 1}});
    }
  }

  // ---- go_out: a crouch, then a leap up and away, shrinking to nothing ----
  // (It shrinks rather than fades, so no part shows through another; only
  // the last tiny frames fade.)
  {
    Anim& a = s.Animation("go_out", kGoOut);
    Motion m;
    m.charMove = {{0, 0, 0}, {0.1f, 0, -0.02f, "out-quad"}, {kGoOut, 0, 1.2f}};
    m.charScale = {{0, 1, 1}, {0.12f, 1, 1, "in-cubic"}, {kGoOut, 0, 0}};
    m.bodyScale = {{0, 1, 1, "out-quad"}, {0.1f, 1.12f, 0.86f, "out-quad"}, {0.2f, 0.9f, 1.12f, "in-out-sine"},
                   {kGoOut, 0.95f, 1.05f}};
    bothHands(m, {{0, kHandOpen.x, kHandOpen.y, "out-quad"}, {0.1f, 0.95f, 0.68f, "out-quad"},
                  {0.25f, 0.8f, 1.7f}, {kGoOut, 0.8f, 1.8f}});
    write(a, m, kGoOut);
    fadeAll(a, s, 1, 0, 0.3f, 0.38f, kGoOut);
    a.Scale("shadow", {{0, 1, 1}, {0.1f, 1.08f, 1.08f, "in-quad"}, {kGoOut, 0.3f, 0.3f}});
    for (const Side& side : kSides) {
      a.Show("eye" + side.id, {{0, "open"}});
      a.Show("glint" + side.id, {{0, "a"}});
      a.Show("glintSmall" + side.id, {{0, "a"}});
    }
  }
  return s.Document();
}

}  // namespace ink::art
