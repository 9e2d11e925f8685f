// The celebration's confetti, for the canvas of the level-complete popup:
// 54 pieces of paper (strips, dots and little stars in the game's colours)
// thrown up and out from the origin, then fluttering down, turning and
// flipping over, and fading out. "burst" plays once (2.4 s); at rest and
// after the burst nothing shows.
//
// The pieces reach about 3.5 units to each side (the whole 640-pixel width
// of the canvas from its centre line), 2 units up and 5 down; place the
// origin where the burst comes from, near the top of the popup.

#include <cmath>

#include "tools/art/catalogue.h"
#include "tools/art/geometry.h"
#include "tools/art/palette.h"

namespace ink::art {

namespace {

using namespace palette;

constexpr float kBurst = 2.4f;
constexpr int kPieces = 54;
constexpr float kStep = 0.1f;   // seconds between the keys of a flight
constexpr float kDrag = 2.3f;   // per second
constexpr float kGravity = -7.5f;

const char* const kColours[] = {kCoral, kSunflower, kLeaf, kSky, kViolet, kOrange, kTeal, kPink};

struct Flight {
  Vec2 from;
  Vec2 velocity;
  float flutter, flutterRate, flutterPhase;
  float spin;  // degrees per second
  float flipRate, flipPhase;
  float fadeAt;
  float delay;  // pieces leave over the first few hundredths of a second
};

// Where a piece is at time t after it left: thrown against drag and gravity
// (v' = g - k v), with a sideways flutter that grows as it slows down.
Vec2 positionAt(const Flight& f, float t) {
  if (t <= 0) return f.from;
  const float e = 1 - std::exp(-kDrag * t);
  const float x = f.velocity.x * e / kDrag;
  const float y = f.velocity.y * e / kDrag + kGravity / kDrag * (t - e / kDrag);
  const float wobble = f.flutter * Smooth(t / 0.6f) * std::sin(f.flutterRate * t + f.flutterPhase);
  return f.from + Vec2{x + wobble, y};
}

// "p0", "p1", ... (appended, not "p" + ...: GCC 12's -O3 misreads that as an overflow).
std::string pieceName(int i) {
  std::string name = "p";
  name += std::to_string(i);
  return name;
}

}  // namespace

OrderedJson Confetti() {
  SkeletonBuilder s("confetti");
  Scatter rng(20240611);
  std::vector<Flight> flights;
  for (int i = 0; i < kPieces; ++i) {
    Flight f;
    // Spread the throws evenly over the fan, then jitter them, so no side is bare.
    const float lane = (static_cast<float>(i) + rng.Range(0.1f, 0.9f)) / static_cast<float>(kPieces);
    const float angle = 18 + 144 * lane;
    const float speed = rng.Range(4.2f, 9.0f);
    f.from = {rng.Range(-0.12f, 0.12f), rng.Range(-0.08f, 0.08f)};
    f.velocity = Polar({}, speed, angle);
    f.flutter = rng.Range(0.08f, 0.2f);
    f.flutterRate = rng.Range(5.0f, 8.0f);
    f.flutterPhase = rng.Range(0, 2 * kPi);
    f.spin = rng.Range(160, 520) * (rng.Next01() < 0.5f ? -1.0f : 1.0f);
    f.flipRate = rng.Range(6.0f, 11.0f);
    f.flipPhase = rng.Range(0, 2 * kPi);
    f.fadeAt = rng.Range(1.55f, 2.05f);
    f.delay = rng.Range(0, 0.06f);
    flights.push_back(f);

    const std::string id = pieceName(i);
    s.Bone(id, "root", f.from, rng.Range(0, 360));
    const std::string colour = std::string(kColours[i % 8]) + "00";  // hidden at rest
    const int shape = i % 7;
    if (shape < 4) {
      const Vec2 size{rng.Range(0.2f, 0.27f), rng.Range(0.09f, 0.12f)};
      s.Slot(id, id, colour, RoundRect({}, size, 0.025f));
    } else if (shape < 6) {
      s.Slot(id, id, colour, Circle({}, rng.Range(0.06f, 0.08f)));
    } else {
      s.Slot(id, id, colour, Polygon(Star({}, 0.12f, 0.055f, 5)));
    }
  }

  Anim& burst = s.Animation("burst", kBurst);
  for (int i = 0; i < kPieces; ++i) {
    const Flight& f = flights[static_cast<size_t>(i)];
    const std::string id = pieceName(i);
    burst.Translate(id, SampleVec(kBurst, kStep, [&](float t) { return positionAt(f, t - f.delay) - f.from; }));
    burst.Rotate(id, {{0, 0}, {f.delay, 0}, {kBurst, f.spin * (kBurst - f.delay)}});
    // Paper turning over: the width swings through zero and back; a pop in
    // size as it leaves.
    burst.Scale(id, SampleVec(kBurst, kStep, [&](float t) {
      const float pop = Clamp01((t - f.delay) / 0.08f);
      return Vec2{pop * std::cos(f.flipRate * t + f.flipPhase), pop};
    }));
    burst.Alpha(id, {{0, 1}, {f.fadeAt, 1, "in-quad"}, {std::min(kBurst, f.fadeAt + 0.32f), 0}, {kBurst, 0}});
  }
  return s.Document();
}

}  // namespace ink::art
