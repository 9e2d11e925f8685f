/*
 * Checks the easing curves against two independent sources: tweeny's functions at points inside
 * the range, and values worked out by hand. The ends are tested apart, because there the engine
 * promises exact 0 and 1 where the library's exponential curves don't. Loops over all curves cast
 * integers to Ease, so they rely on the enum running from 0 to kEaseCount - 1 without gaps.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>
#include <tweeny/easing.h>

#include <cmath>
#include <numbers>
#include <set>

namespace engine {
namespace {

using Curve = float (*)(float, float, float);
using E = tweeny::easing;

// Ties a curve to tweeny's version of it. The reference takes position, start and end; with 0 and
// 1 as the last two it returns the eased fraction, directly comparable with ease.
struct Pairing {
  Ease ease;
  Curve reference;
};

// Written out here rather than shared with ease.cpp, so a shifted table there shows.
const Pairing kPairings[] = {
    {Ease::Linear, &E::linearEasing::run<float>},
    {Ease::InQuad, &E::quadraticInEasing::run<float>},
    {Ease::OutQuad, &E::quadraticOutEasing::run<float>},
    {Ease::InOutQuad, &E::quadraticInOutEasing::run<float>},
    {Ease::InCubic, &E::cubicInEasing::run<float>},
    {Ease::OutCubic, &E::cubicOutEasing::run<float>},
    {Ease::InOutCubic, &E::cubicInOutEasing::run<float>},
    {Ease::InQuart, &E::quarticInEasing::run<float>},
    {Ease::OutQuart, &E::quarticOutEasing::run<float>},
    {Ease::InOutQuart, &E::quarticInOutEasing::run<float>},
    {Ease::InQuint, &E::quinticInEasing::run<float>},
    {Ease::OutQuint, &E::quinticOutEasing::run<float>},
    {Ease::InOutQuint, &E::quinticInOutEasing::run<float>},
    {Ease::InSine, &E::sinusoidalInEasing::run<float>},
    {Ease::OutSine, &E::sinusoidalOutEasing::run<float>},
    {Ease::InOutSine, &E::sinusoidalInOutEasing::run<float>},
    {Ease::InExpo, &E::exponentialInEasing::run<float>},
    {Ease::OutExpo, &E::exponentialOutEasing::run<float>},
    {Ease::InOutExpo, &E::exponentialInOutEasing::run<float>},
    {Ease::InCirc, &E::circularInEasing::run<float>},
    {Ease::OutCirc, &E::circularOutEasing::run<float>},
    {Ease::InOutCirc, &E::circularInOutEasing::run<float>},
    {Ease::InBack, &E::backInEasing::run<float>},
    {Ease::OutBack, &E::backOutEasing::run<float>},
    {Ease::InOutBack, &E::backInOutEasing::run<float>},
    {Ease::InElastic, &E::elasticInEasing::run<float>},
    {Ease::OutElastic, &E::elasticOutEasing::run<float>},
    {Ease::InOutElastic, &E::elasticInOutEasing::run<float>},
    {Ease::InBounce, &E::bounceInEasing::run<float>},
    {Ease::OutBounce, &E::bounceOutEasing::run<float>},
    {Ease::InOutBounce, &E::bounceInOutEasing::run<float>},
};

TEST(Ease, EveryCurveMatchesTweenyInside) {
  // Once kEaseCount grows, a curve without a row in the table fails here instead of going
  // unchecked.
  ASSERT_EQ(std::size(kPairings), static_cast<size_t>(kEaseCount));
  for (const Pairing& p : kPairings) {
    // Leaves out 0 and 1, where the two are meant to differ. The samples fall on both halves of
    // the in-out curves and on their joint at 0.5.
    for (float t : {0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f}) {
      EXPECT_FLOAT_EQ(ease(p.ease, t), p.reference(t, 0.0f, 1.0f)) << easeName(p.ease) << " at " << t;
    }
  }
}

TEST(Ease, EveryCurveStartsAtZeroAndLandsOnOne) {
  // Penner's expo curves miss both ends by 2^-10; the tween must not.
  for (int i = 0; i < kEaseCount; ++i) {
    const auto curve = static_cast<Ease>(i);
    // Exact comparison on purpose: a tween has to finish on its end value, not close to it.
    EXPECT_EQ(ease(curve, 0.0f), 0.0f) << easeName(curve);
    EXPECT_EQ(ease(curve, 1.0f), 1.0f) << easeName(curve);
    // Input outside 0 to 1 is clamped, even for curves whose output overshoots within the range.
    EXPECT_EQ(ease(curve, -0.5f), 0.0f) << easeName(curve);
    EXPECT_EQ(ease(curve, 1.5f), 1.0f) << easeName(curve);
  }
}

TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Worked from the formulas: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, OutQuint at 0.5 is 1 -
  // 0.5^5 = 0.96875, and OutBounce at 0.5 is 0.75 + 0.015625.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 1.0f - std::cos(std::numbers::pi_v<float> / 4)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutExpo, 0.5f, 1.0f - std::pow(2.0f, -5.0f)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InOutBack, 0.5f, 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(ease(c.ease, c.t), c.expected, 1e-6f) << easeName(c.ease);
  // Back overshoots below 0 on the way in.
  EXPECT_LT(ease(Ease::InBack, 0.2f), 0.0f);
  // The mirror case passes 1 before settling, so users of ease can't assume a result between 0 and
  // 1.
  EXPECT_GT(ease(Ease::OutBack, 0.8f), 1.0f);
}

TEST(Ease, NamesRoundTripAndAreDistinct) {
  // Holds views, so the names must outlive the set.
  std::set<std::string_view> names;
  for (int i = 0; i < kEaseCount; ++i) {
    const auto curve = static_cast<Ease>(i);
    names.insert(easeName(curve));
    // An unknown name gives an empty optional, which equals no curve and so fails here.
    EXPECT_EQ(easeFromName(easeName(curve)), curve);
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kEaseCount));
  EXPECT_EQ(easeFromName("outQuad"), Ease::OutQuad);
  // Lookup is case-sensitive: only the form with a small first letter is known.
  EXPECT_FALSE(easeFromName("OutQuad").has_value());
  EXPECT_FALSE(easeFromName("").has_value());
}

}  // namespace
}  // namespace engine
