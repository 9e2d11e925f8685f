/*
 * Evaluates easing curves and converts between them and their names, all from one constant table.
 * An enumerator's number is its index in that table, so ease and easeName look it up directly,
 * while easeFromName searches the names and casts the index back. The index is not range-checked,
 * so a curve passed in must be a real enumerator.
 */
#include "engine/tween/ease.h"

#include <tweeny/easing.h>

#include <array>

namespace engine {

namespace {

using Curve = float (*)(float, float, float);
using E = tweeny::easing;

// An enumerator added before InOutBounce without a row in kCurves still compiles, but leaves the
// last entry with an empty name and a null curve.
struct Entry {
  std::string_view name;
  Curve curve;
};

// Same order as the Ease enumerators.
constexpr std::array<Entry, kEaseCount> kCurves{{
    {"linear", &E::linearEasing::run<float>},
    {"inQuad", &E::quadraticInEasing::run<float>},
    {"outQuad", &E::quadraticOutEasing::run<float>},
    {"inOutQuad", &E::quadraticInOutEasing::run<float>},
    {"inCubic", &E::cubicInEasing::run<float>},
    {"outCubic", &E::cubicOutEasing::run<float>},
    {"inOutCubic", &E::cubicInOutEasing::run<float>},
    {"inQuart", &E::quarticInEasing::run<float>},
    {"outQuart", &E::quarticOutEasing::run<float>},
    {"inOutQuart", &E::quarticInOutEasing::run<float>},
    {"inQuint", &E::quinticInEasing::run<float>},
    {"outQuint", &E::quinticOutEasing::run<float>},
    {"inOutQuint", &E::quinticInOutEasing::run<float>},
    {"inSine", &E::sinusoidalInEasing::run<float>},
    {"outSine", &E::sinusoidalOutEasing::run<float>},
    {"inOutSine", &E::sinusoidalInOutEasing::run<float>},
    {"inExpo", &E::exponentialInEasing::run<float>},
    {"outExpo", &E::exponentialOutEasing::run<float>},
    {"inOutExpo", &E::exponentialInOutEasing::run<float>},
    {"inCirc", &E::circularInEasing::run<float>},
    {"outCirc", &E::circularOutEasing::run<float>},
    {"inOutCirc", &E::circularInOutEasing::run<float>},
    {"inBack", &E::backInEasing::run<float>},
    {"outBack", &E::backOutEasing::run<float>},
    {"inOutBack", &E::backInOutEasing::run<float>},
    {"inElastic", &E::elasticInEasing::run<float>},
    {"outElastic", &E::elasticOutEasing::run<float>},
    {"inOutElastic", &E::elasticInOutEasing::run<float>},
    {"inBounce", &E::bounceInEasing::run<float>},
    {"outBounce", &E::bounceOutEasing::run<float>},
    {"inOutBounce", &E::bounceInOutEasing::run<float>},
}};

}  // namespace

// The first test is negated so that a NaN time also answers 0 and never reaches a curve.
float ease(Ease curve, float t) {
  // Penner's expo curves miss their ends by 2^-10 and elastic snaps near them;
  // pin both ends so every tween starts and lands exactly.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Running the curve from 0 to 1 makes its value the progress itself: inQuad at 0.5 gives 0.25.
  return kCurves[static_cast<size_t>(curve)].curve(t, 0.0f, 1.0f);
}

std::string_view easeName(Ease curve) { return kCurves[static_cast<size_t>(curve)].name; }

std::optional<Ease> easeFromName(std::string_view name) {
  for (size_t i = 0; i < kCurves.size(); ++i) {
    // The match is exact, so InQuad finds nothing and the caller must handle the empty result.
    if (kCurves[i].name == name) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

}  // namespace engine
